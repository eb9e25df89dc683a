// Running a command text through the command interpreter, with memory, vectors and the
// Ctrl-Break state given back around the child.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

// Returns the interpreter's exit code once it has ended (a byte on DOS, 32 bits on Windows).
// Every failure is fatal: error 5 for a command text over the system's limit (124 characters on
// DOS) or the interpreter's (cmd.exe's 8,191 on Windows) or a refused start, error 7 for too
// little memory.
machine::ExitCode launch(const StringValue& command_text);
