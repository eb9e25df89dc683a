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
