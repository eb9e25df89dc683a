// The Windows program under Wine beyond the shared tables: the usage screen on a real console
// (a tmux pane of 80x25, read back with capture-pane), and a section whose interpreter is cmd
// itself, run end to end through Windows' own command interpreter. The Windows program's own
// rules are in windows_rules_tests.cpp.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/harness/every_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

// What a run on the console left: the pane's rows (blanks at the right cut), the cursor as
// "column row shown", the exit code (-1: the run did not end).
struct PaneRun {
    std::vector<std::string> rows;
    std::string cursor;
    int exit_code = -1;
};

constexpr const char* kKeyWaitLine = "Hit any key to return to system";

// Runs the tool (or `program`, when given) in a tmux pane of 80x25 with the given arguments,
// typing `keys` one at a time at its key wait; `after`, when given, is a shell command run
// in the pane once it has ended. The pane is cleared first: Wine's console draws its buffer from
// the terminal's home position, and a terminal whose cursor is elsewhere gets rows drawn at the
// wrong place.
PaneRun run_in_pane(const WineOptions& options, const std::string& arguments, const std::string& keys,
                    const std::string& program = "", const std::string& after = "") {
    const std::string session = "vordaxil-wine-" + std::to_string(getpid());
    // A tmux server of the run's own: tests run at once, and a server shared with them would end
    // under one of them when another kills its last session.
    const std::string tmux = "tmux -L " + session + " ";
    const std::string rc = "/tmp/" + session + ".rc";
    const std::string env = "WINEPREFIX='" + options.prefix + "' WINEDEBUG=-all ";
    const std::string inner = "clear; cd /tmp && " + env + "wine '" + (program.empty() ? options.exe : program) + "' " +
                              arguments + "; echo \\$? > " + rc + (after.empty() ? "" : "; " + after) + "; " + tmux +
                              "wait-for -S " + session + "; sleep 60";
    std::system((tmux + "new-session -d -s " + session + " -x 80 -y 25 \"" + inner + "\"").c_str());
    // A key is typed a second after the key wait's line is on the screen: the wait empties the
    // keyboard buffer before it reads, so a key typed earlier (Wine starting slowly on a loaded
    // machine) would be thrown away. It is typed again only when the run has not ended eight
    // seconds later; once the run has ended, the shell would echo it into the pane.
    auto type = [&](char key) {
        std::system((tmux + "send-keys -t " + session + " -l '" + std::string(1, key) + "'").c_str());
    };
    for (char key : keys) {
        for (int tenth = 0; tenth < 300; ++tenth) {
            if (run(tmux + "capture-pane -p -t " + session).find(kKeyWaitLine) != std::string::npos) break;
            std::system("sleep 0.1");
        }
        std::system("sleep 1");
        type(key);
        for (int tenth = 0; tenth < 80 && !fs::exists(rc); ++tenth) std::system("sleep 0.1");
        if (!fs::exists(rc)) type(key);  // eight seconds with no end: the key was lost
    }
    PaneRun result;
    if (std::system(("timeout 30 " + tmux + "wait-for " + session).c_str()) == 0) {
        std::ifstream in(rc);
        in >> result.exit_code;
    }
    std::string screen = run(tmux + "capture-pane -p -t " + session);
    result.cursor = run(tmux + "display -p -t " + session + " '#{cursor_x} #{cursor_y} #{cursor_flag}'");
    std::system((tmux + "kill-server 2>/dev/null").c_str());
    fs::remove(rc);
    size_t at = 0;
    while (at < screen.size()) {
        size_t end = screen.find('\n', at);
        if (end == std::string::npos) end = screen.size();
        std::string text = screen.substr(at, end - at);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        result.rows.push_back(text);
        at = end + 1;
    }
    result.rows.resize(25);
    return result;
}

class WineConsole : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!wine_available(&why, options)) GTEST_SKIP() << why;
        if (!have("tmux")) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(ensure_wine_prefix(options, &why)) << why;
    }
    WineOptions options = default_wine_options();
};

// The usage screen as the DOS program shows it on a cleared screen: the seven lines from the
// top, the cursor visible again on the row after them.
TEST_F(WineConsole, UsageScreenInAnEightyByTwentyFivePane) {
    PaneRun pane = run_in_pane(options, "", "");
    ASSERT_EQ(pane.exit_code, 0) << "the run did not end, or ended badly";
    std::string lines;
    for (int row = 0; row < 7; ++row) lines += pane.rows[row] + "\r\n";
    EXPECT_EQ(lines, usage_screen_bytes());
    EXPECT_EQ(pane.cursor, "0 7 1\n") << "cursor column, row, shown";
}

// A fatal report on the console waits for one key, and that key ends the run.
TEST_F(WineConsole, ReportWaitsForOneKey) {
    PaneRun pane = run_in_pane(options, "'NOSUCH[X]'", "k");
    ASSERT_EQ(pane.exit_code, 53) << "the run did not end with its error number after one key";
    EXPECT_EQ(pane.rows[0], "");
    const std::string report = "File not found in module VORDAXIL at address ";
    EXPECT_EQ(pane.rows[1].substr(0, report.size()), report);
    EXPECT_EQ(pane.rows[1].size(), report.size() + 9) << "the step address, ????:????";
    EXPECT_EQ(pane.rows[2], "");
    EXPECT_EQ(pane.rows[3], kKeyWaitLine);
    EXPECT_EQ(pane.cursor, "0 4 1\n");
}

// A failed launch on the console (COMSPEC names no program; RUNCASE gives the tool that
// environment): the report, and the key wait's line when standard input is the console too,
// stay, and what the shell prints after the run comes below them.
TEST_F(WineConsole, ReportOfAFailedLaunchStaysAboveWhatFollows) {
    char folder[] = "/tmp/VDXXXXXX";  // an 8.3 name in the pane's current folder, /tmp
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::ofstream(std::string(folder) + "/B.BAT", std::ios::binary) << crlf_lines({"[RUN]", "I=P", "O=Q", "s"});
    std::string tail = " " + std::string(folder + 5) + "\\B[RUN]";
    std::string in;
    in += static_cast<char>(tail.size() & 0xFF);
    in += static_cast<char>(tail.size() >> 8);
    in += tail;
    in += std::string("COMSPEC=C:\\NONE.COM") + '\0';
    const std::string case_file = std::string(folder) + "/CASE.IN";
    std::ofstream(case_file, std::ios::binary) << in;

    const std::string arguments = "'" + windows_path(case_file) + "' '" + windows_path(options.exe) + "'";
    const std::string report = "Illegal function call in module VORDAXIL at address ";
    for (bool key_wait : {true, false}) {
        SCOPED_TRACE(key_wait ? "standard input the console: the key wait" : "standard input /dev/null");
        PaneRun pane = run_in_pane(options, arguments + (key_wait ? "" : " < /dev/null"), key_wait ? "k" : "",
                                   options.runcase, std::string("echo ") + kLineAfter);
        ASSERT_EQ(pane.exit_code, 5) << "the run did not end with Illegal function call";
        EXPECT_EQ(pane.rows[0], "");
        EXPECT_EQ(pane.rows[1].substr(0, report.size()), report);
        EXPECT_EQ(pane.rows[1].size(), report.size() + 9) << "the step address, ????:????";
        int next = 2;
        if (key_wait) {
            EXPECT_EQ(pane.rows[2], "");
            EXPECT_EQ(pane.rows[3], kKeyWaitLine);
            next = 4;
        }
        EXPECT_EQ(pane.rows[next], kLineAfter);
        EXPECT_EQ(pane.cursor, std::to_string(0) + " " + std::to_string(next + 1) + " 1\n");
    }
    fs::remove_all(folder);
}

Row interpreter_row(const std::string& name, const std::string& options, const std::string& script, Expect expect) {
    Case run;
    run.name = name;
    run.machines = on_wine;
    run.tail = " B[RUN]";
    run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=cmd", "O=" + options}) + script}};
    return {run, expect};
}

// The user's temporary folder with a blank in its name: the script file is named in quotes.
Row temporary_folder_with_blank(Row row) {
    row.run.env = {"TMP=C:\\My Temp", "TEMP=C:\\My Temp"};
    row.run.dirs = {"My Temp"};
    return row;
}

// COMSPEC is Wine's own cmd.exe here: the script file is typed by a second cmd, byte for byte,
// and cmd's exit code is the tool's. Nothing is written to C:\.
TEST(WineInterpreter, CmdAsTheSectionsInterpreter) {
    const std::string script = crlf_lines({"echo off", "  two blanks", "last line"});
    check_rows_on(
        kWine, std::vector<Row>{
                   interpreter_row("cmd /C type shows the script", "/C type", script,
                                   {.exit_code = 0, .out = script, .files = {{"VORDAX.OUT", std::nullopt}}}),
                   temporary_folder_with_blank(interpreter_row("cmd types a script file whose name is quoted",
                                                               "/C type", script, {.exit_code = 0, .out = script})),
                   interpreter_row("cmd's exit code is the tool's", "/C exit 7", script, {.exit_code = 7, .out = ""}),
               });
}

}  // namespace
}  // namespace cases
