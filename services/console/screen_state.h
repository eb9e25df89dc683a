// The console writer's own state and the steps its files share. Not for other services: they
// use console.h.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace console {

// The kind of display, as far as the writer cares: whether stores need the retrace wait, and
// which row counts the BIOS can give.
enum class Adapter : uint8_t {
    cga,         // no answer to 1130h in a colour mode: stores wait for the retrace
    monochrome,  // no answer to 1130h in mode 7
    ega_or_vga,  // the BIOS answers 1130h
};

constexpr uint8_t kTextAttribute = 0x07;   // light grey on black
constexpr uint8_t kGraphicsBlank = 0x00;   // background colour for lines scrolled in a graphics mode
constexpr uint16_t kHiddenShape = 0x2707;  // start line 27h: bit 20h hides the cursor
constexpr uint16_t kNormalShape = 0x0707;
constexpr uint16_t kNormalShapeMono25 = 0x0C0C;
constexpr uint16_t kCursorUnknown = 0xFFFF;  // no print position gives it

struct ScreenState {
    bool stdout_is_console;

    // Taken at start-up.
    uint8_t mode;  // bit 7 (the BIOS's "not cleared" flag) removed
    uint8_t page;
    uint8_t found_row, found_column;  // the cursor at start-up, 0-based
    uint16_t initial_shape;
    Adapter adapter;

    // The geometry: as found, or as the mode set again gave it.
    uint16_t line_width;
    uint16_t screen_rows;
    bool text_mode;  // modes 0-3 and 7; every other mode is drawn through the BIOS
    bool supported;
    uint16_t display_segment;
    uint16_t page_start;

    // The print position, both counted from 1; column may be line_width + 1 (a pending wrap).
    uint16_t row, column;
    bool screen_used;               // the first operation on the screen has happened
    bool first_use_scroll_pending;  // the cursor started on the last screen row
    bool report_written;            // a report went to the console through DOS, below the print position

    // The cursor as the BIOS shows it, as far as the tool knows: where it was found or last
    // placed (row << 8 | column, 0-based; kCursorUnknown when not known) and its shape. Each
    // BIOS call that sets them programs the display controller, so setting what is already
    // there again is left out.
    uint16_t bios_cursor;
    uint16_t bios_shape;
    bool bios_shape_unknown;
    bool hide_pending;  // hidden after a child, once something is shown

    uint16_t redirected_column;  // the column counter of a redirected standard output
};

extern ScreenState screen;

// screen_state.cpp
uint16_t normal_shape();
void begin_screen_use();  // the first operation on the screen; after that, a hiding still due
// The same without the cursor's hiding and placing, for a caller that places the cursor and
// sets its shape right after; true when this was the first operation.
bool take_screen();

// console_writer.cpp
void scroll_text_window();
void line_end();  // on the screen route

// display_memory.cpp
// Stores the bytes with the text attribute from the print position on, along one row, and sets
// the BIOS's record of the cursor to the column after them. The bytes must fit on the row.
void store_cells(const uint8_t* bytes, uint16_t count);
void place_cursor();                                 // BIOS 02h at the print position, unless the cursor is there
void set_cursor_shape(uint16_t shape);               // BIOS 01h, unless the cursor has that shape
void note_bios_cursor(machine::CursorState cursor);  // as 03h reported it

}  // namespace console
