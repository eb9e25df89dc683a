// The script's arguments through the Windows program as a batch file writes them, and %NAME% in
// the interpreter command read from the whole environment block.
//
// A JOB.CMD that Wine's cmd runs (RUNCASE starts cmd.exe in place of the tool) calls VORDAXIL on
// its own section with arguments and echoes the exit code. COMSPEC is Wine's cmd; the section's
// interpreter is the stand-in (C:\Tools\SHOWARGS.EXE), which records the command line it got
// after its name; a cmd section shows what a cmd script reads as %1, %2 and %*.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

// One run. In `command`, "#" stands for the unique part of the script file's name.
struct ArgumentRow {
    Case run;
    std::string out;
    std::optional<std::string> command;  // what the stand-in received; none: it did not run
};

void check_argument_row(const ArgumentRow& row, const Outcome& outcome) {
    SCOPED_TRACE(row.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    static const std::regex address("[0-9A-F]{4}:[0-9A-F]{4}");
    EXPECT_EQ(std::regex_replace(outcome.out, address, "????:????"), row.out);
    static const std::regex script_file("(.*\\\\)?VDX[0-9A-F]{10}\\.[A-Z0-9]+");
    for (const auto& [path, bytes] : outcome.files)
        EXPECT_FALSE(std::regex_match(path, script_file)) << "script file left behind: " << path;
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!row.command) {
        EXPECT_TRUE(records.empty()) << "the stand-in was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one run of the stand-in";
    const std::optional<std::string> received = command_text_of(records[0]);
    ASSERT_TRUE(received) << "a tail without its count byte and CR";
    static const std::regex unique("VDX[0-9A-F]{10}");
    EXPECT_EQ(std::regex_replace(*received, unique, "VDX#"), *row.command);
}

// Runs the rows with cmd.exe as the program RUNCASE starts, VORDAXIL.EXE and the stand-in in
// C:\Tools, which PATH names.
void check_through_cmd(const std::vector<ArgumentRow>& rows) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    const std::string tool = read_bytes(options.exe).value_or("");
    const std::string child = read_bytes(options.child).value_or("");
    options.exe = options.prefix + "/drive_c/windows/system32/cmd.exe";
    std::vector<Case> table;
    for (ArgumentRow row : rows) {
        row.run.files.push_back({"Tools\\VORDAXIL.EXE", tool});
        row.run.files.push_back({"Tools\\SHOWARGS.EXE", child});
        row.run.env.push_back("PATH=C:\\Tools;C:\\windows\\system32");
        table.push_back(row.run);
    }
    std::vector<Outcome> outcomes = run_on_wine(table, options);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) check_argument_row(rows[k], outcomes[k]);
}

// C:\JOB.CMD: "VORDAXIL <call>", then the exit code, then the section [S].
ArgumentRow job(const std::string& name, const std::string& call, const std::vector<std::string>& section) {
    ArgumentRow row;
    row.run = {.name = name, .machines = on_wine, .tail = " /C C:\\JOB.CMD"};
    std::vector<std::string> lines = {"@echo off", "VORDAXIL " + call, "echo exit=%ERRORLEVEL%", "goto :eof", "[S]"};
    lines.insert(lines.end(), section.begin(), section.end());
    row.run.files = {{"JOB.CMD", crlf_lines(lines)}};
    return row;
}

const std::vector<std::string> kStandIn = {"INTERPRETER=SHOWARGS", "OPTIONS=/E0", "script line"};

// What the user typed after the tag reaches the interpreter as typed: quotes, blanks and
// backslashes kept, so each argument stays one. cmd reads the command text once more: a caret
// or "&" inside quotes is plain text, a caret outside them escapes the next character.
TEST(WindowsArguments, AsTyped) {
    struct Typed {
        const char* name;
        std::string call;      // after VORDAXIL
        std::string received;  // after the script file's name
    };
    const std::vector<Typed> typed = {
        {"quoted arguments with blanks", "\"%~f0\"[S] \"two words\" x", "\"two words\" x"},
        {"runs of blanks", "\"%~f0\"[S]   a   b  \"c   d\"", "a   b  \"c   d\""},
        {"a caret in quotes and one outside", "\"%~f0\"[S] \"a^b\" c^^d", "\"a^b\" cd"},
        {"an & inside quotes", "\"%~f0\"[S] \"a & b\" c", "\"a & b\" c"},
        {"a quoted folder ending in a backslash", "\"%~f0\"[S] \"C:\\My Dir\\\\\" y", "\"C:\\My Dir\\\\\" y"},
        {"an empty argument", "\"%~f0\"[S] \"\" x", "\"\" x"},
        {"the tag quoted with the name", "\"%~f0[S]\" x \"y z\"", "x \"y z\""},
        {"a tab before the arguments", "\"%~f0\"[S]\t\"p q\"", "\"p q\""},
    };
    std::vector<ArgumentRow> rows;
    for (const Typed& t : typed) {
        ArgumentRow row = job(t.name, t.call, kStandIn);
        row.out = "exit=0\r\n";
        row.command = "/E0 C:\\TEMP\\VDX#.OUT " + t.received;
        rows.push_back(row);
    }
    // The blank after the "]" inside the quotes: no argument of its own begins there, and the
    // script gets the text as Windows splits it.
    ArgumentRow inside = job("name, tag and arguments in one pair of quotes", "\"%~f0[S] a  b\"", kStandIn);
    inside.out = "exit=0\r\n";
    inside.command = "/E0 C:\\TEMP\\VDX#.OUT a  b";
    rows.push_back(inside);
    // A cmd section: its %1 is the quoted argument, quotes kept, as a batch file's own %1 is.
    ArgumentRow section = job("a cmd section's %1, %2 and %*", "\"%~f0\"[S] \"two words\"  x",
                              {"INTERPRETER=cmd", "OPTIONS=/c", "@echo 1=%1 2=%2 all=%*"});
    section.out = "1=\"two words\" 2=x all=\"two words\"  x\r\nexit=0\r\n";
    rows.push_back(section);
    check_through_cmd(rows);
}

// cmd's 8,191 characters count the arguments as typed, quotes included: "SHOWARGS /E0 ", the
// script file's 25, a blank and the arguments. RUNCASE starts the tool itself here: a batch
// line of that length is beyond cmd's own limit.
TEST(WindowsArguments, CmdsLimitCountsTheArgumentsAsTyped) {
    std::vector<Case> table;
    std::vector<ArgumentRow> rows;
    for (size_t length : {size_t(8191), size_t(8192)}) {
        const size_t fixed = 8 + 1 + 3 + 1 + 25 + 1;
        const std::string arguments = "\"a b\" " + std::string(length - fixed - 6, 'x');
        ArgumentRow row;
        row.run = {
            .name = "a command text of " + std::to_string(length), .machines = on_wine, .tail = " B[S] " + arguments};
        row.run.files = {{"B.BAT", crlf_lines({"[S]", "I=SHOWARGS", "O=/E0", "s"})}};
        if (length == 8191) {
            row.command = "/E0 C:\\TEMP\\VDX#.OUT " + arguments;
        } else {
            row.out = "\r\nIllegal function call in module VORDAXIL at address ????:????\r\n";
        }
        rows.push_back(row);
    }
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    const std::string child = read_bytes(options.child).value_or("");
    for (ArgumentRow& row : rows) {
        row.run.files.push_back({"Tools\\SHOWARGS.EXE", child});
        row.run.env.push_back("PATH=C:\\Tools;C:\\windows\\system32");
        table.push_back(row.run);
    }
    std::vector<Outcome> outcomes = run_on_wine(table, options);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        check_argument_row(rows[k], outcomes[k]);
        EXPECT_EQ(outcomes[k].exit_code, rows[k].command ? 0 : 5) << rows[k].run.name;
    }
}

// %NAME% in the interpreter command is looked for in the whole environment block: a variable
// behind 40 KB of other strings names the interpreter, and so its script file's extension.
TEST(WindowsArguments, AVariableBeyondFortyKilobytesOfEnvironment) {
    const std::string filler = "VDXA_FILL=" + std::string(41000, 'f');
    ArgumentRow found =
        job("%VDXB_SHELL% behind 40 KB", "\"%~f0\"[S] x", {"INTERPRETER=%VDXB_SHELL%", "OPTIONS=-File", "script line"});
    found.run.env = {filler, "VDXB_SHELL=C:\\Tools\\POWERSHELL.EXE"};
    found.run.files.push_back({"Tools\\POWERSHELL.EXE", read_bytes(default_wine_options().child).value_or("")});
    found.out = "exit=0\r\n";
    found.command = "-File C:\\TEMP\\VDX#.PS1 x";
    // A value of 90 KB of UTF-8 is more than the tool's string space takes: refused before
    // anything runs.
    std::string cjk;
    for (int k = 0; k < 30000; ++k) cjk += "\xE6\x97\xA5";
    ArgumentRow longest = job("a value of 90 KB", "\"%~f0\"[S] x", {"INTERPRETER=%VDXB_LONG%", "OPTIONS=-File", "s"});
    longest.run.env = {filler, "VDXB_LONG=" + cjk};
    longest.out = "\r\nOut of string space in module VORDAXIL at address ????:????\r\nexit=14\r\n";
    check_through_cmd({found, longest});
}

}  // namespace
}  // namespace cases
