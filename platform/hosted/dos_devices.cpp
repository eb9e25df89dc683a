/*
 * Matches names against the kDevices table: device_in_name cuts a path down to its base name and
 * device_named compares that, folding only the caller's letters because the table is already in
 * upper case.
 */
#include "platform/hosted/dos_devices.h"

#include <string.h>

namespace hosted {

namespace {
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

const Device* device_named(const char* base, size_t length) {
    for (const Device& d : kDevices) {
        // Equal lengths first, so that d.name[i] stays inside the name and COM does not match
        // COM1.
        if (strlen(d.name) != length) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) same = upper(base[i]) == d.name[i];
        if (same) return &d;
    }
    return nullptr;
}

const Device* device_in_name(const char* name) {
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    size_t length = 0;
    while (base[length] && base[length] != '.') ++length;
    return device_named(base, length);
}

const Device& device_of_kind(DeviceKind kind) {
    for (const Device& d : kDevices)
        if (d.kind == kind) return d;
    return kDevices[0];
}

}  // namespace hosted
