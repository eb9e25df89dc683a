// DOS's character devices on the host machines: their names and the device information words
// (4400h) DOS gives for them and for files.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace hosted {

namespace device_info {
constexpr uint16_t console = 0x80D3;  // character device, standard input and output, ...
constexpr uint16_t nul = 0x8084;
constexpr uint16_t other_device = 0x80A0;  // AUX, PRN and their numbered names
constexpr uint16_t character_device = 0x0080;
constexpr uint16_t unwritten = 0x0040;   // a file: not written since it was opened
constexpr uint16_t drive_bits = 0x003F;  // a file: its drive, 0 for A
}  // namespace device_info

enum class DeviceKind : uint8_t { console, nul, serial, printer };

struct Device {
    const char* name;
    DeviceKind kind;
    uint16_t info;
};

// clang-format off
constexpr Device kDevices[] = {
    {"CON", DeviceKind::console, device_info::console},   {"NUL", DeviceKind::nul, device_info::nul},
    {"AUX", DeviceKind::serial, device_info::other_device}, {"COM1", DeviceKind::serial, device_info::other_device},
    {"COM2", DeviceKind::serial, device_info::other_device}, {"PRN", DeviceKind::printer, device_info::other_device},
    {"LPT1", DeviceKind::printer, device_info::other_device}, {"LPT2", DeviceKind::printer, device_info::other_device},
    {"LPT3", DeviceKind::printer, device_info::other_device},
};
// clang-format on

// The device a base name (without folder and extension) names, in any case; null for none.
const Device* device_named(const char* base, size_t length);
// The device named by a file name's base name in any folder ("C:\DIR\NUL.TXT" is NUL); null for
// none.
const Device* device_in_name(const char* name);
// The device of a kind, as DOS opens it for the standard handles.
const Device& device_of_kind(DeviceKind kind);

}  // namespace hosted
