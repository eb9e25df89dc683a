// The tool's bytes as Windows' UTF-16: UTF-8 first, the console's code page for a byte that is
// not UTF-8, so that a header line written in the console's code page reaches the child as the
// user wrote it.
#include "platform/win32/win32_internal.h"

namespace {

// The length of the well-formed UTF-8 sequence at `p` (of `left` bytes) and its code point in
// *code; 0 when none begins there.
int utf8_sequence(const uint8_t* p, int left, uint32_t* code) {
    uint8_t lead = p[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    int length;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        *code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        *code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        *code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < length) return 0;
    for (int k = 1; k < length; ++k) {
        uint8_t b = p[k];
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
        *code = (*code << 6) | (b & 0x3F);
    }
    return length;
}

UINT console_code_page() {
    UINT page = GetConsoleOutputCP();
    return page != 0 ? page : CP_OEMCP;
}

}  // namespace

namespace win32 {

int text_to_wide(const char* bytes, int count, wchar_t* wide, int room) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    UINT fallback = 0;
    int at = 0;
    for (int i = 0; i < count;) {
        uint32_t code;
        int length = utf8_sequence(p + i, count - i, &code);
        wchar_t units[2];
        int n = 1;
        if (length == 0) {
            if (fallback == 0) fallback = console_code_page();
            if (MultiByteToWideChar(fallback, 0, bytes + i, 1, units, 1) != 1) units[0] = L'?';
            length = 1;
        } else if (code >= 0x10000) {
            code -= 0x10000;
            units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
            units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
            n = 2;
        } else {
            units[0] = static_cast<wchar_t>(code);
        }
        if (at + n >= room) {
            if (room > 0) wide[0] = 0;
            return -1;
        }
        for (int k = 0; k < n; ++k) wide[at++] = units[k];
        i += length;
    }
    if (room > 0) wide[at] = 0;
    return at;
}

int wide_to_code_page(UINT code_page, const wchar_t* wide, int count, char* bytes, int room) {
    if (count == 0) return 0;
    int n = WideCharToMultiByte(code_page, 0, wide, count, bytes, room, nullptr, nullptr);
    return n > 0 ? n : 0;
}

}  // namespace win32

namespace machine {

// As text_to_wide converts: a well-formed UTF-8 sequence gives one unit, two above U+FFFF; any
// other byte one, in the console's code page.
uint16_t windows_text_units(const uint8_t* text, uint16_t length) {
    uint32_t units = 0;
    for (uint16_t i = 0; i < length;) {
        uint32_t code;
        int n = utf8_sequence(text + i, length - i, &code);
        units += n != 0 && code >= 0x10000 ? 2 : 1;
        i = static_cast<uint16_t>(i + (n != 0 ? n : 1));
    }
    return static_cast<uint16_t>(units);
}

}  // namespace machine
