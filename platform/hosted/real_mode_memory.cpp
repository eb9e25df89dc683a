/*
 * Builds little-endian words and four-byte interrupt vectors out of single byte accesses, so that
 * each one takes the wrap at 1 MB from byte.
 */
#include "platform/hosted/real_mode_memory.h"

#include "platform/hosted/real_mode_layout.h"

namespace hosted {

namespace {

// The offset wraps within its segment: after FFFFh comes 0000h of the same segment.
machine::FarPtr next_byte(machine::FarPtr at) { return {static_cast<uint16_t>(at.offset + 1), at.segment}; }

machine::FarPtr vector_entry(uint8_t number) { return {static_cast<uint16_t>(number * 4), 0}; }

}  // namespace

uint16_t RealModeMemory::word(machine::FarPtr at) const {
    return static_cast<uint16_t>(byte(at) | byte(next_byte(at)) << 8);
}

void RealModeMemory::set_word(machine::FarPtr at, uint16_t value) const {
    byte(at) = static_cast<uint8_t>(value);
    byte(next_byte(at)) = static_cast<uint8_t>(value >> 8);
}

machine::FarPtr RealModeMemory::vector(uint8_t number) const {
    machine::FarPtr entry = vector_entry(number);
    // The offset lies first, the segment two bytes up: vector 21h is read from 0084h and 0086h.
    return {word(entry), word({static_cast<uint16_t>(entry.offset + 2), 0})};
}

void RealModeMemory::set_vector(uint8_t number, machine::FarPtr value) const {
    machine::FarPtr entry = vector_entry(number);
    set_word(entry, value.offset);
    set_word({static_cast<uint16_t>(entry.offset + 2), 0}, value.segment);
}

void RealModeMemory::fill_vector_table() const {
    // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int n = 0; n < 256; ++n)
        set_vector(static_cast<uint8_t>(n), {static_cast<uint16_t>(n * 4), kBiosVectorSegment});
}

}  // namespace hosted
