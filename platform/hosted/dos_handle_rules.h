// DOS's own answers on the handle calls that do not depend on what lies behind a handle: the size
// of the handle table, the checks of the caller's arguments to 3Ch, 3Dh, 42h and 4401h, and the
// device information word's changes. Both host machines apply them, each at the point of its
// call where DOS makes the check; what a handle leads to, and every failure that comes from
// there, stays the machine's own.
#pragma once

#include <stdint.h>

#include "platform/dos_error_numbers.h"
#include "platform/hosted/dos_devices.h"

namespace hosted {

constexpr uint16_t kHandleCount = 20;  // the PSP's job file table

// 3Dh: the access mode of an access byte (0 read, 1 write, 2 both; the sharing bits above it are
// let through), or 12 for a mode DOS does not know.
struct OpenAccess {
    uint16_t error;  // 0, or the DOS error
    uint8_t mode;
};
constexpr OpenAccess open_access(uint8_t access) {
    uint8_t mode = access & 0x07;
    if (mode > 2 || (access & 0x08)) return {machine::dos_error::invalid_access, mode};
    return {0, mode};
}

// 3Ch: a volume label or a folder cannot be created as a file: 5, or 0.
constexpr uint16_t create_attribute_error(uint16_t attribute) {
    return (attribute & 0x18) ? machine::dos_error::access_denied : 0;
}

// 42h: from the start, the position or the end (0 to 2), else 1. A character device has no
// position: a seek on it succeeds at 0 and moves nothing.
constexpr uint16_t seek_method_error(uint8_t method) { return method > 2 ? machine::dos_error::invalid_function : 0; }

constexpr bool is_character_device(uint16_t info) { return (info & device_info::character_device) != 0; }

// 4400h on a disk file just opened: its drive (0 A) and "not written since opened".
constexpr uint16_t disk_file_info(uint8_t drive) { return static_cast<uint16_t>(device_info::unwritten | drive); }

// The word after a write: a file is written from then on; a device's word stays (its bit 6 means
// something else there).
constexpr uint16_t info_after_write(uint16_t info) {
    return is_character_device(info) ? info : static_cast<uint16_t>(info & ~device_info::unwritten);
}

// 4401h: only a device's low byte can be set, and DH must be 0: 1, or 0 when the set may go ahead.
constexpr uint16_t set_device_info_error(uint16_t info, uint16_t requested) {
    return ((requested & 0xFF00) || !is_character_device(info)) ? machine::dos_error::invalid_function : 0;
}
// The device's word after a set that may go ahead: its high byte kept, the low byte given, the
// device bit kept set.
constexpr uint16_t info_after_set(uint16_t info, uint16_t requested) {
    return static_cast<uint16_t>((info & 0xFF00) | (requested & 0xFF) | device_info::character_device);
}

}  // namespace hosted
