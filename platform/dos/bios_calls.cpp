// BIOS, interrupt 10h.
#include "platform/dos/interrupt_call.h"
#include "platform/machine.h"
#include "platform/tool_state.h"

namespace machine {

namespace {

uint16_t pair(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

// AX, BX, CX and DX in and out, in place: every call of interrupt 10h goes through it. Out of
// line, as each of them would otherwise carry its own copy; below the cut, as the cursor is read
// after a child.
struct VideoRegisters {
    uint16_t ax, bx, cx, dx;
};

AFTER_CHILD __attribute__((noinline)) VideoRegisters video_in_place(uint16_t ax, uint16_t bx, uint16_t cx,
                                                                    uint16_t dx) {
    asm volatile(INTERRUPT_IN_PLACE("0x10") : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "esi", "edi", "memory");
    return VideoRegisters{ax, bx, cx, dx};
}

}  // namespace

VideoState bios_video_state() {
    VideoRegisters r = video_in_place(0x0F00, 0, 0, 0);
    return VideoState{static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8), static_cast<uint8_t>(r.bx >> 8)};
}

void bios_set_mode(uint8_t mode) { video_in_place(mode, 0, 0, 0); }

void bios_set_cursor_shape(uint16_t shape) { video_in_place(0x0100, 0, shape, 0); }

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    video_in_place(0x0200, pair(page, 0), 0, pair(row, column));
}

AFTER_CHILD CursorState bios_cursor(uint8_t page) {
    VideoRegisters r = video_in_place(0x0300, pair(page, 0), 0, 0);
    return CursorState{static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx), r.cx};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    video_in_place(pair(0x06, lines), pair(attribute, 0), pair(top, left), pair(bottom, right));
}

void bios_write_character(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    video_in_place(pair(0x09, character), pair(page, attribute), count, 0);
}

uint8_t bios_font_rows_less_one() {
    return static_cast<uint8_t>(video_in_place(0x1130, 0, 0, 0).dx);  // BH = 0, DL = 0 before the call
}

}  // namespace machine
