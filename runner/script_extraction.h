// Copying the script lines into the script file, and the launch of the command text.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// Returns the interpreter's exit code.
machine::ExitCode extract_and_launch();
