// Copying the script lines into the script file, and forming the command text.
#pragma once

// Copies the script lines from the batch file (channel 201, after the header lines) into the
// script file, closes both channels and sets the command text of the run state.
void extract_script();
