// The device test and the full name of a file name.
#include "services/files/full_name.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"

namespace files {

namespace {

constexpr uint8_t kDeviceWordLength = 4;
constexpr uint8_t kBaseLimit = 8;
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

[[gnu::always_inline]] inline bool is_separator(uint8_t byte) { return byte == '\\' || byte == '/'; }
bool is_wildcard(uint8_t byte) { return byte == '*' || byte == '?'; }

[[noreturn]] void bad_name() { raise_error(error::bad_file_name); }

// The full name as it grows; it may never pass the limit.
struct FullNameText {
    char* text;
    uint16_t length;

    void append(uint8_t byte) {
        if (length >= kFullNameLimit) bad_name();
        text[length++] = static_cast<char>(byte);
    }
};

// The part of the path being read, between two separators.
struct Part {
    uint8_t base;       // base name characters taken
    uint8_t extension;  // extension characters taken (later ones are dropped)
    bool has_dot;
    uint8_t dots;  // a part that begins with "." holds only dots: "." or ".."
    bool wildcard;
};

// "\", the current directory of the drive, "\" (one "\" for the root).
void append_current_directory(FullNameText& full, uint8_t drive_letter) {
    // A drive that is no letter has no directory; its number would name another drive.
    if (drive_letter < 'A' || drive_letter > 'Z') raise_error(error::device_unavailable);
    char directory[kDirectoryBufferSize];
    machine::DosResult r = machine::dos_current_directory(static_cast<uint8_t>(drive_letter - 'A' + 1), directory);
    if (r.failed) raise_error(error::device_unavailable);
    full.append('\\');
    uint8_t k = 0;
    while (k < kDirectoryBufferSize && directory[k] != 0) full.append(static_cast<uint8_t>(directory[k++]));
    if (k != 0) full.append('\\');
}

// One character of a part that does not begin with ".".
void take_character(FullNameText& full, Part& part, uint8_t byte) {
    if (byte == '.') {
        if (part.has_dot) bad_name();
        part.has_dot = true;
        full.append('.');
        return;
    }
    if (is_wildcard(byte)) part.wildcard = true;
    if (!part.has_dot) {
        if (part.base == kBaseLimit) {  // a ninth base character starts the extension
            part.has_dot = true;
            full.append('.');
        } else {
            ++part.base;
            full.append(byte);
            return;
        }
    }
    if (part.extension < kExtensionLimit) {
        ++part.extension;
        full.append(byte);
    }
}

// A part made of dots only is not written: "." goes, ".." takes the part before it along.
// Returns whether the part was such a one, so that its separator goes too.
bool resolve_dots(FullNameText& full, const Part& part) {
    if (part.dots == 0) return false;
    if (part.dots == 2) {
        if (full.length <= kRootSeparator + 1) bad_name();
        uint16_t k = static_cast<uint16_t>(full.length - 2);  // the text ends with a separator
        while (k > kRootSeparator && !is_separator(static_cast<uint8_t>(full.text[k]))) --k;
        full.length = static_cast<uint16_t>(k + 1);
    }
    return true;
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
    const uint8_t* bytes = name.bytes;
    const uint16_t length = name.length;
    if constexpr (!kRules.dos_names) {
        // A NUL would end the name handed to Windows early, and so name another file.
        if (length > kFullNameLimit) bad_name();
        for (uint16_t k = 0; k < length; ++k)
            if (bytes[k] == 0) bad_name();
        bytes_copy(text, bytes, length);
        text[length] = 0;
        return;
    }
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
    full.append(drive_letter);
    full.append(':');
    if (i >= length || !is_separator(bytes[i])) append_current_directory(full, drive_letter);

    Part part{};
    for (; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (is_separator(byte)) {
            if (!resolve_dots(full, part)) full.append(byte);
            part = Part{};
            continue;
        }
        if (is_forbidden(byte)) bad_name();
        byte = upper_byte(byte);
        bool starts_part = part.base == 0 && !part.has_dot && part.dots == 0;
        if (byte == '.' && (starts_part || part.dots != 0)) {
            if (++part.dots > 2) bad_name();
            continue;
        }
        if (part.dots != 0) bad_name();  // ".BAT", "..X": a dot part with more in it
        take_character(full, part, byte);
    }
    resolve_dots(full, part);
    if (part.wildcard) bad_name();
    text[full.length] = 0;
}

}  // namespace files
