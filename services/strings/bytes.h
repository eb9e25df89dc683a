// Byte helpers for the core, which has no C library: the machine's byte primitives, and the few
// loops that have none.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/machine.h"

// Inlined at every call site: a copy is the machine's copy itself, with no call of the tool's
// between (the copies lie on the paths that move every line).
[[gnu::always_inline]] inline void bytes_copy(void* to, const void* from, size_t count) {
    machine::copy_bytes(to, from, static_cast<uint16_t>(count));
}

// Overlapping ranges are allowed.
inline void bytes_move(void* to, const void* from, size_t count) {
    machine::move_bytes(to, from, static_cast<uint16_t>(count));
}

inline void bytes_fill(void* to, uint8_t value, size_t count) {
    machine::fill_bytes(to, value, static_cast<uint16_t>(count));
}

inline bool bytes_equal(const void* a, const void* b, size_t count) {
    return machine::equal_bytes(a, b, static_cast<uint16_t>(count));
}

// Offset of the first `byte`, or `count` when there is none.
inline uint16_t bytes_find(const void* bytes, uint8_t byte, uint16_t count) {
    return machine::find_byte(bytes, byte, count);
}
// Whether `byte` is among the `count` bytes, for the callers that need no offset.
inline bool bytes_has(const void* bytes, uint8_t byte, uint16_t count) {
    return bytes_find(bytes, byte, count) != count;
}

inline size_t count_text_length(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// A literal's length is known when the program is built; only other texts are counted as the
// program runs.
[[gnu::always_inline]] inline size_t text_length(const char* text) {
    return __builtin_constant_p(__builtin_strlen(text)) ? __builtin_strlen(text) : count_text_length(text);
}

// "a" to "z" only become upper case. upper_byte_in_place is always inlined, for the loops that
// look at every character; upper_byte leaves the compiler free to call it.
[[gnu::always_inline]] inline bool is_lower_letter(uint8_t byte) {
    return static_cast<uint8_t>(byte - 'a') <= 'z' - 'a';
}
[[gnu::always_inline]] inline uint8_t upper_byte_in_place(uint8_t byte) {
    return is_lower_letter(byte) ? byte - 0x20 : byte;
}
inline uint8_t upper_byte(uint8_t byte) { return upper_byte_in_place(byte); }

// A blank or a tab: what separates the words of a command line.
inline bool is_blank_or_tab(uint8_t byte) { return byte == ' ' || byte == '\t'; }

// Whether the `length` bytes, upper-cased ("a" to "z" only), are those of `upper_text`, a text
// in upper case: the one comparison "in any case" of names, tags and header values.
inline bool bytes_equal_upper(const uint8_t* bytes, const uint8_t* upper_text, uint16_t length) {
    // A byte that is the text's own needs no upper-casing (the text holds no "a" to "z").
    for (uint16_t k = 0; k < length; ++k)
        if (bytes[k] != upper_text[k] && upper_byte(bytes[k]) != upper_text[k]) return false;
    return true;
}
inline bool bytes_equal_upper(const uint8_t* bytes, const char* upper_text, uint16_t length) {
    return bytes_equal_upper(bytes, reinterpret_cast<const uint8_t*>(upper_text), length);
}
