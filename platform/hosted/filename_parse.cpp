#include "platform/hosted/filename_parse.h"

#include <string.h>

namespace hosted {

namespace {

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; }

// Characters that end a file name field.
bool terminator(uint8_t c) { return c <= 0x20 || strchr(".\"/\\[]<>|:;,=+", c) != nullptr; }

// Delimiters that option bit 0 skips once.
bool one_time_delimiter(uint8_t c) { return c != 0 && strchr(":.;,=+", c) != nullptr; }

const uint8_t* skip_blanks(const uint8_t* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Fills a field: '*' fills the rest with '?', characters beyond the field are skipped up to the
// next terminator, a short name is padded with blanks; an absent optional field stays as it is.
const uint8_t* take_field(const uint8_t* p, uint8_t* field, int size, bool must, uint8_t& status) {
    if (!must && terminator(upper(*p))) return p;
    int i = 0;
    for (;;) {
        uint8_t c = upper(*p);
        if (terminator(c)) {
            while (i < size) field[i++] = ' ';
            return p;
        }
        ++p;
        if (i == size) continue;
        if (c == '*') {
            while (i < size) field[i++] = '?';
            status |= 1;
            continue;
        }
        field[i++] = c;
        if (c == '?') status |= 1;
    }
}

}  // namespace

machine::ParseResult parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option,
                                    bool (*drive_exists)(uint8_t drive)) {
    uint8_t status = 0;
    if (!(option & 0x02)) fcb[0] = 0;
    if (!(option & 0x04)) memset(fcb + 1, ' ', 8);
    if (!(option & 0x08)) memset(fcb + 9, ' ', 3);
    memset(fcb + 12, 0, 4);
    const uint8_t* p = text;
    if (option & 0x01) {
        p = skip_blanks(p);
        if (one_time_delimiter(*p)) ++p;
    }
    p = skip_blanks(p);
    uint8_t first = upper(*p);
    if (!terminator(first) && p[1] == ':') {
        p += 2;
        uint8_t drive = static_cast<uint8_t>(first - '@');
        if (first >= 'A' && first <= 'Z' && drive_exists(drive))
            fcb[0] = drive;
        else
            status = 0xFF;
    }
    uint8_t wild = 0;
    p = take_field(p, fcb + 1, 8, false, wild);
    if (*p == '.') p = take_field(p + 1, fcb + 9, 3, true, wild);
    if (status != 0xFF) status = wild;
    return {status, p};
}

}  // namespace hosted
