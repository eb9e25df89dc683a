// The fake real-mode memory of the host machines: 1 MB, addressed as segment * 16 + offset and
// wrapping at 1 MB as an 8086 does, with its words and the vector table at 0000:0000h. Each
// machine owns its bytes; this is the one view of them.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace hosted {

constexpr uint32_t kRealModeSize = 0x100000;

class RealModeMemory {
public:
    explicit RealModeMemory(uint8_t* bytes) : bytes_(bytes) {}

    uint8_t& byte(machine::FarPtr at) const { return bytes_[linear(at)]; }
    uint16_t word(machine::FarPtr at) const;
    void set_word(machine::FarPtr at, uint16_t value) const;

    machine::FarPtr vector(uint8_t number) const;
    void set_vector(uint8_t number, machine::FarPtr value) const;
    // The vectors as a BIOS and DOS leave them: each one pointing into the BIOS segment, at its
    // own address.
    void fill_vector_table() const;

    static uint32_t linear(machine::FarPtr at) {
        return ((uint32_t(at.segment) << 4) + at.offset) & (kRealModeSize - 1);
    }

private:
    uint8_t* bytes_;
};

}  // namespace hosted
