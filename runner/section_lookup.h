// Finding the section in the batch file and reading its two header lines.
#pragma once

// Opens the batch file as channel 201, finds the tag line and sets the interpreter command and
// the options value: true. False where the section or a header line is missing, the batch file
// still open (the caller ends quietly).
bool find_section();
