// The script's arguments: "VORDAXIL B[NAME] ARGS", where no line of B.BAT is "[NAME] ARGS" as a
// whole, runs section [NAME] with ARGS after the script file's name in the command text. One
// table on every machine: the helper interpreter stands as COMSPEC and records the command tail
// it received. In `command`, "@" stands for the script file's name (C:\VORDAX.OUT on DOS, the
// run's own file in C:\TEMP on Windows).
#include <gtest/gtest.h>

#include <regex>

#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

const std::string kChild = "COMSPEC=C:\\CHILD.COM";
const std::string kOld = "old script line\r\n";
const std::string kScript = "s\r\n";

struct ArgumentRow {
    Case run;
    int exit_code = 0;
    std::string out;
    std::optional<std::string> command;  // none: nothing launched
    bool through_cmd = false;            // Windows' own cmd.exe as COMSPEC: only its output counts
};

ArgumentRow job(std::string name, std::vector<std::string> batch, std::string tail, std::optional<std::string> command,
                int exit_code = 0, Machines machines = on_all) {
    ArgumentRow row;
    row.run.name = std::move(name);
    row.run.machines = machines;
    row.run.tail = std::move(tail);
    row.run.env = {kChild};
    row.run.files = {{"B.BAT", crlf_lines(batch)}, {"VORDAX.OUT", kOld}};
    row.command = std::move(command);
    row.exit_code = exit_code;
    return row;
}

std::vector<std::string> section(const std::string& tag, const std::string& options) {
    return {tag, "I=CHILD", "O=" + options, "s", "[ENDSCRIPT]"};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ArgumentRow> rows() {
    const auto deploy = section("[DEPLOY]", "/E3");
    const auto wrong = section("[DEPLOY]", "/E9");
    // clang-format off
    std::vector<ArgumentRow> rows = {
        job("one argument", deploy, " B[DEPLOY] STAGING", "CHILD /E3 @ STAGING", 3),
        job("several arguments", deploy, " B[DEPLOY]  STAGING FAST NOW", "CHILD /E3 @ STAGING FAST NOW", 3),
        job("a tab between tag and arguments", deploy, " B[DEPLOY]\tSTAGING", "CHILD /E3 @ STAGING", 3),
        job("no options: the arguments after the script file still", section("[DEPLOY]", "NONE"), " B[DEPLOY] X",
            "CHILD  @ X"),
        job("a tag line that is the whole text wins, with no arguments",
            joined(wrong, section("[DEPLOY] STAGING", "/E4")), " B[DEPLOY] STAGING", "CHILD /E4 @", 4),
        job("the whole text wins when it comes last too", joined(section("[DEPLOY] STAGING", "/E4"), wrong),
            " B[DEPLOY] STAGING", "CHILD /E4 @", 4),
        job("[NAME] and [NAME] X in the file, X not asked: [NAME] gets the arguments",
            joined(section("[DEPLOY] X", "/E9"), deploy), " B[DEPLOY] STAGING", "CHILD /E3 @ STAGING", 3),
        job("[NAME] before [NAME] X, X not asked", joined(deploy, section("[DEPLOY] X", "/E9")),
            " B[DEPLOY] STAGING", "CHILD /E3 @ STAGING", 3),
        job("a ] inside the tag: split at the first ] that a blank follows",
            joined(section("[A]", "/E9"), section("[A]B]", "/E3")), " B[A]B] C", "CHILD /E3 @ C", 3),
        job("no blank after ]: quiet end", deploy, " B[DEPLOY]STAGING", std::nullopt, 1),
        job("no ] at all: quiet end", deploy, " B[DEPLOY STAGING", std::nullopt, 1),
        job("no section for the tag before the arguments either: quiet end", deploy, " B[OTHER] STAGING",
            std::nullopt, 1),
        // The whole text's tag line is found: its missing header ends the run, no second look.
        job("the whole text's section without its header: quiet end, no second look",
            joined({"[DEPLOY] STAGING", "NO HEADER"}, deploy), " B[DEPLOY] STAGING", std::nullopt, 1),
        job("the section found on the second look without its header: quiet end",
            {"[DEPLOY]", "I=CHILD", "OPTIONS"}, " B[DEPLOY] STAGING", std::nullopt, 1),
    };
    // clang-format on
    // Only a tab after the "]": the tag is "[DEPLOY]\t" (the command line keeps a tab), which no
    // line is. Windows splits its command line at the tab, and the tag is "[DEPLOY]" there.
    rows.push_back(job("a tab alone after ]: quiet end", deploy, " B[DEPLOY]\t", std::nullopt, 1, on_both));
    // The command tail's inner blanks as typed.
    rows.push_back(job("inner blanks of the arguments as typed", deploy, " B[DEPLOY] A   B", "CHILD /E3 @ A   B", 3));
    // Case: DOS upper-cases the whole command tail, Windows hands the arguments on as written.
    rows.push_back(
        job("arguments upper-cased on DOS", deploy, " b[deploy] Staging", "CHILD /E3 @ STAGING", 3, on_both));
    rows.push_back(
        job("arguments as written on Windows", deploy, " b[deploy] Staging", "CHILD /E3 @ Staging", 3, on_wine));

    // DOS's command text: 124 characters launched, 125 refused before anything is given back or
    // launched (the script file is written by then). "CHILD /E3 C:\VORDAX.OUT " is 24.
    for (size_t length : {size_t(124), size_t(125)}) {
        std::string arguments(length - 24, 'A');
        ArgumentRow row = job("arguments to a command text of " + std::to_string(length), deploy,
                              " B[DEPLOY] " + arguments, "CHILD /E3 @ " + arguments, 3, on_both);
        if (length == 125) {
            row.exit_code = 5;
            row.out = report_bytes("Illegal function call");
            row.command.reset();
        }
        rows.push_back(row);
    }

    // Through Windows' own cmd.exe: a batch section reads its arguments as %1, %2 ...; cmd's
    // limit of 8,191 characters counts them (the interpreter, "/c", the script file's 25, a blank
    // and the arguments). DOS's COMMAND.COM runs only a .BAT as a batch script, never
    // C:\VORDAX.OUT.
    ArgumentRow echo =
        job("a batch section echoes %1 and %2", {"[S]", "I=cmd", "O=/c", "@echo off", "echo first=%1 second=%2 all=%*"},
            " B[S] staging fast", std::nullopt, 0, on_wine);
    echo.run.env = {};
    echo.through_cmd = true;
    echo.out = "first=staging second=fast all=staging fast\r\n";
    rows.push_back(echo);
    for (size_t length : {size_t(8191), size_t(8192)}) {
        const size_t fixed = 3 + 1 + 2 + 1 + 25 + 1;  // "cmd /c @ "
        ArgumentRow row = job("arguments to cmd's " + std::to_string(length) + " characters",
                              {"[S]", "I=cmd", "O=/c", "@echo off", "echo ran"},
                              " B[S] " + std::string(length - fixed, 'x'), std::nullopt, 0, on_wine);
        row.run.env = {};
        row.through_cmd = true;
        row.out = "ran\r\n";
        if (length == 8192) {
            row.exit_code = 5;
            row.out = report_bytes("Illegal function call");
        }
        rows.push_back(row);
    }
    return rows;
}

// The text as a pattern: "@" Windows' script file of the run, "????:????" any step address.
std::regex windows_pattern(const std::string& text) {
    const std::string address = "????:????";
    std::string pattern;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (text.compare(at, address.size(), address) == 0) {
            pattern += "[0-9A-F]{4}:[0-9A-F]{4}";
            at += address.size() - 1;
        } else if (c == '@') {
            pattern += "C:\\\\TEMP\\\\VDX[0-9A-F]{10}\\.OUT";
        } else {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
    }
    return std::regex(pattern);
}

void check_argument_row(const ArgumentRow& row, const Outcome& outcome, const std::string& machine) {
    const bool windows = machine == kWine.name;
    if (!windows) {
        // DOS: the fixed script file, its old bytes kept where nothing was extracted.
        Expect expect;
        expect.exit_code = row.exit_code;
        expect.out = row.out;
        const bool extracted = row.command || row.exit_code == 5;
        expect.files = {{"VORDAX.OUT", extracted ? kScript : kOld}};
        expect.child_tails = std::vector<std::string>{};
        if (row.command) {
            std::string command = *row.command;
            command.replace(command.find('@'), 1, "C:\\VORDAX.OUT");
            std::string tail = child_tail_for(command);
            // Count 127 (the 124 row): DOS copies 128 bytes of tail into the child's PSP, so its
            // CR is cut off.
            if (static_cast<uint8_t>(tail[0]) == 127) tail.pop_back();
            expect.child_tails->push_back(tail);
        }
        check_outcome({row.run, expect}, outcome, machine);
        return;
    }
    SCOPED_TRACE(machine + ": " + row.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, row.exit_code);
    EXPECT_TRUE(std::regex_match(outcome.out, windows_pattern(row.out)))
        << "standard output\n  expected: " << row.out << "\n  actual:   " << outcome.out;
    if (row.through_cmd) return;
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!row.command) {
        EXPECT_TRUE(records.empty()) << "a child was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one child";
    const std::optional<std::string> received = command_text_of(records[0]);
    ASSERT_TRUE(received) << "a tail without its count byte and CR";
    const std::string& text = *received;
    EXPECT_TRUE(std::regex_match(text, windows_pattern("/C " + *row.command)))
        << "the command text\n  expected: /C " << *row.command << "\n  actual:   " << text;
}

class ScriptArguments : public OnEveryMachine {};
TEST_P(ScriptArguments, Rows) { check_rows_on(GetParam(), rows(), check_argument_row); }
INSTANTIATE_ON_EVERY_MACHINE(ScriptArguments);

}  // namespace
}  // namespace cases
