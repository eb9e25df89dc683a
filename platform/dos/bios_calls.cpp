// BIOS, interrupts 10h and 11h.
#include "platform/dos/interrupt_call.h"
#include "platform/machine.h"
#include "platform/tool_state.h"

namespace machine {

using dos_platform::InterruptRegisters;
using dos_platform::registers_with_ax;

namespace {

InterruptRegisters& video(InterruptRegisters& r) {
    dos_platform::interrupt_10h(r);
    return r;
}

InterruptRegisters& video(InterruptRegisters&& r) { return video(r); }

uint16_t pair(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

// AX, BX, CX and DX in and out, in place: the calls the tool makes around every run. Out of
// line, as each of them would otherwise carry its own copy.
struct VideoRegisters {
    uint16_t ax, bx, cx, dx;
};

__attribute__((noinline)) VideoRegisters video_in_place(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile(INTERRUPT_IN_PLACE("0x10") : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "esi", "edi", "memory");
    return VideoRegisters{ax, bx, cx, dx};
}

}  // namespace

VideoState bios_video_state() {
    VideoRegisters r = video_in_place(0x0F00, 0, 0, 0);
    return VideoState{static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8), static_cast<uint8_t>(r.bx >> 8)};
}

void bios_set_mode(uint8_t mode) { video(registers_with_ax(mode)); }

void bios_set_cursor_shape(uint16_t shape) { video_in_place(0x0100, 0, shape, 0); }

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    video_in_place(0x0200, pair(page, 0), 0, pair(row, column));
}

AFTER_CHILD CursorState bios_cursor(uint8_t page) {
    VideoRegisters r = video_in_place(0x0300, pair(page, 0), 0, 0);
    return CursorState{static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx), r.cx};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    InterruptRegisters r = registers_with_ax(pair(0x06, lines));
    r.bx = pair(attribute, 0);
    r.cx = pair(top, left);
    r.dx = pair(bottom, right);
    video(r);
}

void bios_write_character(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    InterruptRegisters r = registers_with_ax(pair(0x09, character));
    r.bx = pair(page, attribute);
    r.cx = count;
    video(r);
}

uint8_t bios_font_rows_less_one() {
    return static_cast<uint8_t>(video_in_place(0x1130, 0, 0, 0).dx);  // BH = 0, DL = 0 before the call
}

}  // namespace machine
