// A report on the console stays on the screen: after the end the cursor is on the line below the
// report (below the key wait's line when there is one), so what the batch file prints next comes
// below it. Each row prints a line through DOS once the tool has ended, as the next ECHO would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

const std::string kReport = "Illegal function call in module VORDAXIL at address ????:????";
const std::string kHitAnyKey = "Hit any key to return to system";
const std::string kArenaReport = "DOS memory-arena error";

// A section whose launch fails: COMSPEC names no file.
Case failed_launch(std::string name, bool key_wait) {
    Case run;
    run.name = std::move(name);
    run.machines = on_both;
    run.tail = " B[RUN]";
    run.env = {"COMSPEC=C:\\NONE.COM"};
    run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=P", "O=Q", "s"})}};
    run.stdout_redirected = false;
    run.stdin_redirected = !key_wait;
    if (key_wait) run.keys = "k";
    run.line_after = true;
    return run;
}

std::vector<std::string> text_rows(int count) {
    std::vector<std::string> rows;
    for (int r = 0; r < count; ++r) rows.push_back("row " + std::to_string(r) + " " + std::string(30, char('a' + r)));
    return rows;
}

std::vector<Row> failed_launch_rows() {
    std::vector<Row> rows;
    rows.push_back({failed_launch("failed launch, no key wait", false),
                    {.exit_code = 5,
                     .screen_rows = {{0, ""}, {1, kReport}, {2, kLineAfter}, {3, ""}},
                     .cursor = std::pair{3, 0}}});
    rows.push_back({failed_launch("failed launch, key wait", true),
                    {.exit_code = 5,
                     .screen_rows = {{0, ""}, {1, kReport}, {2, ""}, {3, kHitAnyKey}, {4, kLineAfter}, {5, ""}},
                     .cursor = std::pair{5, 0},
                     .keys_left = 0}});
    // Text above, the cursor on row 5: the report comes on row 6, the line after on row 7.
    Case higher = failed_launch("failed launch, text above the cursor", false);
    higher.screen_text = text_rows(5);
    higher.cursor_row = 5;
    rows.push_back({higher,
                    {.exit_code = 5,
                     .screen_rows = {{4, higher.screen_text[4]}, {5, ""}, {6, kReport}, {7, kLineAfter}, {8, ""}},
                     .cursor = std::pair{8, 0}}});
    // The cursor on the last row: the text window moves up once before the child, the report's
    // line ends, the key wait's and the line after's scroll the whole screen; the cursor ends
    // on the last row.
    Case bottom = failed_launch("failed launch, cursor on the last row, key wait", true);
    bottom.screen_text = text_rows(24);
    bottom.cursor_row = 24;
    rows.push_back({bottom,
                    {.exit_code = 5,
                     .screen_rows = {{18, bottom.screen_text[23]},
                                     {19, ""},
                                     {20, kReport},
                                     {21, ""},
                                     {22, kHitAnyKey},
                                     {23, kLineAfter},
                                     {24, ""}},
                     .cursor = std::pair{24, 0}}});
    return rows;
}

class ReportOnScreenTable : public OnEveryMachine {};
TEST_P(ReportOnScreenTable, FailedLaunch) { check_rows_on(GetParam(), failed_launch_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(ReportOnScreenTable);

// Faults only the simulated machine can inject: a memory failure around the child (a start-up
// error, with its short report) after it and before it. The short report comes with no key wait;
// the cursor is shown again.
struct FaultRow {
    Case run;
    sim::Fault fault;
    size_t children;
};

sim::Fault resize_fails(uint32_t at, uint16_t error) {
    sim::Fault fault;
    fault.call = sim::Call::resize_block;
    fault.at = at;
    fault.dos_error = error;
    return fault;
}

TEST(ReportOnScreen, FaultsAroundTheChildOnSim) {
    Case launched = failed_launch("", true);
    launched.env = {"COMSPEC=C:\\CHILD.COM"};
    Case quiet = launched;
    quiet.stdin_redirected = true;
    quiet.keys = "";
    std::vector<FaultRow> rows;
    // Resizes: the block cut to the data segment, FFFFh refused, the largest size, the shrink
    // before the child (the fourth); the block is not grown after the child.
    for (const Case& run : {quiet, launched}) {
        FaultRow row{run, resize_fails(4, 7), 0};
        row.run.name =
            run.stdin_redirected ? "arena damaged before the child" : "arena damaged before the child, console input";
        rows.push_back(row);
    }

    // Every row: the short report on row 1, the line after the run below it, the cursor under that.
    const std::vector<std::pair<int, std::string>> screen_rows = {{1, kArenaReport}, {2, kLineAfter}, {3, ""}};
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.run.name);
        Outcome outcome = run_on_sim(row.run, [&](sim::Machine& m) { m.faults.push_back(row.fault); });
        EXPECT_EQ(sim::machine().console_bytes, "\r\n" + kArenaReport + "\r\n");
        check_outcome({row.run, {.exit_code = 255, .screen_rows = screen_rows, .cursor = std::pair{3, 0}}}, outcome,
                      "sim");
        EXPECT_EQ(outcome.cursor_shape, 0x0607) << "the cursor shown again";
        EXPECT_EQ(sim::machine().children.size(), row.children) << "children started";
    }
}

}  // namespace
}  // namespace cases
