// DOSBox as the machine of the shared cases: runs a table of cases through the real
// VORDAXIL.EXE in one DOSBox start and reads back what each run did.
//
// How a run is laid out (see dosbox_machine.cpp for the details):
// - every case gets a folder of its own that is mounted as drive C: for that case alone; it holds
//   the case's files and folders, VORDAXIL.EXE and CHILD.COM, and nothing of the harness, so the
//   case sees exactly what it laid (C:\VORDAX.OUT, C:\CHILD.LOG of one case never meet another);
// - drive D: holds the batch file, RUNCASE.COM and each case's CASEn.IN, .RES, .OUT, .KEY;
// - RUNCASE.COM (tests/dosbox/runcase.S) sets up the screen, the break state and the environment,
//   starts C:\VORDAXIL.EXE, feeds keys to its key wait and records vectors, screen and cursor.
//
// What the machine looks like to the tool: DOS 5.00 unless the case names another version; the
// environment DOSBox's own (COMSPEC=Z:\COMMAND.COM, PATH=Z:\) with the case's strings; the screen
// always set up as the case describes, also when standard output is redirected, in a fresh mode
// set (which leaves the cursor shape 0607h under svga_s3, in mode 7 too); the vectors as DOSBox
// has them (RUNCASE puts them back after every case).
//
// What it cannot express, and so reports in Outcome::machine_error: names that are not upper case
// 8.3, tails over 126 bytes, video modes other than 3 and 7 (or one the chosen machine lacks), a
// cursor or text outside 80x25, over 255 console keys, a read-only file where chattr +i fails.
// Never raised under DOSBox at all: critical errors (int 24h).
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/harness/case.h"

namespace cases {

// Where the programs are: the environment variables VORDAXIL_EXE, VORDAXIL_RUNCASE and
// VORDAXIL_CHILD when set, else the paths of the build that compiled this harness.
std::string default_exe_path();
std::string default_runcase_path();
std::string default_child_path();

struct DosboxOptions {
    std::string exe = default_exe_path();          // VORDAXIL.EXE on the host
    std::string runcase = default_runcase_path();  // RUNCASE.COM
    std::string child = default_child_path();      // CHILD.COM
    std::string dosbox = "dosbox";
    std::string machine = "svga_s3";
    std::string cycles = "fixed 300000";
    int time_limit_seconds = 0;  // for the whole DOSBox run; 0: 20 s plus 1 s per case
    bool keep_folder = false;    // leave the run's folder in place (its path goes to stderr)
};

// Whether DOSBox and the three programs are there; when not, *why says what is missing.
bool dosbox_available(std::string* why, const DosboxOptions& options = DosboxOptions{});

// Runs every case that is marked on_dosbox, all in one DOSBox start, and gives one Outcome per
// case, in order. Outcome::files holds every file on the case's C: after the run, laid or not,
// but not the harness's own copies of VORDAXIL.EXE and CHILD.COM. A case that DOSBox cannot express, or whose run left no result, comes back with
// Outcome::machine_error set; the others have it empty.
std::vector<cases::Outcome> run_on_dosbox(const std::vector<cases::Case>& table, const DosboxOptions& options);

// D:\CASEn.IN, what RUNCASE.COM sets up for case n (format in tests/dosbox/runcase.S). The
// harness always sets up the screen; set_up_screen false leaves it as it is.
std::string runcase_input(const Case& c, bool set_up_screen = true);

// D:\CASEn.RES, what RUNCASE.COM recorded around one run (tests/dosbox/runcase.S, `result`).
struct RuncaseRecord {
    bool exec_failed = false;  // DOS refused to start the tool (exec_error)
    bool ended_dos1 = false;   // the run ended through DOS 1's terminate
    uint16_t exec_error = 0;
    uint8_t exit_code = 0;  // AL of 4Dh
    uint8_t break_before = 0, break_after = 0;
    uint8_t setup_mode = 0;  // video mode right after the screen set-up
    uint8_t cursor_row = 0, cursor_column = 0;
    uint16_t cursor_shape = 0;
    uint16_t keys_left = 0, keys_fed = 0, keys_forced = 0;
    // Vectors::kRecorded as segment:offset, then the doubleword at 0000:0512h.
    uint32_t vectors_before[9] = {}, vectors_after[9] = {};
    std::vector<uint16_t> screen;  // 80x25 cells (character low byte, attribute high)
};

// The record in a CASEn.RES's bytes; none when they are not one whole record.
std::optional<RuncaseRecord> read_runcase_record(const std::string& bytes);

// One record of C:\CHILD.LOG, as CHILD.COM (tests/dosbox/child.S) appends it.
struct ChildRecord {
    std::string tail;                   // count byte, the bytes, the closing CR
    std::optional<std::string> script;  // C:\VORDAX.OUT as the child found it; none: no file
    uint16_t largest_free = 0;          // paragraphs of the largest free memory block
    uint8_t exit_code = 0;
};

// The records of a CHILD.LOG; none when the bytes are not a whole number of records.
std::optional<std::vector<ChildRecord>> read_child_log(const std::string& bytes);

// The child's runs as the CHILD.LOG among an outcome's files records them: none where the child
// never ran (no log) or its log is no whole number of records.
inline std::vector<ChildRecord> child_runs(const Outcome& outcome) {
    auto log = outcome.files.find("CHILD.LOG");
    if (log == outcome.files.end()) return {};
    return read_child_log(log->second).value_or(std::vector<ChildRecord>{});
}

// The command text a run received: its tail without the count byte and the closing CR (none
// where the tail is too short to hold both).
inline std::optional<std::string> command_text_of(const ChildRecord& run) {
    if (run.tail.size() < 2) return std::nullopt;
    return run.tail.substr(1, run.tail.size() - 2);
}

}  // namespace cases
