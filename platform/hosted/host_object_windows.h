// Windows of the data segment onto host objects, for the host machines: the tool's static
// objects (its constant texts, its buffers) live in the host's memory, not in the fake data
// segment, yet the tool hands their offsets to DOS. Each object near_offset meets gets a window
// of 1 KB, starting at the first address seen in it, from a first offset up; near_pointer maps
// the offsets back. The two are exact inverses over the windows in use.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace hosted {

class HostObjectWindows {
public:
    static constexpr uint16_t kWindowSize = 0x0400;
    static constexpr size_t kMaxWindows = 16;

    HostObjectWindows(uint16_t first, size_t count)
        : first_(first), count_(count < kMaxWindows ? count : kMaxWindows) {}

    // The offset above the last window.
    uint16_t end() const { return static_cast<uint16_t>(first_ + count_ * kWindowSize); }
    // Every window free again.
    void clear() { used_ = 0; }

    // The host byte behind a data-segment offset; null outside the windows in use.
    uint8_t* byte(uint16_t offset) const;
    // The offset of a host byte: in the window that holds it, else in a new window that starts
    // at it. False when it is in none and every window is in use.
    bool offset_of(const uint8_t* host, uint16_t& offset);

private:
    uint16_t first_;
    size_t count_;
    const uint8_t* windows_[kMaxWindows] = {};
    size_t used_ = 0;
};

}  // namespace hosted
