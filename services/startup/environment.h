// The environment block the program was given: NUL-terminated strings, ended by an empty one.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// An environment block never exceeds 32 KB; nothing past it is read.
constexpr uint16_t kEnvironmentLimit = 0x8000;

// Returns the far address of the first byte after `name` in the first string that begins with
// `name` (exactly, case-sensitively; on Windows in any case, `name` given in upper case), or a
// null FarPtr (segment 0) when there is none.
machine::FarPtr environment_find(const char* name, uint16_t name_length);
