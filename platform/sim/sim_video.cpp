// The video BIOS (interrupt 10h) and the screen, kept as a real BIOS keeps them: the state in
// the BIOS data area at 40:0, the characters in display memory at B800h (B000h in mode 7).
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace {

namespace pc = machine::pc_memory;
// Answers the tool's video calls and lets a test set up and read the screen. Both sides share one
// state: mode, geometry, page and cursor live in the BIOS data area at this segment, and are read
// back from there each time instead of being cached. Characters go through store_cell and come
// back through cell, to display memory in text modes and to the drawn array in graphics modes. The
// bios_ functions first report themselves to begin_call, then act on that state. A mode or screen
// must be set before anything is drawn, since it fixes the geometry.
constexpr uint16_t kBda = pc::bios_data_segment;

uint16_t display_segment_of(uint8_t mode) { return mode == 7 ? pc::mono_display_segment : pc::colour_display_segment; }

bool text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

uint8_t mode_columns(uint8_t mode) {
    switch (mode) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 0x0D: return 40;
    default: return 80;
    }
}

// With 25 rows the size is fixed: 80 columns need 4,000 bytes but take 1000h. Other heights round
// up to 256 bytes: 80 by 50 needs 1F40h and takes 2000h.
uint16_t mode_page_size(uint8_t columns, uint8_t rows) {
    if (rows == 25) return columns == 40 ? 0x0800 : 0x1000;
    return static_cast<uint16_t>((columns * rows * 2 + 0xFF) & ~0xFF);
}

sim::Machine& m() { return sim::machine(); }

// Two bytes a cell. With 80 columns and 1000h-byte pages, page 1, row 2, column 3 lies at 1000h +
// (160 + 3) * 2 = 1146h, so at B9146h in a colour mode.
uint32_t cell_address(uint8_t page, uint8_t row, uint8_t column) {
    const sim::Machine& s = m();
    uint32_t offset = uint32_t(page) * s.page_size() + (uint32_t(row) * s.columns() + column) * 2;
    return (uint32_t(s.display_segment()) << 4) + offset;
}

void store_cell(uint8_t page, uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    sim::Machine& s = m();
    // Graphics modes keep no pixels, only the character and attribute last drawn in each position,
    // and no separate pages. A position outside the array is ignored.
    if (!text_mode(s.video_mode())) {
        size_t index = size_t(row) * s.columns() + column;
        if (index < s.drawn.size()) s.drawn[index] = static_cast<uint16_t>(character | attribute << 8);
        return;
    }
    uint32_t at = cell_address(page, row, column);
    if (at + 1 >= s.memory.size()) return;
    s.memory[at] = character;
    s.memory[at + 1] = attribute;
}

}  // namespace

namespace sim::detail {

// Expects bit 7 of the mode to be removed already. The columns follow from the mode, while the
// rows come from the caller.
void bios_mode_set(uint8_t mode, uint8_t rows) {
    Machine& s = m();
    uint8_t columns = mode_columns(mode);
    s.byte_at(kBda, pc::bios_video_mode) = mode;
    s.set_word(kBda, pc::bios_columns, columns);
    s.set_word(kBda, pc::bios_page_size, mode_page_size(columns, rows));
    s.set_word(kBda, pc::bios_page_start, 0);
    // Sends the cursor of all eight pages to the top left corner.
    for (int page = 0; page < 8; ++page) s.set_word(kBda, static_cast<uint16_t>(pc::bios_cursor_records + 2 * page), 0);
    s.set_word(kBda, pc::bios_cursor_shape, mode == 7 ? 0x0B0C : 0x0607);
    s.byte_at(kBda, pc::bios_active_page) = 0;
    s.set_word(kBda, pc::bios_crtc_port, mode == 7 ? 0x3B4 : 0x3D4);
    s.byte_at(kBda, pc::bios_rows_less_one) = static_cast<uint8_t>(rows - 1);
    // The mode set clears display memory: 32 KB of blank cells in text modes, zeros otherwise.
    uint32_t base = uint32_t(display_segment_of(mode)) << 4;
    // Only the memory of the new mode's own display segment is cleared, so B800h keeps its
    // contents when mode 7 is set.
    for (uint32_t i = 0; i < 0x8000; i += 2) {
        s.memory[base + i] = text_mode(mode) ? ' ' : 0;
        s.memory[base + i + 1] = text_mode(mode) ? 0x07 : 0;
    }
    // Empty in text modes, where display memory holds the cells.
    s.drawn.assign(text_mode(mode) ? 0 : size_t(columns) * rows, 0x0720);
}

void bios_scroll(int lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t page) {
    Machine& s = m();
    // Clips the window to the screen. A window wholly below or to the right of it then has its
    // edges crossed and is dropped by the test below.
    if (bottom >= s.rows()) bottom = static_cast<uint8_t>(s.rows() - 1);
    if (right >= s.columns()) right = static_cast<uint8_t>(s.columns() - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // 0 lines means clear the window, and so does a count above its height.
    if (lines == 0 || lines > height) lines = height;
    // Runs from the top down, so each source row is read before it is overwritten. In rows 5 to 9
    // with 2 lines, rows 5 to 7 take rows 7 to 9, and rows 8 and 9 become blank.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            int from = row + lines;
            uint16_t cell = 0x0020 | uint16_t(attribute) << 8;
            if (from <= bottom) {
                if (text_mode(s.video_mode())) {
                    uint32_t at = cell_address(page, static_cast<uint8_t>(from), static_cast<uint8_t>(column));
                    cell = static_cast<uint16_t>(s.memory[at] | s.memory[at + 1] << 8);
                } else {
                    cell = s.drawn[size_t(from) * s.columns() + column];
                }
            }
            store_cell(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column), static_cast<uint8_t>(cell),
                       static_cast<uint8_t>(cell >> 8));
        }
    }
}

// Works on local copies of the cursor and stores them once at the end. Attributes on the screen
// are kept, because the call brings only a character.
void teletype(uint8_t byte) {
    Machine& s = m();
    uint8_t page = s.active_page();
    uint8_t row = s.cursor_row(page), column = s.cursor_column(page);
    uint8_t rows = s.rows(), columns = s.columns();
    auto new_line = [&] {
        // Moves down without touching the column. On the last row the cursor stays and the page
        // scrolls instead.
        if (row + 1 < rows) {
            ++row;
            return;
        }
        // The line scrolled in takes the attribute found at the cursor.
        uint8_t attribute = static_cast<uint8_t>(s.cell(row, column < columns ? column : 0) >> 8);
        bios_scroll(1, attribute, 0, 0, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1), page);
    };
    auto put = [&](uint8_t character) {
        // Reads the old cell for its attribute, which the new character takes over.
        uint16_t old = s.cell(row, column);
        store_cell(page, row, column, character, static_cast<uint8_t>(old >> 8));
        // Wraps at once: after a character in column 79 of 80, the cursor is already on the next
        // line.
        if (++column >= columns) {
            column = 0;
            new_line();
        }
    };
    switch (byte) {
    case 0x07: ++s.beeps; break;
    case 0x08:
        // Moves back without erasing, and stops at the left edge.
        if (column > 0) --column;
        break;
    case 0x09:
        // Writes at least one blank, then goes on to the next multiple of 8: from column 5 to 8,
        // from column 8 to 16. A wrap to column 0 also ends the loop.
        do put(' ');
        while (column % 8 != 0);
        break;
    case 0x0A: new_line(); break;
    case 0x0D: column = 0; break;
    default: put(byte); break;
    }
    s.set_cursor(page, row, column);
}

}  // namespace sim::detail

// --- Machine's screen helpers ------------------------------------------------------------------

namespace sim {

void Machine::set_screen(uint8_t mode, uint8_t columns_wanted, uint8_t rows_wanted, Adapter adapter_wanted) {
    // Set first, because rows() depends on the adapter.
    adapter = adapter_wanted;
    bool tall = adapter == Adapter::ega || adapter == Adapter::vga;
    uint8_t rows_set = tall ? rows_wanted : 25;
    detail::bios_mode_set(mode, rows_set);
    // The mode set above wrote the mode's own columns and page size, so the wanted ones must be
    // written after it.
    set_word(kBda, pc::bios_columns, columns_wanted);
    set_word(kBda, pc::bios_page_size, mode_page_size(columns_wanted, rows_set));
    if (!text_mode(mode)) drawn.assign(size_t(columns_wanted) * rows_set, 0x0720);
}

void Machine::fill_screen(uint8_t attribute, uint8_t character) {
    for (uint8_t row = 0; row < rows(); ++row)
        for (uint8_t column = 0; column < columns(); ++column)
            store_cell(active_page(), row, column, character, attribute);
}

// Text that reaches the right edge is cut off, not wrapped, and the cursor does not move.
void Machine::put_text(uint8_t row, uint8_t column, const std::string& text, uint8_t attribute) {
    for (char c : text) {
        if (column >= columns()) break;
        store_cell(active_page(), row, column++, static_cast<uint8_t>(c), attribute);
    }
}

// Reads the active page, with the character in the low byte and the attribute in the high byte.
uint16_t Machine::cell(uint8_t row, uint8_t column) const {
    if (!text_mode(video_mode())) {
        size_t index = size_t(row) * columns() + column;
        return index < drawn.size() ? drawn[index] : 0;
    }
    uint32_t at = cell_address(active_page(), row, column);
    return static_cast<uint16_t>(memory[at] | memory[at + 1] << 8);
}

// Drops trailing spaces only; zero characters, as in cleared graphics memory, would stay.
std::string Machine::row_text(uint8_t row) const {
    std::string text;
    for (uint8_t column = 0; column < columns(); ++column) text += static_cast<char>(cell(row, column) & 0xFF);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Row by row, so the cell at row r and column c has index r * columns() + c.
std::vector<uint16_t> Machine::screen_cells() const {
    std::vector<uint16_t> cells;
    for (uint8_t row = 0; row < rows(); ++row)
        for (uint8_t column = 0; column < columns(); ++column) cells.push_back(cell(row, column));
    return cells;
}

uint8_t Machine::video_mode() const { return memory[kBda * 16 + pc::bios_video_mode]; }
uint8_t Machine::columns() const { return static_cast<uint8_t>(word_at(kBda, pc::bios_columns)); }
// Without an EGA or VGA the stored row count is ignored and the screen has 25 rows.
uint8_t Machine::rows() const {
    bool tall = adapter == Adapter::ega || adapter == Adapter::vga;
    return tall ? static_cast<uint8_t>(memory[kBda * 16 + pc::bios_rows_less_one] + 1) : 25;
}
uint8_t Machine::active_page() const { return memory[kBda * 16 + pc::bios_active_page]; }
uint16_t Machine::page_size() const { return word_at(kBda, pc::bios_page_size); }
uint16_t Machine::display_segment() const { return display_segment_of(video_mode()); }

void Machine::set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    // The column is the low byte and the row the high byte: row 5, column 10 is stored as 050Ah.
    // The mask keeps the page within the eight records.
    set_word(kBda, static_cast<uint16_t>(pc::bios_cursor_records + 2 * (page & 7)),
             static_cast<uint16_t>(row << 8 | column));
}
uint8_t Machine::cursor_row(uint8_t page) const {
    return memory[kBda * 16 + pc::bios_cursor_records + 1 + 2 * (page & 7)];
}
uint8_t Machine::cursor_column(uint8_t page) const {
    return memory[kBda * 16 + pc::bios_cursor_records + 2 * (page & 7)];
}
uint16_t Machine::cursor_shape() const { return word_at(kBda, pc::bios_cursor_shape); }
void Machine::set_cursor_shape(uint16_t shape) { set_word(kBda, pc::bios_cursor_shape, shape); }

}  // namespace sim

// --- interrupt 10h and 11h -----------------------------------------------------------------------

namespace machine {

VideoState bios_video_state() {
    // The returned fault can be ignored here and in the other video calls, since none of them is a
    // call that can fail.
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::video_state);
    const sim::Machine& s = m();
    return {s.video_mode(), s.columns(), s.active_page()};
}

// Bit 7 is removed, so 83h sets mode 3, and the screen is cleared either way.
void bios_set_mode(uint8_t mode) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::set_mode, mode);
    // A mode set resets the geometry: 25 rows.
    sim::detail::bios_mode_set(static_cast<uint8_t>(mode & 0x7F), 25);
}

void bios_set_cursor_shape(uint16_t shape) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::set_cursor_shape, shape);
    m().set_cursor_shape(shape);
}

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::set_cursor_position, page, row, column);
    m().set_cursor(page, row, column);
}

CursorState bios_cursor(uint8_t page) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::cursor, page);
    const sim::Machine& s = m();
    return {s.cursor_row(page), s.cursor_column(page), s.cursor_shape()};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    // Each corner is packed into one value to fit the four arguments of the log: row 2, column 5
    // becomes 0205h.
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::scroll_up, lines, attribute, uint32_t(top) << 8 | left,
                            uint32_t(bottom) << 8 | right);
    sim::detail::bios_scroll(lines, attribute, top, left, bottom, right, m().active_page());
}

// Leaves the cursor where it was. A long run wraps to the next row and stops after the last one
// without scrolling.
void bios_write_character(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::write_character, page, character, attribute, count);
    sim::Machine& s = m();
    uint32_t row = s.cursor_row(page), column = s.cursor_column(page);
    for (uint16_t i = 0; i < count && row < s.rows(); ++i) {
        store_cell(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column), character, attribute);
        if (++column >= s.columns()) {
            column = 0;
            ++row;
        }
    }
}

uint8_t bios_font_rows_less_one() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::font_rows_less_one);
    const sim::Machine& s = m();
    // The BIOS of these adapters has no font information call, so the answer is 0 although rows()
    // gives 25.
    if (s.adapter == sim::Adapter::cga || s.adapter == sim::Adapter::mda) return 0;
    return static_cast<uint8_t>(s.rows() - 1);
}

}  // namespace machine
