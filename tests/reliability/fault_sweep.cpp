// Every fault at every call: each representative run is first made clean, with the machine
// recording every platform call; then it is made again once for every call that can fail and
// every way that call can fail, the fault transient and persistent. Each faulted run must end
// the way the tool's error tables say, and leave the machine and the files sound.
//
// The expected error numbers come from the small tables below, written from the tool's rules
// on their own, so that a mistake in the services' tables shows here instead of being copied.
#include <stdio.h>
#include <string.h>

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tests/harness/case.h"
#include "tests/harness/sim_machine.h"

namespace {

using sim::Call;
using sim::FaultKind;

// --- what a run is expected to end with ------------------------------------------------------

enum class Ending : uint8_t {
    clean,   // as the clean run: the fault is not one the tool reports
    report,  // full-form reports of `number`, exit code `number`
    brief,   // the short form of a start-up error, exit code 255
};

struct Expected {
    Ending ending = Ending::clean;
    uint8_t number = 0;               // for report
    const char* text = "";            // for brief
    bool after_clean_report = false;  // the clean run's own first report comes first
};

Expected clean() { return {}; }
Expected report(uint8_t number) { return {Ending::report, number, ""}; }
Expected brief(const char* text) { return {Ending::brief, 0, text}; }

constexpr char kArenaError[] = "DOS memory-arena error";
constexpr char kFarHeapCorrupt[] = "Far heap corrupt";

// The texts of the error numbers a failing DOS call can become.
// clang-format off
const std::map<uint8_t, const char*> kErrorTexts = {
    {5, "Illegal function call"}, {7, "Out of memory"},       {24, "Device timeout"},
    {25, "Device fault"},         {27, "Out of paper"},       {53, "File not found"},
    {57, "Device I/O error"},     {61, "Disk full"},          {67, "Too many files"},
    {68, "Device unavailable"},   {70, "Permission denied"},  {71, "Disk not ready"},
    {72, "Disk-media error"},     {75, "Path/File access error"}, {76, "Path not found"},
};
// clang-format on

// --- where a call was made ----------------------------------------------------------------------

// A call site is the place in the tool a platform call is made from: the sim tags every call
// with it (CallRecord::site), the same tag on every run. Each site is named once, from what the
// calls made there carry over every clean run (the tool's mark on a result it passes over, their
// arguments, the handle's file, the block), never from the calls made before them. Each site
// with its name, in one list.
// clang-format off
#define SWEEP_SITES(X)                                                                                                 \
    X(result_ignored, "result ignored")                /* marked so in the tool: the start-up cut of the block to */   \
                                                       /* the data segment, the closes of the COMSPEC check and of */  \
                                                       /* the PATH search's looks */                                   \
    X(startup_grow_all, "start-up grow FFFFh")         /* 4Ah FFFFh (refused with 8 and the largest size) */           \
    X(startup_grow_largest, "start-up grow largest")   /* 4Ah with the largest size */                                 \
    X(console_test, "console test")                    /* 4400h on handle 0 or 1 */                                    \
    X(channel_info, "channel device info")             /* 4400h on a channel's handle */                               \
    X(batch_directory, "batch directory")              /* 47h for the batch file's full name */                        \
    X(batch_open, "batch open")                        /* 3Dh for reading */                                           \
    X(batch_read, "batch read")                        /* 3Fh */                                                       \
    X(batch_close, "batch close")                      /* 3Eh of the batch file */                                     \
    X(script_open, "script open")                      /* 3Dh for writing */                                           \
    X(script_create, "script create")                  /* 3Ch when the script file is missing */                       \
    X(script_create_close, "close after create")       /* 3Eh of the created file's handle */                          \
    X(script_reopen, "script reopen")                  /* 3Dh for writing after the create */                          \
    X(script_cut, "script cut")                        /* 40h with a count of 0 */                                     \
    X(script_write, "script write")                    /* 40h of the script's bytes */                                 \
    X(script_seek, "script seek")                      /* 42h to the end, at close all */                              \
    X(script_close, "script close")                    /* 3Eh of the script file */                                    \
    X(stdout_write, "stdout write")                    /* 40h on handle 1: the console writer's redirected route */    \
    X(comspec_open, "COMSPEC open")                    /* 3Dh of the interpreter's file, before the give-back */       \
    X(launch_shrink, "launch shrink")                  /* 4Ah before the child */                                      \
    X(exec, "exec")                                    /* 4B00h */                                                     \
    X(other, "other")
// clang-format on

#define SWEEP_SITE_ENUMERATOR(site, name) site,
enum class Site : uint8_t { SWEEP_SITES(SWEEP_SITE_ENUMERATOR) };
#undef SWEEP_SITE_ENUMERATOR

const char* site_name(Site site) {
#define SWEEP_SITE_NAME(site, name) name,
    static const char* const names[] = {SWEEP_SITES(SWEEP_SITE_NAME)};
#undef SWEEP_SITE_NAME
    return names[static_cast<int>(site)];
}

// What the calls made at one site carry, over every clean run.
struct SiteFacts {
    bool result_ignored = false;         // the tool marks the call's result as passed over
    bool in_run_without_launch = false;  // made in a run that starts no program: the start-up's
    bool finds_file_missing = false;     // a 3Dh there named a file that does not exist
    bool reaches_program = false;        // a 3Dh or 3Eh there was of a program's file
};
using SiteBook = std::map<uint32_t, SiteFacts>;

void learn_sites(const std::vector<sim::CallRecord>& log, SiteBook& book) {
    bool launches = false;
    for (const sim::CallRecord& r : log) launches |= r.call == Call::exec;
    for (const sim::CallRecord& r : log) {
        SiteFacts& facts = book[r.site];
        facts.result_ignored |= r.result_ignored;
        facts.in_run_without_launch |= !launches;
        facts.finds_file_missing |= r.call == Call::open && !r.target.exists;
        facts.reaches_program |= (r.call == Call::open || r.call == Call::close) && r.target.program;
    }
}

Site site_of(const sim::CallRecord& r, const SiteBook& book) {
    const SiteFacts& facts = book.at(r.site);
    if (facts.result_ignored) return Site::result_ignored;
    switch (r.call) {
    case Call::resize_block:
        if (r.args[1] == 0xFFFF) return Site::startup_grow_all;
        return facts.in_run_without_launch ? Site::startup_grow_largest : Site::launch_shrink;
    case Call::device_info: return r.args[0] <= 1 ? Site::console_test : Site::channel_info;
    case Call::current_directory: return Site::batch_directory;
    case Call::open:
        // For writing: the open that finds no script file goes on to the create and the reopen.
        if (facts.reaches_program) return Site::comspec_open;
        if (r.args[0] == 0) return Site::batch_open;
        return facts.finds_file_missing ? Site::script_open : Site::script_reopen;
    case Call::create: return Site::script_create;
    case Call::read: return Site::batch_read;
    case Call::write:
        if (r.args[0] == 1) return Site::stdout_write;
        return r.args[1] == 0 ? Site::script_cut : Site::script_write;
    case Call::seek: return Site::script_seek;
    case Call::close:
        // By how the handle's file was opened: the batch file for reading, the create's handle
        // for reading and writing, the script file for writing.
        if (r.target.access == 0) return Site::batch_close;
        return r.target.access == 2 ? Site::script_create_close : Site::script_close;
    case Call::exec: return Site::exec;
    default: return Site::other;
    }
}

// --- the ways a call can fail ----------------------------------------------------------------

struct Way {
    FaultKind kind;
    uint16_t dos_error = 0;
    uint16_t extended = 0;  // 0: the sim's own (the DOS error, or 13h + code)
    uint8_t code = 0;       // critical error
    bool character_device = false;
    bool short_to_one_less = false;  // short write: count - 1 bytes, else none
};

constexpr uint16_t kSharing = 0x20, kLock = 0x21, kNoDirectoryEntry = 0x52;

// The DOS errors the tool tells apart for each kind of call, and one it does not.
std::vector<Way> dos_error_ways(Call call) {
    auto dos = [](uint16_t e, uint16_t x = 0) { return Way{FaultKind::dos_error, e, x}; };
    switch (call) {
    case Call::resize_block: return {dos(7), dos(8), dos(9)};
    case Call::device_info: return {dos(1), dos(6)};
    case Call::current_directory: return {dos(15)};
    case Call::open: return {dos(2), dos(3), dos(4), dos(5), dos(5, kSharing), dos(5, kLock), dos(12)};
    case Call::create: return {dos(2), dos(3), dos(4), dos(5), dos(5, kNoDirectoryEntry)};
    case Call::read:
    case Call::write:
    case Call::seek:
    case Call::close: return {dos(5), dos(5, kSharing), dos(5, kLock), dos(6)};
    case Call::exec: return {dos(2), dos(5), dos(8), dos(11)};
    default: return {};
    }
}

// Every critical error code of the table and one outside it, on a disk and on a character
// device, and a sharing conflict behind a critical error.
std::vector<Way> critical_ways() {
    std::vector<Way> ways;
    for (uint8_t code : {0x00, 0x01, 0x02, 0x03, 0x07, 0x09, 0x0A, 0x0C})
        for (bool character : {false, true}) ways.push_back({FaultKind::critical_error, 0, 0, code, character});
    ways.push_back({FaultKind::critical_error, 0, kSharing, 0x02, false});
    ways.push_back({FaultKind::critical_error, 0, kLock, 0x02, true});
    return ways;
}

bool reaches_device(Call call) {
    switch (call) {
    // clang-format off
    case Call::create: case Call::open: case Call::close: case Call::read: case Call::write:
    case Call::seek: case Call::current_directory:
        return true;
    // clang-format on
    default:
        // 4B00h gets none: while the child is loaded, vector 24h is the one the tool found,
        // not the tool's handler, so DOS's own handler would answer.
        return false;
    }
}

std::vector<Way> ways_for(const sim::CallRecord& r) {
    std::vector<Way> ways = dos_error_ways(r.call);
    if (reaches_device(r.call))
        for (const Way& w : critical_ways()) ways.push_back(w);
    if (r.call == Call::write && r.args[1] > 0) {
        ways.push_back({FaultKind::short_write});
        if (r.args[1] > 1) ways.push_back({FaultKind::short_write, 0, 0, 0, false, true});
    }
    return ways;
}

std::string way_name(const Way& w) {
    char text[80];
    switch (w.kind) {
    case FaultKind::dos_error: snprintf(text, sizeof text, "DOS error %u ext %02Xh", w.dos_error, w.extended); break;
    case FaultKind::critical_error:
        snprintf(text, sizeof text, "critical %02Xh on a %s ext %02Xh", w.code,
                 w.character_device ? "character device" : "disk", w.extended);
        break;
    case FaultKind::short_write:
        snprintf(text, sizeof text, "short write%s", w.short_to_one_less ? " by one" : " of none");
        break;
    }
    return text;
}

// --- the expected ends -----------------------------------------------------------------------

// Interrupt 24h: a sharing conflict first (DOS 3 and later tell it), then the code.
uint8_t critical_number(uint8_t code, bool character_device, uint16_t extended, bool dos3) {
    if (dos3 && (extended == kSharing || extended == kLock)) return 70;
    switch (code) {
    case 0x00: return 70;
    case 0x01: return 68;
    case 0x09: return 27;
    case 0x0A: return 25;
    case 0x02: return character_device ? 24 : 71;
    case 0x07: return character_device ? 57 : 72;
    default: return 57;
    }
}

// A transfer on a disk file: a sharing conflict is 70, everything else 75.
uint8_t disk_transfer(const Way& w, bool dos3) {
    bool conflict = dos3 && w.dos_error == 5 && (w.extended == kSharing || w.extended == kLock);
    return conflict ? 70 : 75;
}

// The 3Dh table; `writing` picks its right column.
uint8_t open_number(const Way& w, bool writing, bool dos3) {
    switch (w.dos_error) {
    case 2: return 53;  // (for writing, only the reopen's 2 gets here)
    case 3: return 76;
    case 5: return disk_transfer(w, dos3);
    default: return writing ? 67 : 53;
    }
}

// How the first faulted call itself ends the run; nullopt when the tool goes on as in the
// clean run (the fault is not one it reports), so that a persistent fault is decided by the
// next call of the same kind.
struct Context {
    bool dos3;              // DOS 3.0 or later: the extended error is read
    bool script_read_only;  // C:\VORDAX.OUT exists and is read-only
};

std::optional<Expected> site_outcome(Site site, const Way& w, bool persistent, const Context& context) {
    const bool dos3 = context.dos3;
    if (w.kind == FaultKind::critical_error) {
        uint16_t extended = w.extended ? w.extended : static_cast<uint16_t>(0x13 + w.code);
        return report(critical_number(w.code, w.character_device, extended, dos3));
    }
    if (w.kind == FaultKind::short_write) {
        if (site == Site::script_write) return report(61);
        return std::nullopt;  // standard output: a short write is not reported
    }
    const uint16_t e = w.dos_error;
    switch (site) {
    case Site::result_ignored: return std::nullopt;
    case Site::startup_grow_all:
        if (e == 8) return std::nullopt;  // DOS's own answer: the largest size is asked next
        return brief(e == 7 ? kArenaError : kFarHeapCorrupt);
    case Site::startup_grow_largest: return brief(e == 9 ? kFarHeapCorrupt : kArenaError);
    case Site::console_test:
    case Site::channel_info: return std::nullopt;
    case Site::batch_directory: return report(68);
    case Site::batch_open: return report(open_number(w, false, dos3));
    case Site::script_open:
        // 2 sends the open to the create; DOS refuses to create over a read-only file (5).
        if (e == 2 && context.script_read_only) return report(dos3 ? 75 : 67);
        if (e == 2) return persistent ? std::optional<Expected>(report(53)) : std::nullopt;  // the reopen fails too
        return report(open_number(w, true, dos3));
    case Site::script_create:
        if (e == 2) return report(53);
        if (e == 5 && dos3 && w.extended != kNoDirectoryEntry) return report(75);
        return report(67);
    case Site::script_create_close: return std::nullopt;
    case Site::script_reopen:  // only 5 goes by the open's table
        if (e == 2) return report(53);
        if (e == 5) return report(disk_transfer(w, dos3));
        return report(67);
    case Site::batch_read:
    case Site::batch_close:
    case Site::script_cut:
    case Site::script_write:
    case Site::script_seek:
    case Site::script_close: return report(disk_transfer(w, dos3));
    case Site::stdout_write: return std::nullopt;
    // The open foretells the start: every DOS error is a refused start.
    case Site::comspec_open: return report(5);
    case Site::launch_shrink: return brief(e == 7 ? kArenaError : kFarHeapCorrupt);
    case Site::exec: return report(e == 8 ? 7 : 5);
    case Site::other: return std::nullopt;
    }
    return std::nullopt;
}

// The run's expected end for a fault first firing at log[at].
Expected expected_end(const std::vector<sim::CallRecord>& log, const std::vector<Site>& sites, size_t at, const Way& w,
                      bool persistent, const Context& context) {
    if (std::optional<Expected> e = site_outcome(sites[at], w, persistent, context)) return *e;
    if (!persistent) return clean();
    for (size_t i = at + 1; i < log.size(); ++i) {
        if (log[i].call != log[at].call) continue;
        if (w.kind == FaultKind::short_write && log[i].args[1] == 0) continue;
        if (std::optional<Expected> e = site_outcome(sites[i], w, persistent, context)) return *e;
    }
    return clean();
}

// --- the representative runs -----------------------------------------------------------------

std::string crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> long_script() {
    std::vector<std::string> lines = {"[RUN]", "INTERPRETER=CHILD", "OPTIONS=/E7"};
    for (int k = 0; k < 150; ++k) {
        char line[64];
        snprintf(line, sizeof line, "echo script line %03d \tof a long script, %s", k, k % 7 ? "x" : "");
        lines.push_back(line);
    }
    lines.push_back("");
    lines.push_back("[ENDSCRIPT]");
    lines.push_back("not copied");
    return lines;
}

const std::string kOldScript = "an older script\r\n";

struct Scenario {
    std::string name;
    cases::Case run;
};

std::vector<Scenario> scenarios() {
    auto job = [](const char* tail, std::vector<cases::File> files) {
        cases::Case c;
        c.tail = tail;
        c.env = {"COMSPEC=C:\\CHILD.COM"};
        c.files = std::move(files);
        c.break_on = true;
        return c;
    };
    const std::string batch = crlf(long_script());
    std::vector<Scenario> list;
    list.push_back({"usage screen", job("", {})});
    list.push_back({"quiet end: no such section", job(" B[NONE]", {{"B.BAT", crlf({"[RUN]", "I=X", "O=Y", "s"})}})});
    list.push_back({"quiet end: header without =",
                    job(" B[RUN]", {{"B.BAT", crlf({"[RUN]", "I=X", "NO EQUALS", "s"})}, {"VORDAX.OUT", kOldScript}})});
    list.push_back({"whole job, script file new", job(" b[run]", {{"B.BAT", batch}})});
    list.push_back(
        {"whole job over an older script file", job(" B[RUN]", {{"B.BAT", batch}, {"VORDAX.OUT", kOldScript}})});
    Scenario dos2{"whole job under DOS 2.11", job(" B[RUN]", {{"B.BAT", batch}})};
    dos2.run.dos_major = 2;
    dos2.run.dos_minor = 11;
    list.push_back(dos2);
    list.push_back({"error: batch file missing", job(" NONE[RUN]", {})});
    list.push_back({"error: script file read-only",
                    job(" B[RUN]", {{"B.BAT", crlf({"[RUN]", "I=X", "O=Y", "s"})}, {"VORDAX.OUT", kOldScript, true}})});
    Scenario missing{"error: COMSPEC names no file", job(" B[RUN]", {{"B.BAT", crlf({"[RUN]", "I=X", "O=Y", "s"})}})};
    missing.run.env = {"COMSPEC=C:\\NONE.COM"};
    list.push_back(missing);
    // Standard output the console: reports land on the screen, below whatever the tool wrote
    // there, and a line printed after the run must come below them. Standard input the console
    // too in every second one, for the key wait after a report.
    size_t redirected = list.size();
    for (size_t k = 0; k < redirected; ++k) {
        Scenario console = list[k];
        console.name = (k % 2 ? "console, keys: " : "console: ") + console.name;
        console.run.stdout_redirected = false;
        console.run.line_after = true;
        if (k % 2)
            console.run.keys = "kkkk";
        else
            console.run.stdin_redirected = true;
        list.push_back(console);
    }
    return list;
}

// --- one run and its checks ------------------------------------------------------------------

struct RunRecord {
    sim::RunResult result;
    std::string out;
    std::optional<std::string> batch, script;
    std::vector<std::string> child_tails;  // the command tails the children received
    std::array<machine::FarPtr, 256> vectors_before{}, vectors_after{};
    uint8_t break_before = 0, break_after = 0;
    bool interrupts_enabled = true;
    bool vector_changed_with_interrupts = false;
    uint32_t fired = 0;  // times the fault was injected
    std::vector<sim::CallRecord> log;
    // With standard output the console (`out` then holds what went to the console through DOS):
    // the screen's rows, blanks at the right cut, and the cursor, after the line after the run.
    bool console = false;
    std::vector<std::string> screen;
    int cursor_row = 0, cursor_column = 0;
};

std::optional<std::string> file_bytes(const char* path) {
    const sim::FileNode* node = sim::machine().node(path);
    if (!node) return std::nullopt;
    return node->bytes;
}

RunRecord run_once(const cases::Case& c, const sim::Fault* fault, bool keep_log) {
    sim::load_case(c);
    sim::Machine& m = sim::machine();
    m.log_calls = keep_log;
    if (fault) m.faults.push_back(*fault);
    RunRecord r;
    for (int n = 0; n < 256; ++n) r.vectors_before[n] = m.vector(static_cast<uint8_t>(n));
    r.break_before = m.break_state;
    r.result = sim::run_tool();
    r.out = m.stdout_bytes;
    if (!c.stdout_redirected) {
        sim::print_line_after(c);
        r.console = true;
        r.out = m.console_bytes;
        for (uint8_t row = 0; row < m.rows(); ++row) {
            std::string text;
            for (uint8_t column = 0; column < m.columns(); ++column)
                text += static_cast<char>(m.cell(row, column) & 0xFF);
            r.screen.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        r.cursor_row = m.cursor_row(m.active_page());
        r.cursor_column = m.cursor_column(m.active_page());
    }
    r.batch = file_bytes("C:\\B.BAT");
    r.script = file_bytes("C:\\VORDAX.OUT");
    for (int n = 0; n < 256; ++n) r.vectors_after[n] = m.vector(static_cast<uint8_t>(n));
    r.break_after = m.break_state;
    for (const sim::ChildRun& child : m.children) r.child_tails.push_back(child.context.psp_tail);
    r.interrupts_enabled = m.interrupts_enabled;
    for (const sim::VectorChange& v : m.vector_changes) r.vector_changed_with_interrupts |= v.interrupts_enabled;
    if (fault) r.fired = m.faults[0].fired;
    if (keep_log) r.log = std::move(m.log);
    return r;
}

constexpr char kReportMiddle[] = " in module VORDAXIL at address ";

// The numbers of the full-form reports in the output, in order; false when a report's text is
// not one of the table's or its form is wrong.
bool read_reports(const std::string& out, std::vector<std::string>& texts, std::string& why) {
    size_t from = 0;
    for (;;) {
        size_t middle = out.find(kReportMiddle, from);
        if (middle == std::string::npos) return true;
        size_t begin = out.rfind("\r\n", middle);
        size_t address = middle + strlen(kReportMiddle);
        if (begin == std::string::npos || out.size() < address + 11 || out[address + 4] != ':' ||
            out.compare(address + 9, 2, "\r\n") != 0) {
            why = "a report of the wrong form";
            return false;
        }
        for (size_t k = 0; k < 9; ++k)
            if (k != 4 && !strchr("0123456789ABCDEF", out[address + k])) {
                why = "a step address that is not 4 and 4 hexadecimal digits";
                return false;
            }
        texts.push_back(out.substr(begin + 2, middle - begin - 2));
        from = address + 11;
    }
}

// Reports in a clean run's output (there is one in the error scenarios).
size_t read_reports_count(const RunRecord& r) {
    std::vector<std::string> texts;
    std::string why;
    read_reports(r.out, texts, why);
    return texts.size();
}

// On the console: every line the tool wrote there through DOS (its reports, the key wait's line)
// is on the screen, each below the one before, the line after the run below the last of them,
// and the cursor at the start of the row below that. The tool's own screen output (the usage
// screen) comes before any of them.
std::string check_screen(const RunRecord& r) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < r.out.size();) {
        size_t end = r.out.find("\r\n", at);
        if (end == std::string::npos) end = r.out.size();
        if (end > at) lines.push_back(r.out.substr(at, end - at));
        at = end + 2;
    }
    lines.push_back(cases::kLineAfter);
    size_t row = 0;
    for (const std::string& line : lines) {
        while (row < r.screen.size() && r.screen[row] != line) ++row;
        if (row == r.screen.size()) return "\"" + line + "\" is not on the screen below the lines before it";
        ++row;
    }
    if (r.cursor_row != static_cast<int>(row) || r.cursor_column != 0)
        return "the cursor is not at the start of the row below the line after the run";
    return "";
}

std::string check(const RunRecord& clean_run, const RunRecord& r, const Expected& e,
                  const std::optional<std::string>& script_before, const std::optional<std::string>& batch_before) {
    if (r.result.end == sim::End::hang) return "hung: " + r.result.failure;
    if (r.result.end != sim::End::terminated) return "did not end through 4Ch: " + r.result.failure;

    std::vector<std::string> reports;
    std::string why;
    if (!read_reports(r.out, reports, why)) return why;
    int expected_exit = clean_run.result.exit_code;
    bool gives_back = true;
    switch (e.ending) {
    case Ending::clean:
        if (reports.size() != read_reports_count(clean_run)) return "a report where the tool should have gone on";
        if (r.script != clean_run.script) return "the script file differs from the clean run's";
        if (r.child_tails != clean_run.child_tails) return "the children differ from the clean run's";
        break;
    case Ending::report: {
        const char* text = kErrorTexts.at(e.number);
        size_t first = 0;
        if (e.after_clean_report) {
            std::vector<std::string> clean_reports;
            read_reports(clean_run.out, clean_reports, why);
            if (reports.empty() || reports[0] != clean_reports.at(0))
                return "the clean run's report does not come first";
            first = 1;
        }
        if (reports.size() <= first) return std::string("no report; expected \"") + text + "\"";
        for (size_t k = first; k < reports.size(); ++k)
            if (reports[k] != text) return "report \"" + reports[k] + "\"; expected \"" + text + "\"";
        expected_exit = e.number;
        break;
    }
    case Ending::brief: {
        std::string tail = std::string("\r\n") + e.text + "\r\n";
        if (!reports.empty()) return "a full-form report for a start-up error";
        if (r.out.size() < tail.size() || r.out.compare(r.out.size() - tail.size(), tail.size(), tail) != 0)
            return std::string("output does not end with \"") + e.text + "\"";
        expected_exit = 255;
        gives_back = false;
        break;
    }
    }
    if (r.result.exit_code != expected_exit)
        return "exit code " + std::to_string(r.result.exit_code) + ", expected " + std::to_string(expected_exit);

    // The short end gives back only the traps' vectors; DOS itself puts 24h back.
    for (int n = 0; n < 256; ++n) {
        if (!gives_back && n != 0x00 && n != 0x04 && n != 0x24) continue;
        if (!(r.vectors_after[n] == clean_run.vectors_before[n])) {
            char text[64];
            snprintf(text, sizeof text, "vector %02Xh not given back", n);
            return text;
        }
    }
    if (gives_back && r.break_after != clean_run.break_before) return "Ctrl-Break state not given back";
    if (!r.interrupts_enabled) return "interrupts left disabled";
    if (r.vector_changed_with_interrupts) return "a vector changed with interrupts enabled";

    if (r.console) {
        std::string screen = check_screen(r);
        if (!screen.empty()) return screen;
    }
    if (r.batch != batch_before) return "the batch file changed";
    if (r.script != script_before) {
        const std::string clean_script = clean_run.script.value_or("");
        if (!r.script || clean_script.compare(0, r.script->size(), *r.script) != 0 ||
            r.script->size() > clean_script.size())
            return "the script file holds neither its old bytes nor a prefix of the clean script";
    }
    return "";
}

// A scenario's clean run, with what its files held before it.
struct CleanRun {
    const Scenario* scenario;
    std::optional<std::string> batch_before, script_before;
    RunRecord run;
};

int sweep() {
    auto started = std::chrono::steady_clock::now();
    uint64_t runs = 0, faults = 0, broken = 0;
    size_t sites_tried = 0;
    const std::vector<Scenario> all = scenarios();
    // Every clean run first: the sites are named from all of them.
    std::vector<CleanRun> cleans;
    SiteBook book;
    for (const Scenario& scenario : all) {
        sim::load_case(scenario.run);
        CleanRun clean_run{&scenario, file_bytes("C:\\B.BAT"), file_bytes("C:\\VORDAX.OUT"), {}};
        clean_run.run = run_once(scenario.run, nullptr, true);
        ++runs;
        std::string problem =
            check(clean_run.run, clean_run.run, clean(), clean_run.script_before, clean_run.batch_before);
        if (problem.empty() && clean_run.run.result.end != sim::End::terminated) problem = "clean run did not end";
        if (!problem.empty()) {
            printf("BROKEN  %s, clean run: %s\n", scenario.name.c_str(), problem.c_str());
            ++broken;
            continue;
        }
        learn_sites(clean_run.run.log, book);
        cleans.push_back(std::move(clean_run));
    }
    std::set<uint32_t> sites_in_tool;
    std::set<Site> sites_met;
    for (const CleanRun& clean_entry : cleans) {
        const Scenario& scenario = *clean_entry.scenario;
        const cases::Case& c = scenario.run;
        const RunRecord& clean_run = clean_entry.run;
        const std::optional<std::string>& batch_before = clean_entry.batch_before;
        const std::optional<std::string>& script_before = clean_entry.script_before;
        const std::vector<sim::CallRecord>& log = clean_run.log;
        std::vector<Site> sites;
        for (const sim::CallRecord& record : log) sites.push_back(site_of(record, book));
        Context context{c.dos_major >= 3, false};
        for (const cases::File& f : c.files) context.script_read_only |= f.path == "VORDAX.OUT" && f.read_only;
        // Calls from the clean run's own report on belong to its end: a fault there adds a
        // report of its own after the clean one.
        size_t report_starts = log.size();
        for (size_t i = 0; i < log.size() && report_starts == log.size(); ++i)
            if (log[i].call == Call::direct_output) report_starts = i;
        std::map<Call, uint32_t> ordinal;
        size_t scenario_sites = 0, scenario_broken = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            const sim::CallRecord& record = log[i];
            if (!sim::call_can_fail(record.call)) continue;
            uint32_t at = ++ordinal[record.call];
            ++scenario_sites;
            sites_met.insert(sites[i]);
            sites_in_tool.insert(record.site);
            for (const Way& w : ways_for(record)) {
                for (bool persistent : {false, true}) {
                    sim::Fault fault;
                    fault.call = record.call;
                    fault.at = at;
                    fault.persistent = persistent;
                    fault.kind = w.kind;
                    fault.dos_error = w.dos_error;
                    fault.extended_error = w.extended;
                    fault.critical_code = w.code;
                    fault.character_device = w.character_device;
                    fault.short_count = w.short_to_one_less ? static_cast<uint16_t>(record.args[1] - 1) : 0;
                    Expected e = expected_end(log, sites, i, w, persistent, context);
                    e.after_clean_report = i > report_starts;
                    RunRecord r = run_once(c, &fault, false);
                    ++runs;
                    ++faults;
                    std::string why =
                        r.fired ? check(clean_run, r, e, script_before, batch_before) : "the fault never fired";
                    if (why.empty()) continue;
                    ++broken;
                    if (++scenario_broken <= 12)
                        printf("BROKEN  %s: %s call %u (%s, site %05Xh, log entry %zu), %s, %s: %s\n",
                               scenario.name.c_str(), sim::call_name(record.call), at, site_name(sites[i]), record.site,
                               i, way_name(w).c_str(), persistent ? "persistent" : "transient", why.c_str());
                }
            }
        }
        sites_tried += scenario_sites;
        printf("%-50s %5zu calls logged, %4zu can fail, %4zu broken\n", scenario.name.c_str(), log.size(),
               scenario_sites, scenario_broken);
    }
    // Every named site is met by some scenario, so that none of the tables above goes untried.
    for (int k = 0; k < static_cast<int>(Site::other); ++k)
        if (!sites_met.count(static_cast<Site>(k))) {
            printf("BROKEN  no scenario reaches the site \"%s\"\n", site_name(static_cast<Site>(k)));
            ++broken;
        }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printf("fault sweep: %llu runs, %zu call sites (%zu places in the tool), %llu faults tried, %llu broke an "
           "invariant (%.1f s)\n",
           static_cast<unsigned long long>(runs), sites_tried, sites_in_tool.size(),
           static_cast<unsigned long long>(faults), static_cast<unsigned long long>(broken), seconds);
    return broken == 0 ? 0 : 1;
}

}  // namespace

int main() { return sweep(); }
