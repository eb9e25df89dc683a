// Print line on the simulated machine: the screen route cell by cell (wrap, fit test, scrolling,
// control bytes, adapters and modes), the redirected route byte by byte, the cursor at the end
// and around a child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "services/console/console.h"
#include "tests/harness/run_in_tool.h"

namespace {

using sim::Adapter;
using sim::Call;

constexpr uint8_t kFill = 0x1E;  // yellow on blue: every cell the writer touches becomes 07h
constexpr char kFillChar = '.';

struct Screen {
    uint8_t mode = 3, columns = 80, rows = 25;
    Adapter adapter = Adapter::vga;
    uint8_t row = 0, column = 0;  // the cursor at start, 0-based
};

sim::Machine& prepare(const Screen& screen) {
    sim::reset();
    sim::Machine& m = sim::machine();
    m.set_screen(screen.mode, screen.columns, screen.rows, screen.adapter);
    m.fill_screen(kFill, kFillChar);
    m.set_cursor(0, screen.row, screen.column);
    return m;
}

void run_lines(const std::vector<std::string>& lines) {
    sim::RunResult result = sim::run_in_tool([&] {
        for (const std::string& line : lines) print_line_text(line.c_str());
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(result.exit_code, 0);
}

// A row as expected: '.' the untouched fill cell, anything else a cell written or scrolled in
// by the writer, in attribute 07h. A row is padded with '.' to the line width.
struct RowText {
    int row;
    std::string text;
};

struct PrintCase {
    const char* name;
    Screen screen;
    std::vector<std::string> lines;
    std::vector<RowText> rows;  // every row not listed must be as it was
    uint8_t cursor_row, cursor_column;
};

std::string cells_as_text(const sim::Machine& m, int row) {
    std::string text;
    for (int c = 0; c < m.columns(); ++c) {
        uint16_t cell = m.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(c));
        char ch = static_cast<char>(cell & 0xFF);
        uint8_t attribute = static_cast<uint8_t>(cell >> 8);
        // A cell in neither the fill nor 07h, or a fill character in 07h, shows as '?'.
        if (attribute == kFill)
            text += ch == kFillChar ? '.' : '?';
        else if (attribute == 0x07)
            text += ch == kFillChar ? '?' : ch;
        else
            text += '?';
    }
    return text;
}

void check_screen(const PrintCase& c) {
    const sim::Machine& m = sim::machine();
    for (int r = 0; r < m.rows(); ++r) {
        std::string expected(m.columns(), '.');
        for (const RowText& row : c.rows)
            if (row.row == r) expected = row.text + std::string(m.columns() - row.text.size(), '.');
        EXPECT_EQ(cells_as_text(m, r), expected) << "row " << r;
    }
    EXPECT_EQ(m.cursor_row(0), c.cursor_row) << "cursor row";
    EXPECT_EQ(m.cursor_column(0), c.cursor_column) << "cursor column";
}

std::string repeat(int n, char c) { return std::string(n, c); }

const std::vector<PrintCase>& print_cases() {
    // clang-format off
    static const std::vector<PrintCase> cases = {
        {"a string of exactly the line width fills one row, no empty line follows",
         {.row = 2}, {repeat(80, 'A')}, {{2, repeat(80, 'A')}}, 3, 0},
        {"one byte longer: the last byte starts the next row",
         {.row = 2}, {repeat(80, 'A') + "B"}, {{2, repeat(80, 'A')}, {3, "B"}}, 4, 0},
        {"an empty string is an empty line and writes no cell", {.row = 2}, {""}, {}, 3, 0},
        {"two lines, one below the other", {.row = 2}, {"ONE", "TWO"}, {{2, "ONE"}, {3, "TWO"}}, 4, 0},
        {"a string that fits the rest of a begun row stays on it",
         {.row = 2, .column = 70}, {"0123456789"}, {{2, repeat(70, '.') + "0123456789"}}, 3, 0},
        {"one byte more than the rest of the row: a line end first",
         {.row = 2, .column = 70}, {"0123456789X"}, {{3, "0123456789X"}}, 4, 0},
        {"a string longer than a row, from a begun row, starts on the next",
         {.row = 2, .column = 5}, {repeat(256, 'C')},
         {{3, repeat(80, 'C')}, {4, repeat(80, 'C')}, {5, repeat(80, 'C')}, {6, repeat(16, 'C')}}, 7, 0},
        {"tab to the next stop, CR and LF as new lines",
         {.row = 2}, {"A\tB\rC\nD"}, {{2, "A       B"}, {3, "C"}, {4, "D"}}, 5, 0},
        {"other control bytes show the display's character for them",
         {.row = 2}, {"A\x01" "B\x1B"}, {{2, "A\x01" "B\x1B"}}, 3, 0},
        {"a tab in the last columns leaves a wrap pending",
         {.row = 2}, {repeat(75, 'A') + "\tB"}, {{2, repeat(75, 'A') + "     "}, {3, "B"}}, 4, 0},
        {"on the window's last row every line end scrolls the window, the last row stays",
         {.row = 23}, {"X", "Y"}, {{21, "X"}, {22, "Y" + repeat(79, ' ')}, {23, repeat(80, ' ')}}, 23, 0},
        {"on the last screen row: the first-use scroll comes before the first characters",
         {.row = 24}, {"X"}, {{22, "X" + repeat(79, ' ')}, {23, repeat(80, ' ')}}, 23, 0},
        {"on the last screen row, a first line end scrolls, then the first-use scroll",
         {.row = 24}, {"", "X"},
         {{21, repeat(80, ' ')}, {22, "X" + repeat(79, ' ')}, {23, repeat(80, ' ')}}, 23, 0},
        {"40 columns: a string of 40 fills one row",
         {.mode = 1, .columns = 40, .row = 2}, {repeat(40, 'A'), "B"}, {{2, repeat(40, 'A')}, {3, "B"}}, 4, 0},
        {"43 rows on an EGA: the window ends on row 42",
         {.rows = 43, .adapter = Adapter::ega, .row = 42}, {"X"}, {{40, "X" + repeat(79, ' ')}, {41, repeat(80, ' ')}}, 41, 0},
        {"50 rows on a VGA: the window ends on row 49",
         {.rows = 50, .row = 48}, {"X"}, {{47, "X"}, {48, repeat(80, ' ')}}, 48, 0},
        {"mode 7 on a monochrome adapter: display memory at B000h",
         {.mode = 7, .adapter = Adapter::mda, .row = 2}, {"MONO"}, {{2, "MONO"}}, 3, 0},
        {"a CGA gets the same cells", {.adapter = Adapter::cga, .row = 2}, {"SNOW", "A\tB"}, {{2, "SNOW"}, {3, "A       B"}}, 4, 0},
    };
    // clang-format on
    return cases;
}

TEST(ConsoleScreen, PrintLineCells) {
    for (const PrintCase& c : print_cases()) {
        SCOPED_TRACE(c.name);
        prepare(c.screen);
        run_lines(c.lines);
        check_screen(c);
    }
}

// What happens on the BIOS side: the cursor hidden at the first operation and its shape given
// back at the end, no mode set and no DOS output on a supported screen.
TEST(ConsoleScreen, CursorHiddenWhileWritingAndRestoredAtTheEnd) {
    sim::Machine& m = prepare({.row = 3});
    m.set_cursor_shape(0x0D0E);
    uint16_t shape_while_running = 0;
    sim::RunResult result = sim::run_in_tool([&] {
        print_line_text("X");
        shape_while_running = m.cursor_shape();
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(shape_while_running, 0x2707);
    EXPECT_EQ(m.cursor_shape(), 0x0D0E);
    EXPECT_EQ(m.count(Call::set_mode), 0u);
    EXPECT_EQ(m.count(Call::write), 0u) << "the screen route never goes through DOS";
    EXPECT_EQ(m.count(Call::write_character), 0u);
}

TEST(ConsoleScreen, BellSoundsAndWritesNothing) {
    sim::Machine& m = prepare({.row = 2});
    run_lines({"A\aB"});
    EXPECT_EQ(m.beeps, 1u);
    EXPECT_EQ(m.row_text(2), "AB" + repeat(78, kFillChar));
    EXPECT_EQ(m.cursor_row(0), 3);
}

TEST(ConsoleScreen, AHiddenShapeFoundAtStartIsNotGivenBack) {
    sim::Machine& m = prepare({.row = 3});
    m.set_cursor_shape(0x2000);
    run_lines({"X"});
    EXPECT_EQ(m.cursor_shape(), 0x0707);
}

TEST(ConsoleScreen, NothingTouchedWithoutAnOperation) {
    sim::Machine& m = prepare({.row = 24, .column = 7});
    m.set_cursor_shape(0x2000);
    run_lines({});
    EXPECT_EQ(m.count(Call::set_cursor_shape), 0u);
    EXPECT_EQ(m.count(Call::set_cursor_position), 0u);
    EXPECT_EQ(m.count(Call::scroll_up), 0u);
    EXPECT_EQ(m.cursor_shape(), 0x2000);
    EXPECT_EQ(m.cursor_row(0), 24);
    EXPECT_EQ(m.cursor_column(0), 7);
}

// The BIOS's cursor record follows the stores; on page 1 the cells lie one page size further.
TEST(ConsoleScreen, ActivePageOneAndTheBiosCursorRecord) {
    sim::Machine& m = prepare({});
    m.byte_at(0x40, 0x62) = 1;
    m.set_word(0x40, 0x4E, 0x1000);
    m.set_cursor(1, 4, 0);
    std::vector<uint16_t> records;
    sim::RunResult result = sim::run_in_tool([&] {
        print_line_text("PAGE");
        records.push_back(m.word_at(0x40, 0x52));
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(m.word_at(0xB800, 0x1000 + (4 * 80) * 2), 0x0750);      // 'P'
    EXPECT_EQ(m.word_at(0xB800, 0x1000 + (4 * 80 + 3) * 2), 0x0745);  // 'E'
    EXPECT_EQ(m.word_at(0xB800, (4 * 80) * 2), 0x1E00 | kFillChar) << "page 0 untouched";
    EXPECT_EQ(records, std::vector<uint16_t>{0x0500}) << "row 5, column 0 after the line end";
    EXPECT_EQ(m.cursor_row(1), 5);
}

TEST(ConsoleScreen, TheCursorIsPlacedAtLineEndsNotAfterStores) {
    sim::Machine& m = prepare({.row = 2});
    uint16_t record = 0;
    sim::RunResult result = sim::run_in_tool([&] {
        // 81 bytes take the byte path; no line end has placed the cursor since the wrap.
        print_line_text((repeat(80, 'A') + "BC").c_str());
        record = m.word_at(0x40, 0x50);
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(record, 0x0400) << "after the line end";
    // Where the cursor showed: where it was found, at the print position of the first operation,
    // until the line end, and there to the end of the run; never in the middle of the 82 stored
    // characters. Placing it where it already is would be a BIOS call for nothing.
    std::vector<std::pair<uint32_t, uint32_t>> shown;
    for (const sim::CallRecord& call : m.log)
        if (call.call == Call::set_cursor_position) shown.push_back({call.args[1], call.args[2]});
    EXPECT_EQ(shown, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0}}));
    EXPECT_EQ(m.cursor_row(0), 4);
    EXPECT_EQ(m.cursor_column(0), 0);
}

TEST(ConsoleScreen, CgaWaitsForTheRetraceOthersDoNot) {
    sim::Machine& m = prepare({.adapter = Adapter::cga, .row = 2});
    run_lines({"SNOW"});
    EXPECT_GT(m.retrace_reads, 0u);
    prepare({.row = 2});
    run_lines({"SNOW"});
    EXPECT_EQ(sim::machine().retrace_reads, 0u);
}

TEST(ConsoleScreen, GraphicsModeDrawsThroughTheBios) {
    sim::Machine& m = prepare({.mode = 0x12, .rows = 30, .row = 3});
    run_lines({"AB"});
    ASSERT_EQ(m.count(Call::write_character), 2u);
    std::string drawn;
    for (const sim::CallRecord& call : m.log)
        if (call.call == Call::write_character) {
            drawn += static_cast<char>(call.args[1]);
            EXPECT_EQ(call.args[2], 0x07u);
            EXPECT_EQ(call.args[3], 1u);
        }
    EXPECT_EQ(drawn, "AB");
    EXPECT_EQ(m.cell(3, 0), 0x0741);
    EXPECT_EQ(m.cell(3, 1), 0x0742);
    EXPECT_EQ(m.cursor_row(0), 4);
    EXPECT_EQ(m.count(Call::set_mode), 0u);
}

// 80 by 30 is no geometry the writer supports: the first operation sets mode 3 again, which
// clears the screen to 25 rows; a cursor below them comes to the window's last row.
TEST(ConsoleScreen, UnsupportedGeometrySetsTheModeAgain) {
    sim::Machine& m = prepare({.rows = 30, .row = 28});
    run_lines({"X"});
    EXPECT_EQ(m.count(Call::set_mode), 1u);
    EXPECT_EQ(m.rows(), 25);
    EXPECT_EQ(m.row_text(22), "X");
    EXPECT_EQ(m.row_text(23), "");
    EXPECT_EQ(m.cursor_row(0), 23);
    // Still higher up: the position found is kept.
    prepare({.rows = 30, .row = 10});
    run_lines({"X"});
    EXPECT_EQ(sim::machine().row_text(10), "X");
    EXPECT_EQ(sim::machine().cursor_row(0), 11);
}

// --- around a child ------------------------------------------------------------------------------

TEST(ConsoleChild, CursorShownBeforeAndTakenBackAfter) {
    sim::Machine& m = prepare({.row = 24});
    uint16_t shape_for_child = 0;
    uint8_t row_for_child = 0;
    sim::RunResult result = sim::run_in_tool([&] {
        console_before_child();
        shape_for_child = m.cursor_shape();
        row_for_child = m.cursor_row(0);
        // The child writes on the last row and leaves the cursor there.
        m.put_text(24, 0, "CHILD", 0x07);
        m.set_cursor(0, 24, 5);
        console_after_child();
        print_line_text("BACK");
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(shape_for_child, 0x0707);
    EXPECT_EQ(row_for_child, 23) << "the first-use scroll made room on the window's last row";
    EXPECT_EQ(m.row_text(24), "CHILD" + repeat(75, kFillChar)) << "the last row is not scrolled";
    EXPECT_EQ(m.row_text(22), "BACK");
    EXPECT_EQ(m.cursor_row(0), 23);
    EXPECT_EQ(m.cursor_column(0), 0);
}

TEST(ConsoleChild, MonochromeNormalShapeAndPositionInsideTheWindow) {
    sim::Machine& m = prepare({.mode = 7, .adapter = Adapter::mda, .row = 5});
    uint16_t shape_for_child = 0;
    uint16_t shape_after = 0;
    sim::RunResult result = sim::run_in_tool([&] {
        console_before_child();
        shape_for_child = m.cursor_shape();
        m.set_cursor(0, 9, 3);
        console_after_child();
        print_line_text("X");
        shape_after = m.cursor_shape();  // hidden while the tool writes
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(shape_for_child, 0x0C0C);
    EXPECT_EQ(shape_after, 0x2707);
    EXPECT_EQ(m.count(Call::scroll_up), 0u);
    // Column 4 of row 10 is begun: "X" fits there.
    EXPECT_EQ(m.cell(9, 3), 0x0758);
    EXPECT_EQ(m.cursor_row(0), 10);
}

TEST(ConsoleChild, RedirectedOutputLeavesTheScreenAlone) {
    sim::Machine& m = prepare({.row = 24});
    m.stdout_to_file();
    sim::RunResult result = sim::run_in_tool([&] {
        console_before_child();
        console_after_child();
    });
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    EXPECT_EQ(m.count(Call::set_cursor_shape), 0u);
    EXPECT_EQ(m.count(Call::set_cursor_position), 0u);
    EXPECT_EQ(m.count(Call::scroll_up), 0u);
}

// --- the redirected route ------------------------------------------------------------------------

struct RedirectedCase {
    const char* name;
    std::vector<std::string> lines;
    std::string out;
};

TEST(ConsoleRedirected, BytesOneWriteEach) {
    const std::vector<RedirectedCase> cases = {
        {"an empty string is a line end", {""}, "\r\n"},
        {"lines each ended by CR LF", {"ONE", "TWO"}, "ONE\r\nTWO\r\n"},
        {"CR and LF in a string become CR LF, a tab stays", {"A\rB\nC\tD"}, "A\r\nB\r\nC\tD\r\n"},
        {"CR LF in a string stays one line end", {"A\r\nB"}, "A\r\nB\r\n"},
        {"nothing wraps", {repeat(200, 'W')}, repeat(200, 'W') + "\r\n"},
        {"other bytes pass unchanged", {"\x07\x1B\xFF"}, "\x07\x1B\xFF\r\n"},
    };
    for (const RedirectedCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine& m = prepare({.row = 24});
        m.stdout_to_file();
        std::vector<uint16_t> before = m.screen_cells();
        run_lines(c.lines);
        EXPECT_EQ(m.stdout_bytes, c.out);
        // What a device on standard output sees: every byte arrives in a write of its own, so
        // output that a full disk cuts short stops at the exact byte (FullDiskLosesTheOutputQuietly).
        EXPECT_EQ(m.count(Call::write), c.out.size()) << "one DOS write per byte";
        for (const sim::CallRecord& call : m.log)
            if (call.call == Call::write) EXPECT_EQ(call.args[0], 1u);
        EXPECT_EQ(m.screen_cells(), before) << "the screen is not touched";
        EXPECT_EQ(m.count(Call::set_cursor_shape), 0u);
    }
}

TEST(ConsoleRedirected, FullDiskLosesTheOutputQuietly) {
    sim::Machine& m = prepare({});
    m.stdout_to_file();
    m.faults.push_back({.call = Call::write, .at = 3, .persistent = true, .kind = sim::FaultKind::short_write});
    run_lines({"ABCDEF"});
    EXPECT_EQ(m.stdout_bytes, "AB");
}

TEST(ConsoleRedirected, NulShowsNothing) {
    sim::Machine& m = prepare({});
    m.stdout_to_nul();
    std::vector<uint16_t> before = m.screen_cells();
    run_lines({"TEXT"});
    EXPECT_EQ(m.screen_cells(), before);
}

}  // namespace
