// The cursor around a child: shown for the child at the print position, taken back from the
// BIOS afterwards.
//
// With standard output redirected the screen belongs to the child and DOS alone: the tool has
// written nothing there and keeps no position on it, so both steps leave it alone.
#include "platform/machine.h"
#include "services/console/console.h"
#include "services/console/screen_state.h"

using console::screen;

void console_before_child() {
    if (!screen.stdout_is_console) return;
    // The cursor is placed and shown below, so the first use need not hide and place it first:
    // each cursor call is a BIOS call that programs the display controller.
    console::take_screen();
    if (screen.first_use_scroll_pending) {
        screen.first_use_scroll_pending = false;
        console::scroll_text_window();
    }
    console::place_cursor();
    // A graphics mode draws no cursor of its own; a visible shape would leave a block behind.
    console::set_cursor_shape(screen.text_mode ? console::normal_shape() : console::kHiddenShape);
}

void console_after_child() {
    if (!screen.stdout_is_console) return;
    machine::CursorState cursor = machine::bios_cursor(screen.page);
    screen.screen_used = true;
    screen.row = static_cast<uint16_t>(cursor.row + 1);
    uint16_t column = static_cast<uint16_t>(cursor.column + 1);
    screen.column = column > screen.line_width ? static_cast<uint16_t>(screen.line_width + 1) : column;
    console::note_bios_cursor(cursor);
    console::place_cursor();
    // The cursor is hidden only once the tool shows something: until then it is left as the
    // child left it, and the end, which puts the shape found at start-up back first, may come
    // before anything is shown.
    screen.hide_pending = true;
    // Below the window (the child left the cursor on the last screen row): the line end scrolls
    // the window and the print position comes back onto its last row.
    if (screen.row > screen.screen_rows - 1) {
        console::set_cursor_shape(console::kHiddenShape);
        console::line_end();
    }
}
