// One table of cases, every machine: each row runs on the simulated machine, in DOSBox and under
// Wine, wherever it can be expressed, and every outcome is held to the same expected bytes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/case.h"
#include "tests/dosbox/case_folder.h"

namespace cases {

struct Expect {
    bool check_exit = true;
    std::optional<int> exit_code = 0;  // none: the DOS 1 end, which has no exit code
    // Standard output's bytes. "????:????" in it stands for any step address.
    std::optional<std::string> out;
    // Files on C: after the run: bytes, or none for a file that must not exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    // The command tails that the helper interpreter (CHILD.COM, as COMSPEC or as the section's
    // interpreter) recorded in C:\CHILD.LOG, one per start, each from its count byte to its CR.
    std::optional<std::vector<std::string>> child_tails;
    // Screen rows (0-based) and their characters, blanks at the right cut; "????:????" as above.
    std::vector<std::pair<int, std::string>> screen_rows;
    std::optional<std::pair<int, int>> cursor;  // row and column after the run, 0-based
    std::optional<int> keys_left;
    bool vectors_unchanged = false;      // the listed vectors as before the run (0000:0512h aside)
    std::optional<uint8_t> break_after;  // Ctrl-Break checking after the run
};

struct Row {
    Case run;
    Expect expect;
};

// Compares one outcome with its row, naming the machine and the case on every failure.
void check_outcome(const Row& row, const Outcome& outcome, const std::string& machine);

// A machine that a table of cases runs on.
struct Machine {
    const char* name;            // in the test's name and in every failure
    Machines bit;                // the rows it can express: those whose Case::machines has it
    const char* dosbox_machine;  // DOSBox's machine= setting; null: the default, or not DOSBox
};
inline void PrintTo(const Machine& machine, std::ostream* os) { *os << machine.name; }
inline const Machine kSim{"sim", on_sim, nullptr};
inline const Machine kDosbox{"dosbox", on_dosbox, nullptr};
inline const Machine kWine{"wine", on_wine, nullptr};

// The outcomes of the cases on the machine, all in one start where the machine has starts; none
// when the machine is not there (DOSBox, Wine or their programs missing), *why saying why.
std::optional<std::vector<Outcome>> run_cases_on(const Machine& machine, const std::vector<Case>& runs,
                                                 std::string* why);

// Runs the rows of a table that the machine can express and hands each outcome to `check`.
// The test is skipped, never passed, when the machine has none of the rows or is not there. The
// rows it cannot express are named, on the output and in the test's record
// ("rows_not_run_here"), so that a passing test never hides a row it did not run.
template <class AnyRow, class Check>
void check_rows_on(const Machine& machine, const std::vector<AnyRow>& rows, Check check) {
    std::vector<const AnyRow*> chosen;
    std::vector<Case> runs;
    std::string not_run;
    for (const AnyRow& row : rows)
        if (row.run.machines & machine.bit) {
            chosen.push_back(&row);
            runs.push_back(row.run);
        } else {
            not_run += (not_run.empty() ? "" : "; ") + row.run.name;
        }
    if (runs.empty()) GTEST_SKIP() << machine.name << " can express no row of this table";
    if (!not_run.empty()) {
        ::testing::Test::RecordProperty("rows_not_run_here", not_run);
        std::printf("%s cannot express, so did not run: %s\n", machine.name, not_run.c_str());
    }
    std::string why;
    std::optional<std::vector<Outcome>> outcomes = run_cases_on(machine, runs, &why);
    if (!outcomes) GTEST_SKIP() << why;
    ASSERT_EQ(outcomes->size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) check(*chosen[i], (*outcomes)[i], std::string(machine.name));
}

inline void check_rows_on(const Machine& machine, const std::vector<Row>& rows) {
    check_rows_on(machine, rows, check_outcome);
}

// A test of a shared table, once on every machine: TEST_P(Suite, Table) with
// INSTANTIATE_ON_EVERY_MACHINE(Suite), the suite a class derived from OnEveryMachine.
class OnEveryMachine : public ::testing::TestWithParam<Machine> {};
std::string machine_test_name(const ::testing::TestParamInfo<Machine>& info);
#define INSTANTIATE_ON_EVERY_MACHINE(Suite)                                                         \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(cases::kSim, cases::kDosbox, cases::kWine), \
                             cases::machine_test_name)

// The command tail DOS hands a child for a command text: count, "/C " and the text, CR.
std::string child_tail_for(const std::string& command_text);

// The seven lines of the usage screen, and their bytes, each line with its line end.
const std::vector<std::string>& usage_screen_lines();
std::string usage_screen_bytes();
// What the help option shows: the seven lines, then the help's own lines.
// The usage screen and the help below it: DOS's, or with `windows` the Windows program's.
const std::vector<std::string>& help_screen_lines(bool windows = false);
std::string help_screen_bytes(bool windows = false);

// A full fatal error report as standard output shows it, "????:????" for its step address.
std::string report_bytes(const std::string& text);

}  // namespace cases
