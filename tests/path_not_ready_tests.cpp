// A critical error met while looking into a folder of PATH (a drive with no disk in it) passes
// that folder over, as a missing drive is: the copy found later runs, and a name found nowhere is
// "File not found". DOS lets a call fail from 3.1 on; before, and for a batch file named with its
// drive, the critical error is the tool's report. On the simulated machine only: DOSBox raises no
// critical errors.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

constexpr uint8_t kNotReady = 0x02, kGeneralFailure = 0x0C;

Case search_case(const std::string& path, const std::string& tail = " K[X]") {
    Case run;
    run.name = path + tail;
    run.machines = on_sim;
    run.tail = tail;
    run.env = {"PATH=" + path};
    run.dirs = {"SUB"};
    run.files = {{"SUB\\K.BAT", crlf_lines({"[X]", "INTERPRETER=REM", "OPTIONS=NONE", "found in SUB", "[ENDSCRIPT]"})}};
    return run;
}

const Expect kFoundInSub{.out = "", .files = {{"VORDAX.OUT", "found in SUB\r\n"}}};

Expect report_of(int number, const char* text) {
    return {.exit_code = number, .out = report_bytes(text), .files = {{"VORDAX.OUT", std::nullopt}}};
}

// Drive A: holds no disk: every open on it meets `code`.
Outcome run_with_empty_drive_a(const Case& run, uint8_t code) {
    return run_on_sim(run, [code](sim::Machine& m) {
        m.add_drive(0);
        m.drives[0].critical_error = code;
    });
}

TEST(PathNotReady, AnEmptyDriveInPathIsPassedOver) {
    struct Row {
        Case run;
        uint8_t code;
        Expect expect;
    };
    Case dos3 = search_case("A:\\;C:\\SUB");
    dos3.dos_major = 3;
    dos3.dos_minor = 0;
    const std::vector<Row> rows = {
        {search_case("A:\\;C:\\SUB"), kNotReady, kFoundInSub},
        {search_case("A:\\;C:\\SUB"), kGeneralFailure, kFoundInSub},
        {search_case("A:\\;A:\\BIN;C:\\SUB"), kNotReady, kFoundInSub},
        {search_case("A:\\"), kNotReady, report_of(53, "File not found")},
        {search_case("A:\\;C:\\NOSUCH"), kGeneralFailure, report_of(53, "File not found")},
        // Named with its drive, the batch file's own open meets the critical error.
        {search_case("C:\\SUB", " A:K[X]"), kNotReady, report_of(71, "Disk not ready")},
        {search_case("C:\\SUB", " A:K[X]"), kGeneralFailure, report_of(57, "Device I/O error")},
        // DOS 3.0 cannot fail the call: the report, as before.
        {dos3, kNotReady, report_of(71, "Disk not ready")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.run.name + " (code " + std::to_string(row.code) + ")");
        check_outcome({row.run, row.expect}, run_with_empty_drive_a(row.run, row.code), "sim");
    }
}

// Every critical error the fault sweep puts on a call, on a disk and on a character device, and
// behind a sharing conflict, at the opens and the close of the search's looks into PATH folders:
// the open in C:\NONE passes over to C:\SUB; the open there passes over, so the name is found
// nowhere; the close of the file found is not checked.
TEST(PathNotReady, EveryCriticalErrorAtALookIntoAPathFolder) {
    struct Way {
        uint8_t code;
        bool character_device;
        uint16_t extended;
    };
    std::vector<Way> ways;
    for (uint8_t code : {0x00, 0x01, 0x02, 0x03, 0x07, 0x09, 0x0A, 0x0C})
        for (bool character : {false, true}) ways.push_back({code, character, 0});
    ways.push_back({0x02, false, 0x20});
    ways.push_back({0x02, true, 0x21});
    struct Site {
        const char* name;
        sim::Call call;
        uint32_t at;  // the current folder's open is the first
        Expect expect;
    };
    const Site sites[] = {
        {"open in C:\\NONE", sim::Call::open, 2, kFoundInSub},
        {"open in C:\\SUB", sim::Call::open, 3, report_of(53, "File not found")},
        {"close in C:\\SUB", sim::Call::close, 1, kFoundInSub},
    };
    const Case run = search_case("C:\\NONE;C:\\SUB");
    for (const Site& site : sites)
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(site.name) + ", code " + std::to_string(w.code) +
                         (w.character_device ? " on a device" : " on a disk") + ", ext " + std::to_string(w.extended));
            sim::Fault fault{.call = site.call,
                             .at = site.at,
                             .kind = sim::FaultKind::critical_error,
                             .extended_error = w.extended,
                             .critical_code = w.code,
                             .character_device = w.character_device};
            Outcome outcome = run_on_sim(run, [&fault](sim::Machine& m) { m.faults.push_back(fault); });
            EXPECT_EQ(sim::machine().faults[0].fired, 1u);
            check_outcome({run, site.expect}, outcome, "sim");
        }
}

}  // namespace
}  // namespace cases
