// Running a command text through the command interpreter, with memory, vectors and the
// Ctrl-Break state given back around the child.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

// Returns the interpreter's exit code once it has ended. Every failure is fatal: error 5 for a
// command text over the system's limit (124 characters on DOS) or a refused start, error 7 for
// too little memory.
uint8_t launch(const StringValue& command_text);
