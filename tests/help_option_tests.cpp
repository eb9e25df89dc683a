// The help option shows the usage screen and the help below it, and ends with 0: "/?" on every
// machine; on Windows also "-?", "/H", "-H" and "--HELP" in any case, which on DOS are names.
// Anything more than the option is a name.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

const std::string kBadName = report_bytes("Bad file name");

std::vector<Row> help_rows() {
    std::vector<Row> rows;
    auto add = [&](const std::string& name, const std::string& tail, Machines machines, Expect expect) {
        Case run{.name = name, .machines = machines, .tail = tail};
        run.files = {{"MYBAT.BAT", crlf_lines({"/?", "INTERPRETER=REM", "OPTIONS=NONE", "x"})}};
        expect.files = {{"VORDAX.OUT", std::nullopt}};
        rows.push_back({run, expect});
    };
    const Expect help{.out = help_screen_bytes()};
    const Expect windows_help{.out = help_screen_bytes(true)};
    for (const auto& [name, tail] : std::vector<std::pair<std::string, std::string>>{
             {"/? alone", " /?"}, {"/? between blanks", "   /?   "}, {"/? without a blank before it", "/?"}}) {
        add(name, tail, on_both, help);
        add(name + " on Windows", tail, on_wine, windows_help);
    }
    // A "/?" with more is a name that breaks DOS's rules (64); Windows finds no such file (53).
    add("/? and more", " /? X", on_both, {.exit_code = 64, .out = kBadName});
    add("/? before a tag is a name", " /?[NAME]", on_both, {.exit_code = 64, .out = kBadName});
    add("/?? is a name", " /??", on_both, {.exit_code = 64, .out = kBadName});
    // Windows' spellings: the help there; on DOS a name without "[", so ".BAT", a bad file name.
    for (const char* spelling : {"-?", "/H", "/h", "-H", "-h", "--HELP", "--help", "--Help"}) {
        add(std::string(spelling) + " on Windows", std::string(" ") + spelling + " ", on_wine, windows_help);
        add(std::string(spelling) + " on DOS", std::string(" ") + spelling, on_both,
            {.exit_code = 64, .out = kBadName});
    }
    add("--HELP with more is a name on Windows too", " --help me", on_wine,
        {.exit_code = 53, .out = report_bytes("File not found")});
    // The empty command line keeps the seven lines alone.
    add("empty command line", "", on_all, {.out = usage_screen_bytes()});
    return rows;
}

class HelpOption : public OnEveryMachine {};
TEST_P(HelpOption, Rows) { check_rows_on(GetParam(), help_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(HelpOption);

// On the console the help goes through the usage screen's writer: started low on the screen,
// the text window moves up and the help's last line stays on screen above the cursor.
std::vector<Row> console_rows() {
    const std::vector<std::string>& lines = help_screen_lines();
    Case run{.name = "/? on the console, cursor low", .machines = on_both, .tail = " /?", .stdout_redirected = false};
    run.cursor_row = 20;
    run.screen_text = {"above"};
    Expect expect{.out = "", .cursor = std::make_pair(23, 0)};
    for (int k = 1; k <= 7; ++k) expect.screen_rows.push_back({23 - k, lines[lines.size() - k]});
    return {{run, expect}};
}

class HelpOnTheConsole : public OnEveryMachine {};
TEST_P(HelpOnTheConsole, Rows) { check_rows_on(GetParam(), console_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(HelpOnTheConsole);

// What the help prints fits a DOS screen: at most 24 lines, none over 79 columns (an 80th
// character would wrap the line on an 80-column screen). Measured on what the tool writes.
TEST(HelpScreen, FitsTheScreen) {
    for (bool windows : {false, true}) {
        const std::vector<std::string>& lines = help_screen_lines(windows);
        EXPECT_LE(lines.size(), 24u);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    }
    Outcome outcome = run_on_sim(Case{.name = "/?", .tail = " /?"});
    ASSERT_EQ(outcome.exit_code, 0);
    size_t lines = 0;
    for (size_t at = 0, end; (end = outcome.out.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
        EXPECT_LE(end - at, 79u) << outcome.out.substr(at, end - at);
    EXPECT_LE(lines, 24u);
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - 2), "\r\n");
}

}  // namespace
}  // namespace cases
