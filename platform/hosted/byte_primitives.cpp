// The byte primitives on the host machines: the C library's.
#include <string.h>

#include "platform/machine.h"

namespace machine {

// The index of the first match, or count itself when there is none: in the two bytes 41h 42h, 42h
// gives 1 and 43h gives 2.
uint16_t find_byte(const void* bytes, uint8_t byte, uint16_t count) {
    if (count == 0) return 0;
    const void* at = memchr(bytes, byte, count);
    return at ? static_cast<uint16_t>(static_cast<const uint8_t*>(at) - static_cast<const uint8_t*>(bytes)) : count;
}

// The two ranges must not overlap, as memcpy leaves that undefined; move_bytes takes those that
// may. With a count of zero either pointer may be null.
void copy_bytes(void* to, const void* from, uint16_t count) {
    if (count != 0) memcpy(to, from, count);
}

void move_bytes(void* to, const void* from, uint16_t count) {
    if (count != 0) memmove(to, from, count);
}

void fill_bytes(void* to, uint8_t value, uint16_t count) {
    if (count != 0) memset(to, value, count);
}

bool equal_bytes(const void* a, const void* b, uint16_t count) { return count == 0 || memcmp(a, b, count) == 0; }

// Far memory byte by byte, through each host machine's own peek8.
uint16_t far_find_byte(FarPtr at, uint8_t byte, uint16_t count) {
    // The sum is cut to 16 bits, so the scan stays in its segment: from offset FFFFh the next byte
    // read is at 0.
    uint16_t k = 0;
    while (k < count && peek8({static_cast<uint16_t>(at.offset + k), at.segment}) != byte) ++k;
    return k;
}

// Stops at the first difference, reading no far byte beyond it; a count of zero is equal.
bool far_equal_bytes(FarPtr at, const void* bytes, uint16_t count) {
    const uint8_t* near = static_cast<const uint8_t*>(bytes);
    for (uint16_t k = 0; k < count; ++k)
        if (peek8({static_cast<uint16_t>(at.offset + k), at.segment}) != near[k]) return false;
    return true;
}

void far_copy_bytes(void* to, FarPtr from, uint16_t count) {
    uint8_t* target = static_cast<uint8_t*>(to);
    for (uint16_t k = 0; k < count; ++k) target[k] = peek8({static_cast<uint16_t>(from.offset + k), from.segment});
}

}  // namespace machine
