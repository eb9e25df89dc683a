// The environment block the program was given: NUL-terminated strings, ended by an empty one.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// An environment block never exceeds 32 KB; nothing past it is read.
constexpr uint16_t kEnvironmentLimit = 0x8000;

// The variables the tool reads, in the order of the names looked for.
enum class EnvironmentVariable : uint8_t { no87, path, comspec };

// Walks the block once and keeps, for each variable, the far address of the first byte after
// its name ("NO87=", "PATH=", "COMSPEC=") in the first string that begins with that name
// (exactly, case-sensitively; on Windows in any case). Nothing writes the block while the tool
// runs (a child gets a copy of it), so what the walk found at start-up holds until the end.
void environment_read();

// What environment_read found for the variable, or a null FarPtr (segment 0) when no string
// begins with its name.
machine::FarPtr environment_value(EnvironmentVariable variable);
