// The environment block the program was given: NUL-terminated strings, ended by an empty one.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// Returns the far address of the first byte after `name` in the first string that begins with
// `name` (exactly, case-sensitively), or a null FarPtr (segment 0) when there is none.
machine::FarPtr environment_find(const char* name, uint16_t name_length);
