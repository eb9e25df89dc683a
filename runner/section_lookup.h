// Finding the section in the batch file and reading its two header lines.
#pragma once

// Opens the batch file as channel 201, finds the tag line and sets the interpreter command and
// the options value. Where the section or a header line is missing, ends quietly.
void find_section();
