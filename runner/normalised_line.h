// A line upper-cased ("a" to "z" only) and stripped of leading and trailing blanks: the form in
// which lines are compared with the section tag and the end marker.
#pragma once

#include "services/files/text_channels.h"
#include "services/strings/bytes.h"
#include "services/strings/string_value.h"

inline void normalise_line(StringValue& target, const LineText& line) {
    uint16_t start = 0, end = line.length();
    const uint8_t* bytes = line.bytes();
    while (start < end && bytes[start] == ' ') ++start;
    while (end > start && bytes[end - 1] == ' ') --end;
    // One copy, upper-cased where it stands.
    string_set(target, bytes + start, static_cast<uint16_t>(end - start));
    for (uint16_t k = 0; k < target.length; ++k) target.bytes[k] = upper_byte(target.bytes[k]);
}

// Whether the line, normalised, is `text` (which is normalised itself). Only a line whose first
// non-blank byte, upper-cased, is the text's first byte can be: no other is normalised at all.
inline bool normalised_line_is(StringValue& scratch, const LineText& line, const uint8_t* text,
                               uint16_t text_length) {
    const uint8_t* bytes = line.bytes();
    const uint16_t length = line.length();
    uint16_t first = 0;
    while (first < length && bytes[first] == ' ') ++first;
    if (first == length) return text_length == 0;
    if (text_length == 0 || upper_byte(bytes[first]) != text[0]) return false;
    normalise_line(scratch, line);
    return scratch.length == text_length && bytes_equal(scratch.bytes, text, text_length);
}
