// Stores into display memory, the BIOS's record of the cursor, and the CGA's retrace wait.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/console/screen_state.h"

namespace console {

namespace {

// Waits until a store shows no snow. False once the vertical retrace has been seen: the stores
// that follow in the same run need no wait.
bool wait_for_retrace() {
    for (;;) {
        uint8_t status = machine::port_in(machine::port::cga_status);
        if (status & machine::port::vertical_retrace) return false;
        if (status & machine::port::horizontal_retrace) return true;
    }
}

// A column one past the line width (a pending wrap) is shown in the last column.
AFTER_CHILD uint8_t cursor_column0() {
    uint16_t column = screen.column > screen.line_width ? screen.line_width : screen.column;
    return static_cast<uint8_t>(column - 1);
}

// The BIOS's record of the cursor, at the print position.
void set_bios_cursor_record() {
    machine::FarPtr record = {static_cast<uint16_t>(machine::pc_memory::bios_cursor_records + 2 * screen.page),
                              machine::pc_memory::bios_data_segment};
    machine::poke16(record, static_cast<uint16_t>((screen.row - 1) << 8 | cursor_column0()));
    screen.bios_cursor = kCursorUnknown;  // the record moved, the display controller did not
}

}  // namespace

AFTER_CHILD void place_cursor() {
    uint16_t at = static_cast<uint16_t>((screen.row - 1) << 8 | cursor_column0());
    if (at == screen.bios_cursor) return;
    screen.bios_cursor = at;
    machine::bios_set_cursor_position(screen.page, static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at));
}

AFTER_CHILD void set_cursor_shape(uint16_t shape) {
    screen.hide_pending = false;
    if (!screen.bios_shape_unknown && shape == screen.bios_shape) return;
    screen.bios_shape_unknown = false;
    screen.bios_shape = shape;
    machine::bios_set_cursor_shape(shape);
}

void note_bios_cursor(machine::CursorState cursor) {
    screen.bios_cursor = static_cast<uint16_t>(cursor.row << 8 | cursor.column);
    screen.bios_shape = cursor.shape;
    screen.bios_shape_unknown = false;
}

void store_cells(const uint8_t* bytes, uint16_t count) {
    uint16_t cell = static_cast<uint16_t>((screen.row - 1) * screen.line_width + (screen.column - 1));
    machine::FarPtr at = {static_cast<uint16_t>(screen.page_start + cell * 2), screen.display_segment};
    bool wait = screen.adapter == Adapter::cga;
    for (uint16_t i = 0; i < count; ++i) {
        if (wait) wait = wait_for_retrace();
        machine::poke16(at, static_cast<uint16_t>(kTextAttribute << 8 | bytes[i]));
        at.offset = static_cast<uint16_t>(at.offset + 2);
    }
    screen.column = static_cast<uint16_t>(screen.column + count);
    set_bios_cursor_record();
}

}  // namespace console
