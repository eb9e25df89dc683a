// The argument text and its split into the batch file name and the section tag.
#pragma once

// Reads the argument text from the command tail; with an empty one shows the usage screen, with
// the help option ("/?"; more spellings on Windows) the usage screen and the help, and ends.
// Otherwise sets the batch file name and the section tag of the run state.
void read_command_line();
