// The video BIOS over the console screen buffer.
//
// The screen the tool sees is the console's visible window: mode 3 (80 columns when the window
// is 80 wide), page 0, as many rows as the window has. Row 0, column 0 is the window's top left
// cell. Display memory stores and the BIOS calls act on the buffer's cells there; a cell's
// attribute byte is the console's attribute word (both are blue, green, red, intensity, then
// the same for the background). Characters are bytes of the OEM code page.
//
// The cursor shape knows two states on a console: hidden (start line with bit 5 set) and shown,
// in the size the console had at start, which is the shape the tool puts back at its end.
//
// Without a console (standard output redirected and no console at all) the calls answer for an
// 80x25 screen and change nothing.
#include <string.h>

#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr uint8_t kTextMode = 3;
constexpr uint16_t kHiddenBit = 0x2000;
constexpr uint16_t kShownShape = 0x0607;

HANDLE screen = INVALID_HANDLE_VALUE;
DWORD initial_cursor_size = 25;

struct Window {
    SHORT left, top;
    uint8_t columns, rows;
};

Window window() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return {0, 0, 80, 25};
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return {info.srWindow.Left, info.srWindow.Top, static_cast<uint8_t>(columns > 255 ? 255 : columns),
            static_cast<uint8_t>(rows > 255 ? 255 : rows)};
}

COORD at(const Window& w, uint8_t row, uint8_t column) {
    return {static_cast<SHORT>(w.left + column), static_cast<SHORT>(w.top + row)};
}

WCHAR wide_of(uint8_t character) {
    char byte = static_cast<char>(character);
    wchar_t wide[2];
    return win32::oem_to_wide(&byte, 1, wide, 2) == 1 ? wide[0] : L'?';
}

// Writes `count` cells of one character and attribute from (row, column), along the rows.
void fill_cells(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute, DWORD count) {
    if (screen == INVALID_HANDLE_VALUE || count == 0) return;
    Window w = window();
    if (row >= w.rows || column >= w.columns) return;
    DWORD room = DWORD(w.rows - row) * w.columns - column;
    if (count > room) count = room;
    // Row by row: the buffer may be wider than the window.
    while (count > 0) {
        DWORD in_row = w.columns - column;
        if (in_row > count) in_row = count;
        DWORD done;
        FillConsoleOutputCharacterW(screen, wide_of(character), in_row, at(w, row, column), &done);
        FillConsoleOutputAttribute(screen, attribute, in_row, at(w, row, column), &done);
        count -= in_row;
        column = 0;
        ++row;
    }
}

// The BIOS data area's view of the screen: mode, columns, page size, rows less one.
void update_bios_data_area(const Window& w) {
    namespace pc = machine::pc_memory;
    const hosted::RealModeMemory memory = win32::real_mode();
    const uint16_t bda = win32::kBiosDataSegment;
    memory.byte({pc::bios_video_mode, bda}) = kTextMode;
    memory.set_word({pc::bios_columns, bda}, w.columns);
    uint16_t page = static_cast<uint16_t>(w.rows == 25 ? (w.columns == 40 ? 0x0800 : 0x1000)
                                                       : ((w.columns * w.rows * 2 + 0xFF) & ~0xFF));
    memory.set_word({pc::bios_page_size, bda}, page);
    memory.byte({pc::bios_active_page, bda}) = 0;
    memory.byte({pc::bios_rows_less_one, bda}) = static_cast<uint8_t>(w.rows - 1);
}

}  // namespace

namespace win32 {

void console_setup() {
    screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen != INVALID_HANDLE_VALUE && !GetConsoleScreenBufferInfo(screen, &info)) {
        CloseHandle(screen);
        screen = INVALID_HANDLE_VALUE;
    }
    CONSOLE_CURSOR_INFO cursor;
    if (screen != INVALID_HANDLE_VALUE && GetConsoleCursorInfo(screen, &cursor)) initial_cursor_size = cursor.dwSize;
    update_bios_data_area(window());
}

HANDLE console_output() { return screen; }

void display_memory_stored(uint16_t offset, uint8_t character, uint8_t attribute) {
    if (screen == INVALID_HANDLE_VALUE) return;
    Window w = window();
    uint16_t cell = offset / 2;
    uint8_t row = static_cast<uint8_t>(cell / w.columns), column = static_cast<uint8_t>(cell % w.columns);
    if (cell / w.columns >= w.rows) return;
    CHAR_INFO info;
    info.Char.UnicodeChar = wide_of(character);
    info.Attributes = attribute;
    COORD one = {1, 1}, origin = {0, 0};
    COORD target = at(w, row, column);
    SMALL_RECT rect = {target.X, target.Y, target.X, target.Y};
    WriteConsoleOutputW(screen, &info, one, origin, &rect);
}

void cursor_record_stored(uint16_t record) {
    machine::bios_set_cursor_position(0, static_cast<uint8_t>(record >> 8), static_cast<uint8_t>(record));
}

}  // namespace win32

namespace machine {

VideoState bios_video_state() {
    Window w = window();
    update_bios_data_area(w);
    return {kTextMode, w.columns, 0};
}

// A mode set clears the screen and homes the cursor; the console keeps its size.
// A console screen buffer has no video modes: its size is the user's, and setting "the mode
// again" would only wipe what the user had on it. The geometry read afterwards is the same.
void bios_set_mode(uint8_t) {}

void bios_set_cursor_shape(uint16_t shape) {
    if (screen == INVALID_HANDLE_VALUE) return;
    CONSOLE_CURSOR_INFO cursor = {initial_cursor_size, (shape & kHiddenBit) ? FALSE : TRUE};
    SetConsoleCursorInfo(screen, &cursor);
}

void bios_set_cursor_position(uint8_t, uint8_t row, uint8_t column) {
    if (screen == INVALID_HANDLE_VALUE) return;
    Window w = window();
    if (row >= w.rows) row = static_cast<uint8_t>(w.rows - 1);
    if (column >= w.columns) column = static_cast<uint8_t>(w.columns - 1);
    SetConsoleCursorPosition(screen, at(w, row, column));
}

CursorState bios_cursor(uint8_t) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info) ||
        !GetConsoleCursorInfo(screen, &cursor))
        return {0, 0, kShownShape};
    int row = info.dwCursorPosition.Y - info.srWindow.Top;
    int column = info.dwCursorPosition.X - info.srWindow.Left;
    int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    // A cursor outside the visible window is taken at the window's nearest edge.
    row = row < 0 ? 0 : row >= rows ? rows - 1 : row;
    column = column < 0 ? 0 : column >= columns ? columns - 1 : column;
    return {static_cast<uint8_t>(row), static_cast<uint8_t>(column),
            static_cast<uint16_t>(cursor.bVisible ? kShownShape : (kHiddenBit | 0x0007))};
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    if (screen == INVALID_HANDLE_VALUE) return;
    Window w = window();
    if (bottom >= w.rows) bottom = static_cast<uint8_t>(w.rows - 1);
    if (right >= w.columns) right = static_cast<uint8_t>(w.columns - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = attribute;
    if (lines == 0 || lines >= height) {
        for (int row = top; row <= bottom; ++row)
            fill_cells(static_cast<uint8_t>(row), left, ' ', attribute, DWORD(right - left + 1));
        return;
    }
    COORD top_left = at(w, top, left), bottom_right = at(w, bottom, right);
    SMALL_RECT area = {top_left.X, top_left.Y, bottom_right.X, bottom_right.Y};
    SMALL_RECT moved = {top_left.X, static_cast<SHORT>(top_left.Y + lines), bottom_right.X, bottom_right.Y};
    ScrollConsoleScreenBufferW(screen, &moved, &area, top_left, &blank);
}

// 09h: the character `count` times from the cursor, which does not move.
void bios_write_character(uint8_t, uint8_t character, uint8_t attribute, uint16_t count) {
    CursorState cursor = bios_cursor(0);
    fill_cells(cursor.row, cursor.column, character, attribute, count);
}

uint8_t bios_font_rows_less_one() { return static_cast<uint8_t>(window().rows - 1); }

}  // namespace machine

namespace machine {

// Standard error as the process has it (the tool never redirects it): a console gets the text
// in UTF-16, so that a name beyond the console's code page shows as it is.
void windows_error_output(const uint8_t* bytes, uint16_t count) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE || count == 0) return;
    DWORD done = 0, mode = 0;
    if (GetConsoleMode(error, &mode)) {
        static wchar_t wide[win32::kCommandLineLimit + 1];
        int n = win32::text_to_wide(reinterpret_cast<const char*>(bytes), count, wide, win32::kCommandLineLimit + 1);
        if (n > 0 && WriteConsoleW(error, wide, static_cast<DWORD>(n), &done, nullptr)) return;
    }
    WriteFile(error, bytes, count, &done, nullptr);
}

}  // namespace machine
