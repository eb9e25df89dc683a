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
// These have a meaning of their own in a name: the separators, the dot, the wildcards.
constexpr uint8_t kMeaningful[] = {'\\', '/', '.', '*', '?'};

// The characters the loop over a name cannot just take (the forbidden ones and those with a
// meaning), as bits over 00h-7Fh (no byte from 80h up is either): one look-up a character
// instead of a test for each.
struct SpecialBits {
    uint32_t words[0x80 / 32];
};

constexpr SpecialBits special_bits() {
    SpecialBits table{};
    for (uint8_t byte = 0; byte < 0x20; ++byte) table.words[byte >> 5] |= uint32_t(1) << (byte & 31);
    for (uint8_t byte : kForbidden) table.words[byte >> 5] |= uint32_t(1) << (byte & 31);
    for (uint8_t byte : kMeaningful) table.words[byte >> 5] |= uint32_t(1) << (byte & 31);
    return table;
}

constexpr SpecialBits kSpecialBits = special_bits();

// Always inlined: it is the test of every character of a name, in the loop over them.
[[gnu::always_inline]] inline bool is_special(uint8_t byte) {
    return byte < 0x80 && (kSpecialBits.words[byte >> 5] >> (byte & 31) & 1) != 0;
}

bool is_forbidden(uint8_t byte) {
    if (!is_special(byte)) return false;
    for (uint8_t meaningful : kMeaningful)
        if (byte == meaningful) return false;
    return true;
}

[[noreturn]] void bad_name() { raise_error(error::bad_file_name); }

// A part made of dots only (`dots` of them, the text before it ending with a separator) is not
// written: "." goes, ".." takes the part before it along. Gives where the text goes on.
char* resolve_dots(char* text, char* out, uint8_t dots) {
    if (dots == 2) {
        if (out <= text + kRootSeparator + 1) bad_name();
        char* k = out - 2;
        while (k > text + kRootSeparator && !is_separator(static_cast<uint8_t>(*k))) --k;
        out = k + 1;
    }
    return out;
}

// "\", the current directory of the drive, "\" (one "\" for the root), from `out`; gives where
// the text goes on. At most 66 characters: the full name's limit is never near.
char* append_current_directory(char* out, uint8_t drive_letter) {
    // A drive that is no letter has no directory; its number would name another drive.
    if (drive_letter < 'A' || drive_letter > 'Z') raise_error(error::device_unavailable);
    char directory[kDirectoryBufferSize];
    machine::DosResult r = machine::dos_current_directory(static_cast<uint8_t>(drive_letter - 'A' + 1), directory);
    if (r.failed) raise_error(error::device_unavailable);
    *out++ = '\\';
    uint8_t k = 0;
    while (k < kDirectoryBufferSize && directory[k] != 0) *out++ = directory[k++];
    if (k != 0) *out++ = '\\';
    return out;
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
// part 8.3. One pass over the name: a plain character takes one look-up, its case and two
// counts; the others and the ends of parts take the longer way.
void dos_full_name(const uint8_t* bytes, uint16_t length, char (&text)[kFullNameSize]) {
    const uint8_t* at = bytes;
    const uint8_t* const end = bytes + length;
    char* const limit = text + kFullNameLimit;

    uint8_t drive_letter;
    if (length >= 2 && bytes[1] == ':') {
        drive_letter = upper_byte_in_place(bytes[0]);
        // The character rules hold for the drive letter too: a NUL there would end the name
        // handed to DOS before it began.
        if (is_forbidden(drive_letter)) bad_name();
        at += 2;
    } else {
        drive_letter = static_cast<uint8_t>('A' + machine::dos_current_drive());
    }
    text[0] = static_cast<char>(drive_letter);
    text[1] = ':';
    char* out = text + 2;
    if (at == end || !is_separator(*at)) out = append_current_directory(out, drive_letter);

    // The part of the path being read, between two separators: how many characters it may
    // still take where it is (8 in the base name, 3 in the extension; none in a part of dots,
    // which may take none), whether its dot came, and for a part that begins with ".", its dots
    // (such a part holds only dots: "." or "..").
    unsigned left = kBaseLimit;  // a whole register: one test a character
    uint8_t dots = 0;
    bool has_dot = false, wildcard = false;
    while (at != end) {
        uint8_t byte = *at++;
        if (is_special(byte)) {
            if (is_separator(byte)) {
                if (dots != 0) {
                    out = resolve_dots(text, out, dots);  // its separator goes too
                } else {
                    if (out == limit) bad_name();
                    *out++ = static_cast<char>(byte);
                }
                left = kBaseLimit;
                dots = 0;
                has_dot = wildcard = false;
                continue;
            }
            if (byte == '.') {
                if (dots != 0 || (left == kBaseLimit && !has_dot)) {
                    if (++dots > 2) bad_name();
                    left = 0;
                } else {
                    if (has_dot) bad_name();
                    has_dot = true;
                    left = kExtensionLimit;
                    if (out == limit) bad_name();
                    *out++ = '.';
                }
                continue;
            }
            if (byte != '*' && byte != '?') bad_name();
            wildcard = true;
        }
        if (left == 0) {
            if (dots != 0) bad_name();  // ".BAT", "..X": a dot part with more in it
            if (has_dot) continue;      // the extension's later characters are dropped
            has_dot = true;             // a ninth base character starts the extension
            left = kExtensionLimit;
            if (out == limit) bad_name();
            *out++ = '.';
        }
        --left;
        if (out == limit) bad_name();
        *out++ = static_cast<char>(upper_byte_in_place(byte));
    }
    out = resolve_dots(text, out, dots);
    if (wildcard) bad_name();
    *out = 0;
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
