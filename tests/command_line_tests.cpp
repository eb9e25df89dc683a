// How the argument text becomes a batch file name and a section tag, seen through the whole
// run: each batch file lies where the name should lead, holds its section under the tag that
// should be looked for, and the script that reaches C:\VORDAX.OUT tells which section was used.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

namespace cases {
namespace {

// A section whose interpreter is REM: the command interpreter runs it and prints nothing.
std::string section(const std::string& tag, const std::string& script_line) {
    return crlf_lines({tag, "INTERPRETER=REM", "OPTIONS=NONE", script_line, "[ENDSCRIPT]"});
}

const std::string kNotFound = report_bytes("File not found");
const std::string kBadName = report_bytes("Bad file name");

struct Split {
    const char* typed;
    const char* file;  // where the name leads, "" when the open must refuse it
    const char* tag;   // the tag line that must be found
    Machines machines = on_all;
};

// The split of the argument text, row by row.
// clang-format off
const Split kSplits[] = {
    {"mybat[name]", "MYBAT.BAT", "[NAME]"},             // upper-casing before the split
    {"MYBAT [NAME]", "MYBAT.BAT", "[NAME]"},            // blanks before "[" leave the name
    {"[NAME]", "", "[NAME]"},                           // "[" first: the name is ".BAT"
    {"MYBAT", "", "MYBAT"},                             // no "[": the name is ".BAT"
    {"MYBAT[NAME] X", "MYBAT.BAT", "[NAME] X"},         // text after "]" belongs to the tag
    {"MYBAT[A[B]", "MYBAT.BAT", "[A[B]"},               // only the first "[" splits
    {"mybat.bat[NAME]", "MYBAT.BAT", "[NAME]"},         // ".BAT" present: nothing appended
    {"MY.BATCH[NAME]", "MY.BAT", "[NAME]"},             // ".BAT" inside the name; 8.3 cuts it
    {"C:\\TOOLS\\MYBAT[NAME]", "TOOLS\\MYBAT.BAT", "[NAME]"},  // drive and path pass
    {"C:\\X.BAT\\MYBAT[NAME]", "X.BAT\\MYBAT", "[NAME]"},      // ".BAT" in a folder part
    {"MY BAT[NAME]", "MY BAT.BAT", "[NAME]", on_sim},   // a blank inside the name remains
    {"MYBAT[ NAME ]", "MYBAT.BAT", "[ NAME ]"},         // blanks inside the tag remain
    {"mybat[name]   ", "MYBAT.BAT", "[NAME]"},          // trailing blanks never reach the tag
};
// clang-format on

std::vector<Row> split_rows() {
    std::vector<Row> rows;
    for (const Split& split : kSplits) {
        Case run;
        run.name = std::string("typed: ") + split.typed;
        // The script reaches C:\VORDAX.OUT, and ".BAT" is a name that breaks DOS's rules: both
        // only on DOS (Windows has its rows in tests/win32).
        run.machines = static_cast<Machines>(split.machines & on_both);
        run.tail = std::string(" ") + split.typed;
        Expect expect;
        std::string file = split.file;
        if (file.empty()) {
            // Nothing can be opened under ".BAT"; a MYBAT.BAT nearby must not be found.
            run.files.push_back({"MYBAT.BAT", section("[NAME]", "wrong")});
            expect.exit_code = 64;
            expect.out = kBadName;
            expect.files.push_back({"VORDAX.OUT", std::nullopt});
        } else {
            // A decoy under a near-miss tag comes first; the right section follows.
            std::string decoy = std::string(split.tag) == "[NAME]" ? "[NAME] X" : "[NAME]";
            run.files.push_back({file, section(decoy, "decoy") + section(split.tag, "right")});
            size_t slash = file.rfind('\\');
            if (slash != std::string::npos) run.dirs.push_back(file.substr(0, slash));
            expect.out = "";
            expect.files.push_back({"VORDAX.OUT", "right\r\n"});
        }
        rows.push_back({run, expect});
    }
    Case tab;
    tab.name = "a tail of one tab is not empty";
    tab.tail = "\t";
    tab.machines = on_both;  // Windows splits its command line at a tab: no arguments there
    rows.push_back({tab, {.exit_code = 64, .out = kBadName}});
    Case missing;
    missing.name = "a missing batch file";
    missing.tail = " NOSUCH[NAME]";
    rows.push_back({missing, {.exit_code = 53, .out = kNotFound, .files = {{"VORDAX.OUT", std::nullopt}}}});
    return rows;
}

class CommandLine : public OnEveryMachine {};
TEST_P(CommandLine, Split) { check_rows_on(GetParam(), split_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(CommandLine);

}  // namespace
}  // namespace cases
