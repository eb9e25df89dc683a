// A batch file named without drive or folder and not in the current folder is looked for in the
// folders of PATH, in order. Each row lays copies of MYBAT.BAT in several folders, each with its
// own script line, so C:\VORDAX.OUT tells which copy ran; a row without a right copy ends as a
// name found nowhere does.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

// A batch file whose section's interpreter is REM: the command interpreter prints nothing.
File batch_file(const std::string& path, const std::string& script_line) {
    return {path, crlf_lines({"[NAME]", "INTERPRETER=REM", "OPTIONS=NONE", script_line, "[ENDSCRIPT]"})};
}

// What a user sees: the copy in `found` ran (its folder's name in C:\VORDAX.OUT), or, with
// `found` null, the report of `exit_code` and no script file.
Expect copy_ran_or_report(const char* found, int exit_code, const char* report) {
    Expect expect;
    if (found != nullptr) {
        expect.out = "";
        expect.files = {{"VORDAX.OUT", std::string(found) + "\r\n"}};
    } else {
        expect.exit_code = exit_code;
        expect.out = report_bytes(report);
        expect.files = {{"VORDAX.OUT", std::nullopt}};
    }
    return expect;
}

struct Search {
    const char* name;
    std::string path;                 // the PATH string, or "PATH" alone: no PATH at all
    std::vector<std::string> copies;  // folders holding MYBAT.BAT
    const char* found;                // the folder whose copy must run; null: none runs
    int exit_code = 0;                // with found null: 53 or 76
    std::string tail = " MYBAT[NAME]";
    std::string current_dir = "WORK";
};

// 8.3 parts, but far more of them than a name may hold.
std::string too_long_entry() {
    std::string entry = "C:";
    for (int k = 0; k < 30; ++k) entry += "\\FOLDER" + std::to_string(k % 10);
    return entry;
}

// clang-format off
const Search kSearches[] = {
    {"the current folder first, though PATH has a copy too", "PATH=C:\\BIN", {"WORK", "BIN"}, "WORK"},
    {"found in the second entry, the third not reached", "PATH=C:\\ONE;C:\\TWO;C:\\THREE",
     {"TWO", "THREE"}, "TWO"},
    {"an entry with its closing backslash, in lower case", "PATH=C:\\ONE\\;c:\\two\\", {"TWO"}, "TWO"},
    {"a folder of the current one", "PATH=TOOLS", {"WORK\\TOOLS", "TOOLS"}, "WORK\\TOOLS"},
    {"empty, over-long and bad entries are passed over",
     "PATH=;;" + too_long_entry() + ";Q:\\BIN;C:\\NOSUCH;C:\\LONGFOLDER;C:\\BAD|NAME;C:\\A*;;C:\\BIN;",
     {"BIN", "LONGFOLD"}, "BIN"},
    {"an entry with \"..\" after an empty name is passed over, a doubled \"\\\" alone is not",
     "PATH=\\\\\\T\\\\..\\BIN;C:\\\\TWO;C:\\BIN", {"BIN", "TWO"}, "TWO"},
    {"no PATH", "PATH", {"BIN"}, nullptr, 53},
    {"an empty PATH", "PATH=", {"BIN"}, nullptr, 53},
    {"PATH of separators only", "PATH=;;;", {"BIN"}, nullptr, 53},
    {"found nowhere", "PATH=C:\\ONE;C:\\TWO", {"BIN"}, nullptr, 53},
    {"a name with a folder is not searched", "PATH=C:\\BIN", {"BIN"}, nullptr, 76, " NODIR\\MYBAT[NAME]"},
    {"a name in the current folder named as such is not searched", "PATH=C:\\BIN", {"BIN"}, nullptr, 53,
     " .\\MYBAT[NAME]"},
    {"a name with a drive is not searched", "PATH=C:\\BIN", {"BIN"}, nullptr, 53, " C:MYBAT[NAME]"},
};
// clang-format on

std::vector<Row> search_rows() {
    std::vector<Row> rows;
    for (const Search& s : kSearches) {
        Case run{.name = s.name, .tail = s.tail, .current_dir = s.current_dir, .env = {s.path}};
        // The copy that ran shows in C:\VORDAX.OUT, DOS's script file (Windows has its rows in
        // tests/win32).
        if (s.found != nullptr) run.machines = on_both;
        run.dirs = {"WORK"};
        for (const std::string& folder : s.copies) {
            if (folder != "WORK") run.dirs.push_back(folder);
            run.files.push_back(batch_file(folder + "\\MYBAT.BAT", folder));
        }
        rows.push_back(
            {run, copy_ran_or_report(s.found, s.exit_code, s.exit_code == 53 ? "File not found" : "Path not found")});
    }
    return rows;
}

class PathSearch : public OnEveryMachine {};
TEST_P(PathSearch, Rows) { check_rows_on(GetParam(), search_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(PathSearch);

// What goes wrong during the search itself, on the simulated machine, where DOS's answers can be
// chosen. The current folder WORK is looked at first (the first open), then C:\ONE (the second),
// then C:\TWO; both folders hold a copy of JOB.BAT. (The names are short: a critical error leaves
// the sim's open by a long jump, and a name of 16 characters or more would leak its copy there.)
struct Mishap {
    const char* name;
    std::function<void(sim::Machine&)> adjust;
    const char* found;  // the copy that runs, or null
    int exit_code = 0;
    const char* report = nullptr;
    bool close_fails = false;  // the look's handle then stays open, for DOS to close at the end
};

sim::Fault open_fault(uint32_t at, sim::FaultKind kind, uint16_t dos_error = 5) {
    sim::Fault f;
    f.call = sim::Call::open;
    f.at = at;
    f.kind = kind;
    f.dos_error = dos_error;
    f.critical_code = 2;  // not ready
    return f;
}

TEST(PathSearchMishaps, FaultsAndCriticalErrorsOnSim) {
    // clang-format off
    const Mishap mishaps[] = {
        {"an entry DOS refuses is passed over",
         [](sim::Machine& m) { m.faults.push_back(open_fault(2, sim::FaultKind::dos_error)); }, "TWO"},
        {"the look's close is not checked",
         [](sim::Machine& m) {
             sim::Fault f;
             f.call = sim::Call::close;
             f.dos_error = 6;
             m.faults.push_back(f);
         },
         "ONE", 0, nullptr, true},
        {"a drive not ready while looking in an entry is passed over",
         [](sim::Machine& m) { m.faults.push_back(open_fault(2, sim::FaultKind::critical_error)); }, "TWO"},
        {"a drive not ready while looking in the current folder is reported",
         [](sim::Machine& m) { m.faults.push_back(open_fault(1, sim::FaultKind::critical_error)); }, nullptr,
         71, "Disk not ready"},
        // A file that is there but cannot be opened is not replaced by a copy along PATH.
        {"a locked file in the current folder is reported, not searched past",
         [](sim::Machine& m) {
             m.add_file("C:\\WORK\\JOB.BAT", "");
             m.node("C:\\WORK\\JOB.BAT")->sharing_violation = true;
         },
         nullptr, 70, "Permission denied"},
    };
    // clang-format on
    for (const Mishap& mishap : mishaps) {
        Case run{.name = mishap.name,
                 .machines = on_sim,
                 .tail = " JOB[NAME]",
                 .current_dir = "WORK",
                 .env = {"PATH=C:\\ONE;C:\\TWO"}};
        run.dirs = {"WORK", "ONE", "TWO"};
        run.files = {batch_file("ONE\\JOB.BAT", "ONE"), batch_file("TWO\\JOB.BAT", "TWO")};
        Outcome outcome = run_on_sim(run, mishap.adjust);
        check_outcome({run, copy_ran_or_report(mishap.found, mishap.exit_code, mishap.report)}, outcome, "sim");
        if (!mishap.close_fails) EXPECT_EQ(sim::machine().handles_left_open, 0) << mishap.name;
    }
}

}  // namespace
}  // namespace cases
