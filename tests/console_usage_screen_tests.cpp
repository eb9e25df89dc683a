// The usage screen on the console, on the sim and on three DOSBox adapters: where its lines land, what they leave as it
// was, the attribute of every cell the console writer touches, and where the cursor ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/every_machine.h"
#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kWindowRows = kRows - 1;  // the last screen row is outside the text window
constexpr uint16_t kBlank07 = 0x0720;

const std::vector<std::string>& kUsageLines = usage_screen_lines();

using Cells = std::vector<uint16_t>;

Cells screen_before(const Case& run) {
    Cells cells(kRows * kColumns, static_cast<uint16_t>(0x20 | run.fill_attribute << 8));
    for (size_t row = 0; row < run.screen_text.size(); ++row)
        for (size_t column = 0; column < run.screen_text[row].size() && column < size_t(kColumns); ++column)
            cells[row * kColumns + column] =
                static_cast<uint16_t>(static_cast<uint8_t>(run.screen_text[row][column]) | run.fill_attribute << 8);
    return cells;
}

struct ScreenRow {
    Case run;
    int scrolls;     // lines the text window has moved up by the end
    int first_line;  // the row of the usage screen's first line, 0-based, after the scrolls
};

// The screen as it was, moved up by the scrolls within the window (blank 07h lines come in at
// its bottom), with the seven lines written over it in attribute 07h, cell by cell.
Cells expected_screen(const ScreenRow& row) {
    Cells before = screen_before(row.run);
    Cells cells = before;
    for (int r = 0; r < kWindowRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cells[r * kColumns + c] =
                r + row.scrolls < kWindowRows ? before[(r + row.scrolls) * kColumns + c] : kBlank07;
    for (size_t line = 0; line < kUsageLines.size(); ++line)
        for (size_t c = 0; c < kUsageLines[line].size(); ++c)
            cells[(row.first_line + line) * kColumns + c] =
                static_cast<uint16_t>(static_cast<uint8_t>(kUsageLines[line][c]) | 0x07 << 8);
    return cells;
}

std::string row_dump(const Cells& cells, int row) {
    std::string text;
    char attribute[8];
    for (int c = 0; c < kColumns; ++c) {
        uint16_t cell = cells[row * kColumns + c];
        snprintf(attribute, sizeof attribute, "%02X", cell >> 8);
        text += static_cast<char>(cell & 0xFF);
        if (c == 0 || cells[row * kColumns + c - 1] >> 8 != cell >> 8) text += std::string("{") + attribute + "}";
    }
    return text;
}

void check_screen(const ScreenRow& row, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + row.run.name);
    EXPECT_EQ(outcome.exit_code, std::optional<int>(0));
    EXPECT_EQ(outcome.out, "");
    Cells expected = expected_screen(row);
    ASSERT_EQ(outcome.screen.size(), expected.size());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (outcome.screen[r * kColumns + c] != expected[r * kColumns + c]) {
                ADD_FAILURE() << "row " << r << " differs\n  expected: " << row_dump(expected, r)
                              << "\n  actual:   " << row_dump(outcome.screen, r);
                break;
            }
    int cursor_row = row.first_line + int(kUsageLines.size());
    EXPECT_EQ(outcome.cursor_row, cursor_row) << "cursor row";
    EXPECT_EQ(outcome.cursor_column, 0) << "cursor column";
}

std::vector<std::string> rows_of(int count, const std::string& last) {
    std::vector<std::string> rows;
    for (int r = 0; r + 1 < count; ++r)
        rows.push_back("row " + std::to_string(r) + " " + std::string(40, char('a' + r % 26)));
    rows.push_back(last);
    return rows;
}

const std::string kCommandLine = "C:\\>VORDAXIL";

std::vector<ScreenRow> screen_rows() {
    std::vector<ScreenRow> rows;
    // A full screen: the command line on the row above the cursor, which is on the last row.
    // The first line end scrolls, the first-use scroll follows, and every later line end scrolls:
    // eight lines in all, and the layout is the one of a start higher up.
    rows.push_back({{.name = "cursor on the last row, coloured screen",
                     .stdout_redirected = false,
                     .fill_attribute = 0x1E,
                     .cursor_row = 24,
                     .cursor_column = 0,
                     .screen_text = rows_of(24, kCommandLine)},
                    8,
                    16});
    // Higher up: nothing is cleared, the rows below keep what they showed beyond the text.
    std::vector<std::string> text = rows_of(5, kCommandLine);
    for (int r = 5; r < 14; ++r) text.push_back(std::string(70, 'x'));
    rows.push_back({{.name = "cursor higher up at column 1, text below it",
                     .stdout_redirected = false,
                     .fill_attribute = 0x1E,
                     .cursor_row = 5,
                     .cursor_column = 0,
                     .screen_text = text},
                    0,
                    5});
    rows.push_back({{.name = "mode 7: the monochrome screen at B000h",
                     .stdout_redirected = false,
                     .video_mode = 7,
                     .cursor_row = 24,
                     .cursor_column = 0,
                     .screen_text = rows_of(24, kCommandLine)},
                    8,
                    16});
    rows.push_back({{.name = "cursor on the first row of a blank screen",
                     .stdout_redirected = false,
                     .cursor_row = 0,
                     .cursor_column = 0},
                    0,
                    0});
    return rows;
}

// The DOSBox machines show the rows of their adapter's modes: VGA all of them, CGA the colour
// modes, Hercules mode 7. No answer to 1130h on CGA: its stores wait for the retrace.
struct ScreenMachine {
    Machine machine;
    bool colour, monochrome;
};

void PrintTo(const ScreenMachine& screen, std::ostream* os) { *os << screen.machine.name; }

class ConsoleUsageScreen : public ::testing::TestWithParam<ScreenMachine> {};

TEST_P(ConsoleUsageScreen, Rows) {
    const ScreenMachine& screen = GetParam();
    std::vector<ScreenRow> rows;
    for (const ScreenRow& row : screen_rows())
        if (row.run.video_mode == 7 ? screen.monochrome : screen.colour) rows.push_back(row);
    check_rows_on(screen.machine, rows, check_screen);
}

INSTANTIATE_TEST_SUITE_P(, ConsoleUsageScreen,
                         ::testing::Values(ScreenMachine{kSim, true, true},
                                           ScreenMachine{{"dosbox vga", on_dosbox, "svga_s3"}, true, true},
                                           ScreenMachine{{"dosbox cga", on_dosbox, "cga"}, true, false},
                                           ScreenMachine{{"dosbox hercules", on_dosbox, "hercules"}, false, true}),
                         [](const ::testing::TestParamInfo<ScreenMachine>& info) {
                             return machine_test_name({info.param.machine, info.index});
                         });

}  // namespace
}  // namespace cases
