// A line upper-cased ("a" to "z" only) and stripped of leading and trailing blanks: the form in
// which lines are compared with the section tag and the end marker.
#pragma once

#include "services/files/text_channels.h"
#include "services/strings/bytes.h"
#include "services/strings/string_value.h"

// The line's bytes without its leading and trailing blanks; found in place in each caller.
struct TrimmedLine {
    const uint8_t* bytes;
    uint16_t length;
};

[[gnu::always_inline]] inline TrimmedLine trimmed(const LineText& line) {
    const uint8_t* bytes = line.bytes;
    uint16_t end = line.length;
    while (end != 0 && bytes[end - 1] == ' ') --end;
    while (end != 0 && *bytes == ' ') ++bytes, --end;
    return {bytes, end};
}

// Whether the line, normalised, is `text` (normalised itself). Compared where the line lies: no
// line is copied for it, and most are told apart by their length alone.
inline bool normalised_line_is(const LineText& line, const uint8_t* text, uint16_t text_length) {
    TrimmedLine t = trimmed(line);
    if (t.length != text_length) return false;
    // Most such lines are written as the text is, in upper case: one string comparison finds them.
    return bytes_equal(t.bytes, text, text_length) || bytes_equal_upper(t.bytes, text, text_length);
}

// A section tag as the lines of a batch file may hold it: its bytes as given and, where tags
// match in the code page the batch file was read in, its bytes in that code page (none: null).
struct TagForms {
    const uint8_t* bytes;
    uint16_t length;
    const uint8_t* code_page_bytes;
    uint16_t code_page_length;
};

// Whether the line, normalised, is the tag in either of its forms.
inline bool normalised_line_is_tag(const LineText& line, const TagForms& tag) {
    if (normalised_line_is(line, tag.bytes, tag.length)) return true;
    return tag.code_page_bytes != nullptr && normalised_line_is(line, tag.code_page_bytes, tag.code_page_length);
}
