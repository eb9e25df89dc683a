// Print line, and its two routes: the screen, written by the tool itself, and a redirected
// standard output, written through DOS.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/console/console.h"
#include "services/console/screen_state.h"
#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"

namespace console {

namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kBlank = 0x20;
constexpr uint16_t kStdout = 1;
constexpr uint16_t kLongString = 256;  // never joined to a line already begun

uint16_t next_tab_stop(uint16_t column) { return static_cast<uint16_t>(((column - 1) | 7) + 2); }

bool is_tab_stop(uint16_t column) { return ((column - 1) & 7) == 0; }

// --- the screen route ------------------------------------------------------------------------

AFTER_CHILD void take_first_use_scroll() {
    if (!screen.first_use_scroll_pending) return;
    screen.first_use_scroll_pending = false;
    scroll_text_window();
}

AFTER_CHILD void new_line() {
    screen.column = 1;
    if (screen.row >= screen.screen_rows - 1) {
        scroll_text_window();
        screen.row = static_cast<uint16_t>(screen.screen_rows - 1);
    } else {
        ++screen.row;
    }
}

// One character at the print position, after the wrap a full line left pending.
void put_character(uint8_t byte) {
    take_first_use_scroll();
    if (screen.column > screen.line_width) {
        new_line();
        if (!screen.text_mode) place_cursor();
    }
    if (screen.text_mode) {
        store_cells(&byte, 1);
    } else {
        // The BIOS draws at the cursor and leaves it; 02h advances it.
        machine::bios_write_character(screen.page, byte, kTextAttribute, 1);
        ++screen.column;
        place_cursor();
    }
}

// Bytes below 20h. The tool's own texts hold none; a byte other than the four that have a
// meaning here is shown as the character the display has for it.
void put_control(uint8_t byte) {
    switch (byte) {
    case kBell:
        // The console device's own bell: DOS's direct output of 07h sounds it and writes nothing.
        machine::dos_direct_output(kBell);
        break;
    case kTab:
        do put_character(kBlank);
        while (!is_tab_stop(screen.column));
        break;
    case kLineFeed:
    case kCarriageReturn:
        new_line();
        take_first_use_scroll();
        break;
    default: put_character(byte); break;
    }
    place_cursor();
}

bool all_printable(const uint8_t* bytes, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i)
        if (bytes[i] < kBlank) return false;
    return true;
}

void screen_bytes(const uint8_t* bytes, uint16_t length) {
    if (length == 0) return;
    if (screen.text_mode && screen.column + length - 1 <= screen.line_width && all_printable(bytes, length)) {
        take_first_use_scroll();
        store_cells(bytes, length);
        return;
    }
    for (uint16_t i = 0; i < length; ++i) {
        if (bytes[i] < kBlank)
            put_control(bytes[i]);
        else
            put_character(bytes[i]);
    }
}

// --- the redirected route --------------------------------------------------------------------

// One DOS write per byte; a failed or short write is not reported (a full disk loses the text).
void write_byte(uint8_t byte) {
    uint8_t cell = byte;
    machine::dos_write(kStdout, &cell, 1);
}

void redirected_line_end() {
    write_byte(kCarriageReturn);
    write_byte(kLineFeed);
    screen.redirected_column = 1;
}

void redirected_bytes(const uint8_t* bytes, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (byte == kLineFeed && i > 0 && bytes[i - 1] == kCarriageReturn) continue;  // CR LF is one line end
        if (byte == kCarriageReturn || byte == kLineFeed) {
            redirected_line_end();
        } else {
            write_byte(byte);
            screen.redirected_column = byte == kTab ? next_tab_stop(screen.redirected_column)
                                                    : static_cast<uint16_t>(screen.redirected_column + 1);
        }
    }
}

// --- print line ------------------------------------------------------------------------------

// A string that does not fit on the rest of a line already begun starts on a new one.
bool needs_fresh_line(uint16_t column, uint16_t length) {
    if (column == 1) return false;
    int32_t rest = int32_t(screen.line_width) - column + 1;
    return length >= kLongString || int32_t(length) > rest;
}

void print_bytes(const uint8_t* bytes, uint16_t length) {
    if (screen.stdout_is_console) {
        begin_screen_use();
        if (needs_fresh_line(screen.column, length)) line_end();
        screen_bytes(bytes, length);
        line_end();
    } else {
        if (needs_fresh_line(screen.redirected_column, length)) redirected_line_end();
        redirected_bytes(bytes, length);
        redirected_line_end();
    }
}

}  // namespace

AFTER_CHILD void scroll_text_window() {
    uint8_t blank = screen.text_mode ? kTextAttribute : kGraphicsBlank;
    machine::bios_scroll_up(1, blank, 0, 0, static_cast<uint8_t>(screen.screen_rows - 2),
                            static_cast<uint8_t>(screen.line_width - 1));
}

// A line end on the screen: a new line; the first-use scroll follows when it is still due.
AFTER_CHILD void line_end() {
    new_line();
    take_first_use_scroll();
    place_cursor();
}

}  // namespace console

SERVICE_ENTRY void print_line_text(const char* text) {
    NOTE_STEP();
    console::print_bytes(reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(text_length(text)));
}
