// The string area's inner entries, for the string operations. Start-up, the launch and the text
// channels use the public part in string_value.h.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

namespace strings {

// Room for `capacity` bytes at the free end: owned by `owner` when one is given (its old entry
// released, its length `capacity`: the caller fills the bytes before it reads the area again),
// else not yet owned. Compacts when room is short; when `source` points into the area it is
// moved along. Error 14 when there is no room.
uint8_t* area_reserve(uint16_t capacity, const uint8_t** source, StringValue* owner = nullptr);
// The reserved bytes become the value of `owner`, whose old entry is released.
void area_adopt(StringValue& owner, uint8_t* bytes, uint16_t length);
void area_release(StringValue& owner);
// Lets the last entry grow to `length` bytes where it stands; false when it cannot.
bool area_grow_in_place(StringValue& owner, uint16_t length);

}  // namespace strings
