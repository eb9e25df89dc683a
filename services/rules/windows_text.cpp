// The tool's text on Windows: UTF-8 first, the console's code page for a byte that is not UTF-8,
// so that a header line written in the console's code page reaches the child as the user wrote
// it. The Windows platform asks this rule for every byte run and converts as it answers.
#include "platform/machine.h"

namespace tool {

int windows_text_sequence(const uint8_t* text, int left, uint32_t* code) {
    uint8_t lead = text[0];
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
        uint8_t b = text[k];
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
        *code = (*code << 6) | (b & 0x3F);
    }
    return length;
}

}  // namespace tool
