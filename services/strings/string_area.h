// The string area's inner entries, for the string operations. Start-up, the launch and the text
// channels use the public part in string_value.h.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

namespace strings {

// A fresh entry of `capacity` bytes at the free end becomes `owner`'s (its length `capacity`, its
// bytes the caller's to fill before the area is used again). Compacts when room is short, and
// then moves `source` along when it points into the area. Returns the owner's old bytes (null
// when it had none): the old entry is only given up, and its bytes stay where they are until the
// next entry is taken. Error 14 when there is no room.
uint8_t* area_take(StringValue& owner, uint16_t capacity, const uint8_t** source);
// The same, its bytes a copy of `length` given bytes (at least one; they may lie in the area).
void area_set(StringValue& owner, const uint8_t* bytes, uint16_t length);
void area_release(StringValue& owner);
// Lets the last entry grow to `length` bytes where it stands; false when it cannot.
bool area_grow_in_place(StringValue& owner, uint16_t length);

}  // namespace strings
