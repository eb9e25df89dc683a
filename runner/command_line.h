// The argument text and its split into the batch file name and the section tag.
#pragma once

#include <stdint.h>

// What the command line asks for.
enum class CommandLineRequest : uint8_t {
    usage_screen,  // an empty argument text
    help,          // the help option ("/?"; more spellings on Windows)
    run_section,   // a batch file name and a section tag
};

// Reads the argument text from the command tail and tells what it asks for; for a section, sets
// the batch file name and the section tag of the run state.
CommandLineRequest read_command_line();

// For a section tag that no line of the batch file equals: where it holds a "]" that a blank or
// a tab follows, and text after those, the tag becomes the text up to that "]" (the first such)
// and the text after the blanks and tabs the script's arguments: true. On DOS the arguments are
// upper-cased as all the argument text is; on Windows they are as given. False, with nothing
// changed, for any other tag.
bool split_script_arguments();
