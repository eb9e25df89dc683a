// Byte helpers for the core, which has no C library.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline void bytes_copy(void* to, const void* from, size_t count) {
    uint8_t* t = static_cast<uint8_t*>(to);
    const uint8_t* f = static_cast<const uint8_t*>(from);
    while (count--) *t++ = *f++;
}

// Overlapping ranges are allowed.
inline void bytes_move(void* to, const void* from, size_t count) {
    uint8_t* t = static_cast<uint8_t*>(to);
    const uint8_t* f = static_cast<const uint8_t*>(from);
    if (t < f) {
        while (count--) *t++ = *f++;
    } else {
        while (count--) t[count] = f[count];
    }
}

inline void bytes_fill(void* to, uint8_t value, size_t count) {
    uint8_t* t = static_cast<uint8_t*>(to);
    while (count--) *t++ = value;
}

inline bool bytes_equal(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    while (count--)
        if (*x++ != *y++) return false;
    return true;
}

inline size_t text_length(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

inline uint8_t upper_byte(uint8_t byte) { return (byte >= 'a' && byte <= 'z') ? byte - 0x20 : byte; }
