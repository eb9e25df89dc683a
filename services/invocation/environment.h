// The environment block the program was given: NUL-terminated strings, ended by an empty one.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/rules/system_rules.h"

// DOS's environment block never exceeds 32 KB; nothing past it is read, and no string is read
// further than that from its start. (Windows' block may be larger: kRules.environment_limit.)
constexpr uint16_t kEnvironmentLimit = 0x8000;

// The variables the tool reads, in the order of the names looked for.
enum class EnvironmentVariable : uint8_t { no87, path, comspec };

// Walks the block once and keeps, for each variable, the far address of the first byte after
// its name ("NO87=", "PATH=", "COMSPEC=") in the first string that begins with that name
// (exactly, case-sensitively; on Windows in any case). Nothing writes the block while the tool
// runs (a child gets a copy of it), so what the walk found at start-up holds until the end.
void environment_read();

// What environment_read found for the variable, or a null FarPtr (segment 0) when no string
// begins with its name. Where the block may be larger than a segment, the address has an offset
// below 16, so that 64 KB of the value lie within its segment.
machine::FarPtr environment_value(EnvironmentVariable variable);

// The bytes of the block read at most: all of Windows' block, which may run past a segment.
constexpr uint32_t kEnvironmentBlockLimit =
    kRules.environment_limit > kEnvironmentLimit ? kRules.environment_limit : kEnvironmentLimit;

// The address of byte `at` of the block at `segment`: normalised (offset below 16) where the
// block may be larger than a segment, so that 64 KB from it lie within its segment.
inline machine::FarPtr environment_at(uint16_t segment, uint32_t at) {
    if constexpr (kEnvironmentBlockLimit > kEnvironmentLimit)
        return {static_cast<uint16_t>(at & 0x0F), static_cast<uint16_t>(segment + (at >> 4))};
    return {static_cast<uint16_t>(at), segment};
}

// The count of bytes from byte `at` of the block up to the first NUL, or up to the block's limit
// where there is none.
uint32_t environment_text_length(uint16_t segment, uint32_t at);

// Moves `at` to the next byte of a string of the block. Where the block may be larger than a
// segment, the address stays normalised (offset below 16), so a value of any length is walked
// whole; on DOS the offset counts up.
[[gnu::always_inline]] inline void environment_step(machine::FarPtr& at) {
    if constexpr (kRules.environment_limit > 0x10000) {
        ++at.offset;
        at.segment = static_cast<uint16_t>(at.segment + (at.offset >> 4));
        at.offset &= 0x0F;
    } else {
        ++at.offset;
    }
}
