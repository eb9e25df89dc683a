// Taking the screen at start-up, the first operation on it, and putting it back at the end.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/console/console.h"
#include "services/console/screen_state.h"

namespace console {

ScreenState screen AFTER_CHILD_STATE;

namespace {

constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kDefaultRows = 25;
constexpr machine::FarPtr kBiosPageSize = {machine::pc_memory::bios_page_size, machine::pc_memory::bios_data_segment};

// The text modes and the columns each has; any other mode is drawn through the BIOS.
struct TextMode {
    uint8_t mode;
    uint8_t columns;
};
constexpr TextMode kTextModes[] = {{0, 40}, {1, 40}, {2, 80}, {3, 80}, {7, 80}};

const TextMode* find_text_mode(uint8_t mode) {
    for (const TextMode& text : kTextModes)
        if (text.mode == mode) return &text;
    return nullptr;
}

// 25 rows everywhere; 43 and 50 rows where the BIOS has the fonts for them. An EGA cannot show
// 50 rows, so a BIOS that reports them is a VGA's.
bool rows_supported(uint16_t rows) {
    if (rows == kDefaultRows) return true;
    return screen.adapter == Adapter::ega_or_vga && (rows == 43 || rows == 50);
}

// The page size of the fixed 25-row layouts; with 43 or 50 rows the BIOS's own figure, which is
// what it used to place the pages.
uint16_t page_size() {
    if (screen.screen_rows == kDefaultRows) return screen.line_width == 40 ? 0x0800 : 0x1000;
    return machine::peek16(kBiosPageSize);
}

// The geometry from 0Fh's and 1130h's answers.
void take_geometry(machine::VideoState video, uint8_t rows_less_one) {
    screen.mode = static_cast<uint8_t>(video.mode & 0x7F);
    screen.page = video.page;
    screen.line_width = video.columns;
    screen.screen_rows = rows_less_one ? static_cast<uint16_t>(rows_less_one + 1) : kDefaultRows;

    const TextMode* text = find_text_mode(screen.mode);
    screen.text_mode = text != nullptr;
    // A graphics mode is taken as it is: the BIOS draws in it whatever its geometry.
    screen.supported = !text || (screen.line_width == text->columns && rows_supported(screen.screen_rows));
    screen.display_segment = screen.mode == kMonoMode ? machine::pc_memory::mono_display_segment
                                                      : machine::pc_memory::colour_display_segment;
    screen.page_start = screen.page ? static_cast<uint16_t>(screen.page * page_size()) : 0;
}

// The print position is where the cursor is. On the last screen row (or below it, which only a
// geometry that the mode set has just replaced can give) it is the window's last row, and the
// window scrolls by one line at the first operation, so that the text there moves up.
void take_print_position(uint8_t row0, uint8_t column0) {
    uint16_t row = static_cast<uint16_t>(row0 + 1);
    uint16_t column = static_cast<uint16_t>(column0 + 1);
    screen.first_use_scroll_pending = row >= screen.screen_rows;
    screen.row = screen.first_use_scroll_pending ? static_cast<uint16_t>(screen.screen_rows - 1) : row;
    screen.column = column > screen.line_width ? static_cast<uint16_t>(screen.line_width + 1) : column;
}

}  // namespace

uint16_t normal_shape() {
    return screen.mode == kMonoMode && screen.screen_rows == kDefaultRows ? kNormalShapeMono25 : kNormalShape;
}

bool take_screen() {
    if (screen.screen_used) return false;
    screen.screen_used = true;
    if (!screen.supported) {
        // Setting the mode again clears the screen and gives the mode's own geometry; the
        // position found is kept where that geometry still has it, else it goes to the
        // window's last row, so output stays on the visible screen.
        machine::bios_set_mode(screen.mode);
        screen.bios_cursor = kCursorUnknown;
        screen.bios_shape_unknown = true;
        machine::VideoState video = machine::bios_video_state();
        take_geometry(video, machine::bios_font_rows_less_one());
        take_print_position(screen.found_row, screen.found_column);
    }
    return true;
}

void begin_screen_use() {
    if (!take_screen()) {
        if (screen.hide_pending) set_cursor_shape(kHiddenShape);
        return;
    }
    set_cursor_shape(kHiddenShape);
    place_cursor();
}

}  // namespace console

using console::screen;

void console_setup(bool stdout_is_console) {
    screen.stdout_is_console = stdout_is_console;
    screen.redirected_column = 1;
    screen.screen_used = false;
    screen.report_written = false;

    machine::VideoState video = machine::bios_video_state();
    uint8_t rows_less_one = machine::bios_font_rows_less_one();
    // Only the BIOS's answer to 1130h tells an EGA or VGA from the older adapters.
    screen.adapter = rows_less_one              ? console::Adapter::ega_or_vga
                     : (video.mode & 0x7F) == 7 ? console::Adapter::monochrome
                                                : console::Adapter::cga;
    console::take_geometry(video, rows_less_one);

    machine::CursorState cursor = machine::bios_cursor(screen.page);
    screen.found_row = cursor.row;
    screen.found_column = cursor.column;
    console::note_bios_cursor(cursor);
    uint8_t start_line = static_cast<uint8_t>(cursor.shape >> 8);
    uint8_t end_line = static_cast<uint8_t>(cursor.shape);
    screen.initial_shape = start_line > end_line ? console::normal_shape() : cursor.shape;
    console::take_print_position(cursor.row, cursor.column);
}

// The tool never changes the mode or the page (setting the mode again keeps its number), so
// only the cursor is put back. A report is written through DOS's console output, which leaves
// the cursor on the line below it while the print position stays above: after a report the
// cursor stays where the report left it, or whatever comes next would overwrite the report.
AFTER_CHILD void console_restore() {
    if (!screen.screen_used) return;
    if (!screen.report_written) console::place_cursor();
    console::set_cursor_shape(screen.initial_shape);
}

// DOS moves the cursor as it writes the report.
AFTER_CHILD void console_note_report() {
    screen.report_written = true;
    screen.bios_cursor = console::kCursorUnknown;
    if (screen.hide_pending) console::set_cursor_shape(console::kHiddenShape);
}
