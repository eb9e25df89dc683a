// Copying the script lines into the script file, and the launch of the command text.
#pragma once

#include <stdint.h>

// Returns the interpreter's exit code.
uint8_t extract_and_launch();
