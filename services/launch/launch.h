// Running a command text through the command interpreter, with memory, vectors and the
// Ctrl-Break state given back around the child.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

// Ends the program with the interpreter's exit code once it has ended: on DOS nothing of the
// program above the part kept during the child is left to return to. Every failure is fatal:
// error 5 for a command text over the system's limit (124 characters on DOS) or the
// interpreter's (cmd.exe's 8,191 on Windows) or a refused start, error 7 for too little memory.
// The exit code is a byte on DOS, all 32 bits on Windows.
[[noreturn]] void launch_and_end(const StringValue& command_text);
