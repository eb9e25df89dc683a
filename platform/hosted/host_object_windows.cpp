/*
 * Translates between offsets and host pointers by searching windows that fill in order of first
 * use; offset_of alone adds one, and byte answers only for windows already added.
 */
#include "platform/hosted/host_object_windows.h"

namespace hosted {

uint8_t* HostObjectWindows::byte(uint16_t offset) const {
    if (offset < first_ || offset >= end()) return nullptr;
    size_t index = (offset - first_) / kWindowSize;
    if (index >= used_) return nullptr;
    return const_cast<uint8_t*>(windows_[index]) + (offset - first_) % kWindowSize;
}

bool HostObjectWindows::offset_of(const uint8_t* host, uint16_t& offset) {
    for (size_t i = 0; i < used_; ++i) {
        if (host >= windows_[i] && host < windows_[i] + kWindowSize) {
            offset = static_cast<uint16_t>(first_ + i * kWindowSize + (host - windows_[i]));
            return true;
        }
    }
    if (used_ == count_) return false;
    windows_[used_] = host;
    // With first_ at 0xE000 and two windows in use, the new one starts at 0xE800.
    offset = static_cast<uint16_t>(first_ + used_++ * kWindowSize);
    return true;
}

}  // namespace hosted
