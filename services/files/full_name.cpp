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

// What a byte is to a name. Bytes from 80h up and blanks are plain characters.
enum class ByteKind : uint8_t { plain, separator, dot, wildcard, forbidden };

// Besides the control characters, these never stand in a file name.
constexpr uint8_t kForbidden[] = {'"', '+', ',', ':', ';', '<', '=', '>', '[', ']', '|'};

// The kind of every byte below 80h, made from the rules above: the walk over a name needs one
// look-up a byte.
struct ByteKinds {
    ByteKind of[0x80];
};

constexpr ByteKinds byte_kinds() {
    ByteKinds table{};
    for (uint8_t byte = 0; byte < 0x20; ++byte) table.of[byte] = ByteKind::forbidden;
    for (uint8_t byte : kForbidden) table.of[byte] = ByteKind::forbidden;
    table.of['\\'] = table.of['/'] = ByteKind::separator;
    table.of['.'] = ByteKind::dot;
    table.of['*'] = table.of['?'] = ByteKind::wildcard;
    return table;
}

constexpr ByteKinds kByteKinds = byte_kinds();

// Always inlined: it is the look-up of every character of a name, in the loops over them.
[[gnu::always_inline]] inline ByteKind kind_of(uint8_t byte) {
    return byte < 0x80 ? kByteKinds.of[byte] : ByteKind::plain;
}

[[noreturn]] void raise_bad_name() { raise_error(error::bad_file_name); }

// The drive letter a name gives before its ":", upper-cased. The character rules hold for it
// too: a NUL there would end the name handed to DOS before it began.
uint8_t given_drive_letter_or_raise(uint8_t byte) {
    if (kind_of(byte) == ByteKind::forbidden) raise_bad_name();
    return upper_byte_in_place(byte);
}

// "\", the current directory of the drive, "\" (one "\" for the root), from `out`; gives where
// the text goes on. At most 66 characters: the full name's limit is never near.
char* append_current_directory_or_raise(char* out, uint8_t drive_letter) {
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

// The kind of the byte at `at`; the name's end reads as a separator, as both end a part.
[[gnu::always_inline]] inline ByteKind kind_at(const uint8_t* at, const uint8_t* end) {
    if (at == end) return ByteKind::separator;
    return kind_of(*at);
}

// Every byte of the parts goes into the full name here: error 64 when it would not fit.
[[gnu::always_inline]] inline void put_or_raise(char*& out, char* limit, uint8_t byte) {
    if (out == limit) raise_bad_name();
    *out++ = static_cast<char>(byte);
}

// A part that begins with ".": "." stays in the folder the text has reached, ".." goes back to
// the folder above it (error 64 at the root), and neither is written. Any other is error 64:
// "...", ".BAT", "..X". Gives where the part ends.
const uint8_t* take_dot_part_or_raise(const uint8_t* at, const uint8_t* end, char* text, char*& out) {
    uint8_t dots = 0;
    ByteKind kind;
    for (; (kind = kind_at(at, end)) == ByteKind::dot; ++at)
        if (++dots > 2) raise_bad_name();
    if (kind != ByteKind::separator) raise_bad_name();
    if (dots == 2) {
        if (out <= text + kRootSeparator + 1) raise_bad_name();
        char* k = out - 2;
        while (k > text + kRootSeparator && !is_separator(static_cast<uint8_t>(*k))) --k;
        out = k + 1;
    }
    return at;
}

// Any other part is written 8.3, upper-cased, with the separator after it as given: up to 8
// characters of base name, then "." and up to 3 of extension, whose later characters are
// dropped. A base name that goes on past 8 characters has its ninth start the extension, after
// a "." put in, so that a "." after it is a second one; a second "." is error 64. "*" and "?"
// are characters here, noted in `wildcard`. Gives where the part ends.
const uint8_t* take_name_part_or_raise(const uint8_t* at, const uint8_t* end, char*& out, char* limit, bool& wildcard) {
    bool in_extension = false;
    uint8_t room = kBaseLimit;  // characters the base name, then the extension, may still take
    for (;; ++at) {
        ByteKind kind = kind_at(at, end);
        if (kind != ByteKind::plain) {  // plain bytes, most of a name, pass with one test
            if (kind == ByteKind::separator) break;
            if (kind == ByteKind::forbidden) raise_bad_name();
            if (kind == ByteKind::wildcard) wildcard = true;
        }
        // A "." ends the base name, and so does a ninth character; a "." in the extension is a
        // second one, and a character past its room is dropped.
        if (kind == ByteKind::dot || room == 0) {
            if (in_extension) {
                if (kind == ByteKind::dot) raise_bad_name();
                continue;
            }
            in_extension = true;
            room = kExtensionLimit;
            put_or_raise(out, limit, '.');
            if (kind == ByteKind::dot) continue;
        }
        --room;
        put_or_raise(out, limit, upper_byte_in_place(*at));
    }
    if (at != end) put_or_raise(out, limit, *at);
    return at;
}

// A Windows name is resolved by Windows itself: the name as given. A NUL would end the name
// handed to Windows early, and so name another file.
void windows_full_name(const uint8_t* bytes, uint16_t length, char (&text)[kFullNameSize]) {
    if (length > kFullNameLimit) raise_bad_name();
    for (uint16_t k = 0; k < length; ++k)
        if (bytes[k] == 0) raise_bad_name();
    bytes_copy(text, bytes, length);
    text[length] = 0;
}

// A DOS name: drive, ":", the path from the root, upper case, "." and ".." resolved, each
// part 8.3. The current drive (19h) and directory (47h) are asked only where the name needs
// them, and before any part is read.
void dos_full_name(const uint8_t* bytes, uint16_t length, char (&text)[kFullNameSize]) {
    const uint8_t* const end = bytes + length;
    const uint8_t* at = bytes;
    uint8_t drive_letter;
    if (length >= 2 && bytes[1] == ':') {
        drive_letter = given_drive_letter_or_raise(bytes[0]);
        at += 2;
    } else {
        drive_letter = static_cast<uint8_t>('A' + machine::dos_current_drive());
    }
    text[0] = static_cast<char>(drive_letter);
    text[1] = ':';
    char* out = text + 2;
    if (at == end || !is_separator(*at)) out = append_current_directory_or_raise(out, drive_letter);

    // Part by part, each from its first byte to its separator (then past it) or the name's end.
    // A name from the root begins with an empty part, which writes its separator alone.
    bool wildcard;  // whether the part last taken holds "*" or "?"
    for (;; ++at) {
        wildcard = false;
        if (at != end && *at == '.')
            at = take_dot_part_or_raise(at, end, text, out);
        else
            at = take_name_part_or_raise(at, end, out, text + kFullNameLimit, wildcard);
        if (at == end) break;
    }
    // A folder's name may hold "*" and "?"; the file's own name, the last part, not.
    if (wildcard) raise_bad_name();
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
