// The tool's bytes as Windows' UTF-16, as the tool's text rule reads them
// (tool::windows_text_sequence): a UTF-8 sequence as its code point, any other byte through the
// console's code page, as Windows converts it.
#include "platform/win32/win32_internal.h"

namespace {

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
        int length = tool::windows_text_sequence(p + i, count - i, &code);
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

// As text_to_wide converts: a sequence the text rule reads as UTF-8 gives one unit, two above
// U+FFFF; any other byte one, in the console's code page.
uint16_t windows_text_units(const uint8_t* text, uint16_t length) {
    uint32_t units = 0;
    for (uint16_t i = 0; i < length;) {
        uint32_t code;
        int n = tool::windows_text_sequence(text + i, length - i, &code);
        units += n != 0 && code >= 0x10000 ? 2 : 1;
        i = static_cast<uint16_t>(i + (n != 0 ? n : 1));
    }
    return static_cast<uint16_t>(units);
}

}  // namespace machine

namespace {

// Room for a text of any length the core can give, as UTF-16 units and in a code page.
constexpr int kTagRoom = 65535;
wchar_t tag_units[kTagRoom];
uint8_t tag_bytes[2 * kTagRoom];

}  // namespace

namespace machine {

// cmd reads a batch file in the console's input code page (the OEM code page without a
// console); a character that has no form there gives no bytes at all, never a stand-in.
const uint8_t* windows_text_in_batch_code_page(const uint8_t* text, uint16_t length, uint16_t* converted_length) {
    *converted_length = 0;
    if (length == 0) return tag_bytes;
    const char* utf8 = reinterpret_cast<const char*>(text);
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length, tag_units, kTagRoom);
    if (units <= 0) return nullptr;
    UINT page = GetConsoleCP();
    if (page == 0) page = GetOEMCP();
    BOOL stand_in = FALSE;
    const bool utf8_page = page == CP_UTF8;
    int n = WideCharToMultiByte(page, utf8_page ? 0 : WC_NO_BEST_FIT_CHARS, tag_units, units,
                                reinterpret_cast<char*>(tag_bytes), sizeof tag_bytes, nullptr,
                                utf8_page ? nullptr : &stand_in);
    if (n <= 0 || stand_in) return nullptr;
    *converted_length = static_cast<uint16_t>(n);
    return tag_bytes;
}

}  // namespace machine
