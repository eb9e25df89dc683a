// String values: length-counted byte strings whose contents live in the string area.
//
// A StringValue is a descriptor; its bytes belong to the string area, which may move them when
// it compacts. Descriptors must therefore live in static storage (TOOL_STATE) or on the stack
// for as long as they hold a value, and a pointer into another value's bytes is not kept across
// a call that may allocate. Every failure raises a fatal error and does not return.
#pragma once

#include <stdint.h>

#include "services/strings/bytes.h"

struct StringValue {
    uint8_t* bytes;   // null while empty
    uint16_t length;  // 0 to kMaxStringLength
};

constexpr uint16_t kMaxStringLength = 32767;

// --- the string area -------------------------------------------------------------------------

// Start-up: the area spans [begin, end) of the data segment (offsets, begin even). Error 7 when
// it cannot hold even its own bookkeeping.
void string_area_setup(uint16_t begin, uint16_t end);

// Before a child: moves the live strings together at the start of the area and returns the
// offset just above them, the lowest end the area can be given. No block may be taken then.
uint16_t string_area_compact();
// Moves the end of the area down to the offset string_area_compact gave (before a child).
void string_area_set_end(uint16_t end);

// Blocks for records that must not move (text channel records), taken from the top of the area.
// Null when the area has no room for one.
void* string_area_take_block(uint16_t size);
void string_area_return_block(void* block);

// --- values ----------------------------------------------------------------------------------

// The value becomes a copy of the given bytes (which may lie anywhere, also in the area).
// Error 14, "Out of string space", when the area has no room.
void string_set(StringValue& target, const uint8_t* bytes, uint16_t length);
// The same with "a" to "z" upper-cased; every other byte, blanks too, as given.
void string_set_upper_cased(StringValue& target, const uint8_t* bytes, uint16_t length);
inline void string_copy(StringValue& target, const StringValue& source) {
    if (&target != &source) string_set(target, source.bytes, source.length);
}
void string_clear(StringValue& target);

// Joining: the value gets the given bytes appended. Error 5, "Illegal function call", when the
// lengths add up to more than 32,767; error 14 when the area has no room.
void string_append(StringValue& target, const uint8_t* bytes, uint16_t length);
// Nothing to join (and nothing that can fail) when the source is empty.
inline void string_append_value(StringValue& target, const StringValue& source) {
    if (source.length != 0) string_append(target, source.bytes, source.length);
}

// 0-based offset of the first occurrence of `what` in `in`; `in.length` when absent or `what` is empty.
uint16_t string_find_bytes(const StringValue& in, const uint8_t* what, uint16_t count);
// 0-based offset of the first `byte` in `in`; `in.length` when there is none.
uint16_t string_find_byte(const StringValue& in, uint8_t byte);

// --- texts -----------------------------------------------------------------------------------

// The same for a NUL-terminated text, most often a literal: its length is taken where the call
// stands, so that a literal's is known when the program is built.
[[gnu::always_inline]] inline void string_set_text(StringValue& target, const char* text) {
    string_set(target, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(text_length(text)));
}
[[gnu::always_inline]] inline void string_append_text(StringValue& target, const char* text) {
    string_append(target, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(text_length(text)));
}
[[gnu::always_inline]] inline bool string_equal_text(const StringValue& a, const char* text) {
    const size_t n = text_length(text);
    return a.length == n && bytes_equal(a.bytes, text, n);
}
[[gnu::always_inline]] inline uint16_t string_find(const StringValue& in, const char* what) {
    return string_find_bytes(in, reinterpret_cast<const uint8_t*>(what), static_cast<uint16_t>(text_length(what)));
}
// Whether `what` occurs in `in`, for the callers that need no offset.
[[gnu::always_inline]] inline bool string_has(const StringValue& in, const char* what) {
    return string_find(in, what) != in.length;
}
