// Fatal error reports: their bytes, the key wait, the step address, and the end that follows.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "platform/machine.h"
#include "services/errors/message_catalogue.h"
#include "services/errors/raise_error.h"
#include "services/files/text_channels.h"
#include "services/strings/string_value.h"
#include "tests/harness/every_machine.h"
#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/sim_machine.h"

namespace {

using cases::report_bytes;

// Raises `number` inside a run of the tool, standard output redirected; returns the bytes shown.
std::string report_of(uint16_t number, sim::RunResult* result = nullptr) {
    sim::reset();
    sim::machine().stdout_to_file();
    sim::RunResult run = sim::run_in_tool([number] { raise_error(number); });
    if (result) *result = run;
    return sim::machine().stdout_bytes;
}

struct Report {
    uint16_t number;
    const char* text;
    int exit_code;
};

TEST(ErrorReport, FullFormOfEveryNumberTheToolRaises) {
    // clang-format off
    const Report kReports[] = {
        {5, "Illegal function call", 5},  {6, "Overflow", 6},
        {7, "Out of memory", 7},          {11, "Division by zero", 11},
        {14, "Out of string space", 14},  {24, "Device timeout", 24},
        {25, "Device fault", 25},         {27, "Out of paper", 27},
        {52, "Bad file name or number", 52}, {53, "File not found", 53},
        {54, "Bad file mode", 54},        {55, "File already open", 55},
        {57, "Device I/O error", 57},     {61, "Disk full", 61},
        {64, "Bad file name", 64},        {67, "Too many files", 67},
        {68, "Device unavailable", 68},   {70, "Permission denied", 70},
        {71, "Disk not ready", 71},       {72, "Disk-media error", 72},
        {75, "Path/File access error", 75}, {76, "Path not found", 76},
        // A text kept in the catalogue though no step raises its number.
        {62, "Input past end of file", 62},
        // Numbers without a text of their own.
        {1, "Unprintable error", 1},      {60, "Unprintable error", 60},
        {255, "Unprintable error", 255},
        // An internal error: full form, exit code 255.
        {0x9000, "String space corrupt", 255},
        {0x9001, "Unprintable error", 255},
    };
    // clang-format on
    for (const Report& r : kReports) {
        SCOPED_TRACE(r.number);
        sim::RunResult run;
        std::string out = report_of(r.number, &run);
        cases::Row row{{}, {.exit_code = r.exit_code, .out = report_bytes(r.text)}};
        cases::Outcome outcome;
        outcome.exit_code = run.end == sim::End::terminated ? std::optional<int>(run.exit_code) : std::nullopt;
        outcome.out = out;
        cases::check_outcome(row, outcome, "sim");
    }
}

TEST(ErrorReport, StartupErrorsHaveTheShortForm) {
    const Report kReports[] = {
        {0x9800, "Requires DOS 2.10 or later", 255},
        {0x9802, "Out of memory", 255},
        {0x9803, "DOS memory-arena error", 255},
        {0x9804, "Far heap corrupt", 255},
    };
    for (const Report& r : kReports) {
        sim::RunResult run;
        EXPECT_EQ(report_of(r.number, &run), "\r\n" + std::string(r.text) + "\r\n");
        EXPECT_EQ(run.exit_code, r.exit_code);
    }
}

// The overflow trap as it fires while a service entry runs.
SERVICE_ENTRY void overflow_inside_a_step() {
    NOTE_STEP();
    tool::overflow_trap();
}

// The traps raise their errors with the full report (an overflow inside a step is that step's
// illegal function call); under the start-up divide handler no step divides, so the tool is
// broken and ends at once, silently, with vector 00h as it found it.
TEST(ErrorReport, TrapsRaiseTheirErrors) {
    struct Trap {
        const char* name;
        void (*enter)();
        int exit_code;
        std::string out;
    };
    const Trap kTraps[] = {
        {"divide trap", [] { tool::divide_trap(); }, 11, report_bytes("Division by zero")},
        {"overflow trap", [] { tool::overflow_trap(); }, 6, report_bytes("Overflow")},
        {"overflow trap inside a step", [] { overflow_inside_a_step(); }, 5, report_bytes("Illegal function call")},
        {"divide under the start-up handler", [] { tool::startup_divide_fault(); }, 255, ""},
    };
    for (const Trap& trap : kTraps) {
        sim::reset();
        sim::machine().stdout_to_file();
        machine::FarPtr found = sim::machine().vector(0);
        sim::RunResult run = sim::run_in_tool(trap.enter);
        cases::Outcome outcome = sim::read_outcome(run, {});
        cases::check_outcome({{.name = trap.name}, {.exit_code = trap.exit_code, .out = trap.out}}, outcome, "sim");
        if (trap.exit_code == 255) EXPECT_TRUE(sim::machine().vector(0) == found) << trap.name;
    }
}

// The key wait comes only when standard input and standard output are both the console, and
// then reads exactly one key after emptying what was typed ahead.
TEST(ErrorReport, KeyWaitOnlyOnTheConsole) {
    struct Way {
        bool stdout_console, stdin_console, waits;
    };
    for (Way way :
         {Way{true, true, true}, Way{false, true, false}, Way{true, false, false}, Way{false, false, false}}) {
        SCOPED_TRACE(std::to_string(way.stdout_console) + std::to_string(way.stdin_console));
        sim::reset();
        sim::Machine& m = sim::machine();
        if (!way.stdout_console) m.stdout_to_file();
        if (!way.stdin_console) m.stdin_from_file("");
        m.type_ahead = {'a', 'b'};
        m.keys = {'x', 'y'};
        sim::RunResult run = sim::run_in_tool([] { raise_error(53); });
        ASSERT_EQ(run.end, sim::End::terminated) << run.failure;
        EXPECT_EQ(run.exit_code, 53);
        if (way.waits) {
            EXPECT_TRUE(m.type_ahead.empty());
            EXPECT_EQ(m.keys.size(), 1u);
        } else {
            EXPECT_EQ(m.type_ahead.size(), 2u);
            EXPECT_EQ(m.keys.size(), 2u);
        }
        cases::Outcome outcome;
        outcome.exit_code = run.exit_code;
        outcome.out = m.stdout_bytes;
        outcome.screen = m.screen_cells();
        cases::Expect expect{.exit_code = 53};
        if (way.stdout_console)
            expect.screen_rows = {{0, ""},
                                  {1, "File not found in module VORDAXIL at address ????:????"},
                                  {2, ""},
                                  {3, way.waits ? "Hit any key to return to system" : ""}};
        else
            expect.out = report_bytes("File not found");
        cases::check_outcome({{.name = "key wait"}, expect}, outcome, "sim");
    }
}

// After a call that should have raised; as a call of its own it also keeps the call before it
// from being compiled as a jump, which would make the caller's caller the call site.
void returned() { ADD_FAILURE() << "the call returned"; }

// A service entry that reaches another one, which raises.
SERVICE_ENTRY void open_nameless(uint16_t channel) {
    NOTE_STEP();
    StringValue empty{};
    channel_open(empty, channel, kOpenForReading);
}

// The address is that of the call in the tool's own code: the same site gives the same address
// on every run, different sites different addresses. An entry reached from another entry leaves
// the outer call site named; a raise outside any entry names its own call site. Every run first
// makes a step that ends well, at one site, so a report that kept an earlier step's address
// would show that one.
TEST(ErrorReport, StepAddressNamesTheCallSite) {
    struct Site {
        const char* name;
        std::function<void()> fail;
    };
    const Site kSites[] = {
        {"two entries deep",
         [] {
             open_nameless(1);
             returned();
         }},
        {"two entries deep, another site",
         [] {
             open_nameless(2);
             returned();
         }},
        {"one entry",
         [] {
             StringValue empty{};
             channel_open(empty, 3, kOpenForReading);
             returned();
         }},
        {"raised outside any entry", [] { raise_error(error::file_not_found); }},
        {"raised outside any entry, another site", [] { raise_error(error::path_not_found); }},
    };
    auto address_of = [](const Site& site) {
        sim::reset();
        sim::machine().stdout_to_file();
        sim::run_in_tool([&site] {
            StringValue done{};
            string_set_text(done, "a step that ends well");
            site.fail();
        });
        std::string out = sim::machine().stdout_bytes;
        size_t at = out.find(" at address ");
        return at == std::string::npos ? std::string() : out.substr(at + 12, 9);
    };
    std::set<std::string> seen;
    for (const Site& site : kSites) {
        SCOPED_TRACE(site.name);
        std::string address = address_of(site);
        EXPECT_EQ(address.size(), 9u);
        EXPECT_EQ(address_of(site), address) << "the same site on another run";
        EXPECT_TRUE(seen.insert(address).second) << address << " is another site's address too";
    }
}

// A flush that fails while the channels are closed after a report is reported in turn; the key
// wait still comes once, after the last report.
TEST(ErrorReport, FailedFlushAfterAReportIsReportedInTurn) {
    for (bool console : {false, true}) {
        SCOPED_TRACE(console ? "console" : "redirected");
        sim::reset();
        sim::Machine& m = sim::machine();
        if (!console) m.stdout_to_file();
        m.keys = {'x', 'y'};
        sim::RunResult run = sim::run_in_tool([&m] {
            StringValue name{};
            LineText line{};
            string_set_text(name, "C:\\OUT.TXT");
            string_set_text(line.long_line, "waiting in the buffer");
            line.bytes = line.long_line.bytes;
            line.length = line.long_line.length;
            channel_open(name, 202, kOpenForWriting);
            channel_write_line_text(202, line);
            m.faults.push_back({.call = sim::Call::write, .at = 1, .persistent = true, .dos_error = 5});
            raise_error(53);
        });
        ASSERT_EQ(run.end, sim::End::terminated) << run.failure;
        EXPECT_EQ(run.exit_code, 75);
        if (console) {
            EXPECT_EQ(m.keys.size(), 1u);
        } else {
            cases::Row row{
                {}, {.exit_code = 75, .out = report_bytes("File not found") + report_bytes("Path/File access error")}};
            cases::Outcome outcome = sim::read_outcome(run, {});
            cases::check_outcome(row, outcome, "sim");
            EXPECT_EQ(m.keys.size(), 2u);
        }
    }
}

// The catalogue lies in the DOS program byte for byte.
TEST(ErrorReport, CatalogueBytesAreInTheDosProgram) {
    std::ifstream exe(cases::default_exe_path(), std::ios::binary);
    if (!exe) GTEST_SKIP() << "no VORDAXIL.EXE at " << cases::default_exe_path();
    std::string bytes((std::istreambuf_iterator<char>(exe)), std::istreambuf_iterator<char>());
    std::string catalogue(errors::kMessageCatalogue.bytes, sizeof(errors::kMessageCatalogue.bytes));
    EXPECT_EQ(catalogue.substr(0, 8), "<<FMSG>>");
    EXPECT_EQ(catalogue.substr(catalogue.size() - 2), "\xFF\xFF");
    EXPECT_NE(bytes.find(catalogue), std::string::npos);
}

// A missing batch file, on every machine, on a redirected standard output and on the console.
std::vector<cases::Row> missing_file_rows() {
    using cases::Case;
    std::vector<cases::Row> rows;
    rows.push_back({Case{.name = "missing batch file, redirected", .tail = " NOSUCH[X]"},
                    {.exit_code = 53, .out = report_bytes("File not found"), .vectors_unchanged = true}});
    // The screen is recorded on the DOS machines only; the console under Wine has its own test.
    Case console{
        .name = "missing batch file, on the console: key wait", .machines = cases::on_both, .tail = " NOSUCH[X]"};
    console.stdout_redirected = false;
    console.keys = "k";
    rows.push_back({console,
                    {.exit_code = 53,
                     .screen_rows = {{0, ""},
                                     {1, "File not found in module VORDAXIL at address ????:????"},
                                     {2, ""},
                                     {3, "Hit any key to return to system"},
                                     {4, ""}},
                     .keys_left = 0,
                     .vectors_unchanged = true}});
    return rows;
}

class ErrorReportTable : public cases::OnEveryMachine {};
TEST_P(ErrorReportTable, MissingBatchFile) { cases::check_rows_on(GetParam(), missing_file_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(ErrorReportTable);

}  // namespace
