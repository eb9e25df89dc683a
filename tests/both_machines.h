// One table of cases, two machines: each row runs on the simulated machine and in DOSBox, and
// both outcomes are held to the same expected bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/case.h"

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

// Runs every row that the simulated machine can express and checks it.
void check_rows_on_sim(const std::vector<Row>& rows);
// Runs every row that DOSBox can express, all in one DOSBox start, and checks it. Skips the test
// when DOSBox or the DOS programs are not there.
void check_rows_on_dosbox(const std::vector<Row>& rows);
// Runs every row marked on_wine through the Windows program under Wine and checks it. Skips the
// test when Wine or the Windows programs are not there.
void check_rows_on_wine(const std::vector<Row>& rows);

// The command tail DOS hands a child for a command text: count, "/C " and the text, CR.
std::string child_tail_for(const std::string& command_text);

// The seven lines of the usage screen, each with its line end.
std::string usage_screen_bytes();

// A batch file's text from lines, each ended by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

}  // namespace cases
