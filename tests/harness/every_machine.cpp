/*
 * Turns a table of expected results into test assertions and picks the machine that produces the
 * outcomes. run_cases_on returns one outcome per case, in the order given; check_outcome then
 * compares each with its row, testing just what the row asks for. Text with a step address in it
 * goes through matches, so that one expected string fits whatever address a machine prints. The
 * remaining functions build expected text: usage and help screens, a child's command tail, and
 * error reports carrying the address pattern that matches understands.
 */
#include "tests/harness/every_machine.h"

#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/sim_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {

namespace {

// Upper-case digits only: an address printed as 12ab:0010 does not match the pattern.
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Equality where "????:????" in the expected text matches any step address.
bool matches(const std::string& expected, const std::string& actual) {
    static const std::string kAddress = "????:????";
    size_t e = 0, a = 0;
    while (e < expected.size()) {
        if (expected.compare(e, kAddress.size(), kAddress) == 0) {
            // Checked before the nine characters are indexed, so a text cut off inside an address
            // fails instead of being read past its end.
            if (a + kAddress.size() > actual.size()) return false;
            for (size_t i = 0; i < kAddress.size(); ++i)
                if (i == 4 ? actual[a + i] != ':' : !is_hex(actual[a + i])) return false;
            e += kAddress.size();
            a += kAddress.size();
            continue;
        }
        if (a >= actual.size() || expected[e] != actual[a]) return false;
        ++e;
        ++a;
    }
    // Surplus output is a mismatch too: "AB" against "ABC" leaves the loop with a at 2 of 3.
    return a == actual.size();
}

std::string printable(const std::string& bytes) {
    std::string s;
    // Unsigned, so that bytes from 80h up reach the range test and the %02X as positive values:
    // E9h becomes \xE9.
    for (unsigned char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else
            s += static_cast<char>(c);
    }
    return s;
}

}  // namespace

void check_outcome(const Row& row, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + row.run.name);
    const Expect& expect = row.expect;
    // An outcome without a completed run holds nothing worth comparing, so one failure stands for
    // the whole row.
    if (!outcome.machine_error.empty()) {
        ADD_FAILURE() << "the machine could not run the case: " << outcome.machine_error;
        return;
    }
    if (expect.check_exit) EXPECT_EQ(outcome.exit_code, expect.exit_code);
    if (expect.out)
        EXPECT_TRUE(matches(*expect.out, outcome.out))
            << "standard output\n  expected: " << printable(*expect.out) << "\n  actual:   " << printable(outcome.out);
    // A path paired with no bytes demands the file's absence; files that the row does not list are
    // not looked at.
    for (const auto& [path, bytes] : expect.files) {
        auto found = outcome.files.find(path);
        if (!bytes) {
            EXPECT_TRUE(found == outcome.files.end()) << path << " must not exist";
        } else if (found == outcome.files.end()) {
            ADD_FAILURE() << path << " is missing";
        } else {
            EXPECT_EQ(printable(found->second), printable(*bytes)) << "file " << path;
        }
    }
    // Without CHILD.LOG the list of tails stays empty, so an empty child_tails states that the
    // interpreter was never started.
    if (expect.child_tails) {
        auto log = outcome.files.find("CHILD.LOG");
        std::vector<std::string> tails;
        if (log != outcome.files.end()) {
            auto records = read_child_log(log->second);
            EXPECT_TRUE(records.has_value()) << "CHILD.LOG is not a whole number of records";
            if (records)
                for (const ChildRecord& record : *records) tails.push_back(printable(record.tail));
        }
        std::vector<std::string> expected;
        for (const std::string& tail : *expect.child_tails) expected.push_back(printable(tail));
        EXPECT_EQ(tails, expected) << "command tails the interpreter received";
    }
    // The name row here hides the parameter: it is a screen row number. Cells lie 80 to a row, so
    // row 2 starts at index 160, and the low byte of a cell is its character. The size test lets a
    // short or empty screen read as blank text.
    for (const auto& [row, text] : expect.screen_rows) {
        std::string shown;
        for (int column = 0; column < 80 && size_t(row * 80 + column) < outcome.screen.size(); ++column)
            shown += static_cast<char>(outcome.screen[row * 80 + column] & 0xFF);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        // The text shown has lost its blanks at the right, so an expected row that ends in a blank
        // can never match.
        EXPECT_TRUE(matches(text, shown))
            << "screen row " << row << "\n  expected: " << text << "\n  actual:   " << shown;
    }
    if (expect.cursor) {
        EXPECT_EQ(outcome.cursor_row, expect.cursor->first) << "cursor row";
        EXPECT_EQ(outcome.cursor_column, expect.cursor->second) << "cursor column";
    }
    if (expect.keys_left) EXPECT_EQ(outcome.keys_left, *expect.keys_left) << "keys left";
    if (expect.vectors_unchanged) { EXPECT_EQ(outcome.after.vector, outcome.before.vector) << "vectors"; }
    // Windows has no Ctrl-Break checking state: such a row would pass there having checked nothing.
    if (expect.break_after && machine == kWine.name)
        ADD_FAILURE() << "Ctrl-Break checking is not recorded under Wine: mark the row for the DOS machines";
    else if (expect.break_after)
        EXPECT_EQ(outcome.break_after, *expect.break_after) << "Ctrl-Break checking";
}

// Cases on the simulated machine run one after another, and that branch always has outcomes,
// leaving *why alone. The other two ask first whether their machine is available and hand over the
// whole list in one call.
std::optional<std::vector<Outcome>> run_cases_on(const Machine& machine, const std::vector<Case>& runs,
                                                 std::string* why) {
    if (machine.bit == on_sim) {
        std::vector<Outcome> outcomes;
        for (const Case& run : runs) outcomes.push_back(run_on_sim(run));
        return outcomes;
    }
    if (machine.bit == on_dosbox) {
        DosboxOptions options;
        if (machine.dosbox_machine) options.machine = machine.dosbox_machine;
        if (!dosbox_available(why, options)) return std::nullopt;
        return run_on_dosbox(runs, options);
    }
    if (!wine_available(why)) return std::nullopt;
    return run_on_wine(runs);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so other
// characters become underscores. The cast matters because isalnum is undefined for negative
// values.
std::string machine_test_name(const ::testing::TestParamInfo<Machine>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The count covers "/C " and the text but not the closing CR: for "PROG" it is 4 + 3 = 7, followed
// by "/C PROG" and the CR.
std::string child_tail_for(const std::string& command_text) {
    return std::string(1, static_cast<char>(command_text.size() + 3)) + "/C " + command_text + "\r";
}

const std::vector<std::string>& usage_screen_lines() {
    // clang-format off
    static const std::vector<std::string> lines = {
        "", "RUNS SCRIPTS EMBEDDED IN BATCH FILES", "====================================", "",
        "For more information please visit my site.", "http://vordaxil.example.org/", ""};
    // clang-format on
    return lines;
}

std::string usage_screen_bytes() { return crlf_lines(usage_screen_lines()); }

// The help's own lines below the usage screen: DOS's, or the Windows program's own (its names,
// its script file, its idiom, its package).
const std::vector<std::string>& help_screen_lines(bool windows) {
    // Puts the usage lines ahead of the help, so both help screens follow any change to the usage
    // screen. Both lists are built once, on the first call, whichever is asked for, and the
    // references returned stay valid afterwards.
    auto with_help = [](std::initializer_list<const char*> help) {
        std::vector<std::string> all = usage_screen_lines();
        all.insert(all.end(), help.begin(), help.end());
        return all;
    };
    static const std::vector<std::string> dos = with_help({
        "VORDAXIL batchfile[NAME] runs section [NAME] of batchfile.BAT:",
        "[NAME]",
        "INTERPRETER=PROG /X",
        "OPTIONS=/Y or OPTIONS=NONE",
        "script lines, copied to C:\\VORDAX.OUT",
        "[ENDSCRIPT]",
        "COMSPEC runs /C PROG /X /Y C:\\VORDAX.OUT. In a batch file: VORDAXIL %0[NAME]",
        "VORDAXIL %0[NAME] args hands args to the script after its file name",
        "Exit code: the interpreter's, 1 for no such section, or the error number",
        "Full help: VORDAXIL.TXT (DOC\\VORDAXIL), best read with MORE.",
    });
    static const std::vector<std::string> windows_lines = with_help({
        "VORDAXIL batchfile[NAME] runs section [NAME] of batchfile.BAT or .CMD:",
        "[NAME]",
        "INTERPRETER=PROG /X",
        "OPTIONS=/Y or OPTIONS=NONE",
        "script lines, copied to a new file in %TEMP%, deleted when the run ends",
        "[ENDSCRIPT]",
        "cmd.exe runs PROG /X /Y scriptfile. In a batch file: VORDAXIL \"%~f0\"[NAME]",
        "VORDAXIL \"%~f0\"[NAME] args hands args to the script after its file name",
        "Exit code: the interpreter's, 1 for no such section, or the error number",
        "Full help: VORDAXIL.TXT, beside VORDAXIL.EXE in its zip.",
    });
    return windows ? windows_lines : dos;
}

std::string help_screen_bytes(bool windows) { return crlf_lines(help_screen_lines(windows)); }

// The address pattern has a meaning only to matches; a plain comparison with these bytes would
// look for literal question marks.
std::string report_bytes(const std::string& text) {
    return "\r\n" + text + " in module VORDAXIL at address ????:????\r\n";
}

}  // namespace cases
