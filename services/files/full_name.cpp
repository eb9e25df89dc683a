// The device test and the full name of a file name.
#include "services/files/full_name.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"

namespace files {

namespace {

constexpr uint8_t kDeviceWordLength = 4;
constexpr uint8_t kExtensionLimit = 3;
constexpr uint16_t kRootSeparator = 2;  // index of the "\" after "X:" in every full name
constexpr uint8_t kDirectoryBufferSize = 64;

// Besides the control characters, these never stand in a file name.
constexpr uint8_t kForbidden[] = {'"', '+', ',', ':', ';', '<', '=', '>', '[', ']', '|'};

// The same as bits over 00h-7Fh (no byte from 80h up is forbidden): one look-up a character
// instead of a pass over the list.
struct ForbiddenBits {
    uint8_t bits[0x80 / 8];
};

constexpr ForbiddenBits forbidden_bits() {
    ForbiddenBits table{};
    for (uint8_t byte = 0; byte < 0x20; ++byte) table.bits[byte >> 3] |= static_cast<uint8_t>(1 << (byte & 7));
    for (uint8_t byte : kForbidden) table.bits[byte >> 3] |= static_cast<uint8_t>(1 << (byte & 7));
    return table;
}

constexpr ForbiddenBits kForbiddenBits = forbidden_bits();

// The two tests of every character of a name stand in its loop: a call each costs more than
// the test.
[[gnu::always_inline]] inline bool is_forbidden(uint8_t byte) {
    return byte < 0x80 && (kForbiddenBits.bits[byte >> 3] >> (byte & 7) & 1) != 0;
}

bool is_wildcard(uint8_t byte) { return byte == '*' || byte == '?'; }

[[noreturn]] void bad_name() { raise_error(error::bad_file_name); }

// The full name as it grows; it may never pass the limit. The loop over the name's characters
// appends in place (a call a character costs more than the append); the few appends outside it
// share one copy.
struct FullNameText {
    char* text;
    uint16_t length;

    [[gnu::always_inline]] void append(uint8_t byte) {
        if (length >= kFullNameLimit) bad_name();
        text[length++] = static_cast<char>(byte);
    }
    __attribute__((noinline)) void append_out_of_line(uint8_t byte) { append(byte); }
};

// "\", the current directory of the drive, "\" (one "\" for the root).
void append_current_directory(FullNameText& full, uint8_t drive_letter) {
    // A drive that is no letter has no directory; its number would name another drive.
    if (drive_letter < 'A' || drive_letter > 'Z') raise_error(error::device_unavailable);
    char directory[kDirectoryBufferSize];
    machine::DosResult r = machine::dos_current_directory(static_cast<uint8_t>(drive_letter - 'A' + 1), directory);
    if (r.failed) raise_error(error::device_unavailable);
    full.append_out_of_line('\\');
    uint8_t k = 0;
    while (k < kDirectoryBufferSize && directory[k] != 0) full.append_out_of_line(static_cast<uint8_t>(directory[k++]));
    if (k != 0) full.append_out_of_line('\\');
}

// A part made of dots only (`dots` of them) is not written: "." goes, ".." takes the part
// before it along. Returns whether the part was such a one, so that its separator goes too.
bool resolve_dots(FullNameText& full, uint8_t dots) {
    if (dots == 0) return false;
    if (dots == 2) {
        if (full.length <= kRootSeparator + 1) bad_name();
        uint16_t k = static_cast<uint16_t>(full.length - 2);  // the text ends with a separator
        while (k > kRootSeparator && !is_separator(static_cast<uint8_t>(full.text[k]))) --k;
        full.length = static_cast<uint16_t>(k + 1);
    }
    return true;
}

// A Windows name is resolved by Windows itself: the name as given. A NUL would end the name
// handed to Windows early, and so name another file.
void windows_full_name(const uint8_t* bytes, uint16_t length, char (&text)[kFullNameSize]) {
    if (length > kFullNameLimit) bad_name();
    for (uint16_t k = 0; k < length; ++k)
        if (bytes[k] == 0) bad_name();
    bytes_copy(text, bytes, length);
    text[length] = 0;
}

// A DOS name: drive, ":", the path from the root, upper case, "." and ".." resolved, each
// part 8.3.
void dos_full_name(const uint8_t* bytes, uint16_t length, char (&text)[kFullNameSize]) {
    FullNameText full{text, 0};

    uint16_t i = 0;
    uint8_t drive_letter;
    if (length >= 2 && bytes[1] == ':') {
        drive_letter = upper_byte(bytes[0]);
        // The character rules hold for the drive letter too: a NUL there would end the name
        // handed to DOS before it began.
        if (is_forbidden(drive_letter)) bad_name();
        i = 2;
    } else {
        drive_letter = static_cast<uint8_t>('A' + machine::dos_current_drive());
    }
    full.append_out_of_line(drive_letter);
    full.append_out_of_line(':');
    if (i >= length || !is_separator(bytes[i])) append_current_directory(full, drive_letter);

    // The part of the path being read, between two separators: base name characters taken,
    // extension characters taken (later ones are dropped), whether its dot came, and for a part
    // that begins with ".", its dots (such a part holds only dots: "." or "..").
    uint8_t base = 0, extension = 0, dots = 0;
    bool has_dot = false, wildcard = false;
    for (; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (is_separator(byte)) {
            if (!resolve_dots(full, dots)) full.append(byte);
            base = extension = dots = 0;
            has_dot = wildcard = false;
            continue;
        }
        if (is_forbidden(byte)) bad_name();
        byte = upper_byte_in_place(byte);
        if (byte == '.') {
            if (dots != 0 || (base == 0 && !has_dot)) {
                if (++dots > 2) bad_name();
            } else {
                if (has_dot) bad_name();
                has_dot = true;
                full.append('.');
            }
            continue;
        }
        if (dots != 0) bad_name();  // ".BAT", "..X": a dot part with more in it
        if (is_wildcard(byte)) wildcard = true;
        if (!has_dot) {
            if (base != kBaseLimit) {
                ++base;
                full.append(byte);
                continue;
            }
            has_dot = true;  // a ninth base character starts the extension
            full.append('.');
        }
        if (extension < kExtensionLimit) {
            ++extension;
            full.append(byte);
        }
    }
    resolve_dots(full, dots);
    if (wildcard) bad_name();
    text[full.length] = 0;
}

}  // namespace

const DeviceEntry* device_named(const StringValue& name) {
    if (name.length <= kDeviceWordLength || name.bytes[kDeviceWordLength] != ':') return nullptr;
    for (const DeviceEntry& device : kDevices) {
        bool same = true;
        for (uint8_t k = 0; k < kDeviceWordLength; ++k)
            if (upper_byte(name.bytes[k]) != static_cast<uint8_t>(device.word[k])) same = false;
        if (same) return &device;
    }
    return nullptr;
}

void build_full_name(const StringValue& name, char (&text)[kFullNameSize]) {
    if constexpr (kRules.dos_names)
        dos_full_name(name.bytes, name.length, text);
    else
        windows_full_name(name.bytes, name.length, text);
}

}  // namespace files
