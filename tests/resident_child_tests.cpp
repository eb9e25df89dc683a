// A child that stays resident (31h, 27h), as the interpreter itself or as a program the command
// interpreter runs, leaves its block above the tool. The run ends as after any other child: the
// child's exit code, no report, no key wait; the resident block stays as DOS keeps it, and the
// next run in the same session works as the first did.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sim/sim.h"
#include "tests/dos_image/image_limits.h"
#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

constexpr char kScript[] = "REM the script\r\n";

struct Resident {
    const char* name;
    const char* comspec;  // null: the machine's own COMMAND.COM
    const char* interpreter;
    const char* options;
    int exit_code;
    const char* tail_recorded;  // the tail CHILD.COM got, without its count byte and CR
};

// CHILD.COM's "/T" stays resident through 31h with the exit code of "/E"; "/K" through 27h,
// which has none. The last row runs after the resident ones in the same DOSBox start.
// clang-format off
const Resident kResidents[] = {
    {"COMSPEC stays resident with 31h, exit code 5", "C:\\CHILD.COM", "X", "/E5 /T", 5,
     "/C X /E5 /T C:\\VORDAX.OUT"},
    {"COMSPEC stays resident with 31h, exit code 0", "C:\\CHILD.COM", "X", "/E0 /T", 0,
     "/C X /E0 /T C:\\VORDAX.OUT"},
    {"COMSPEC stays resident with 27h", "C:\\CHILD.COM", "X", "/E5 /K", 0, "/C X /E5 /K C:\\VORDAX.OUT"},
    {"through COMMAND.COM, the interpreter stays resident with 31h", nullptr, "C:\\CHILD.COM", "/E5 /T", 0,
     " /E5 /T C:\\VORDAX.OUT"},
    {"through COMMAND.COM, the interpreter stays resident with 27h", nullptr, "C:\\CHILD.COM", "/K", 0,
     " /K C:\\VORDAX.OUT"},
    {"an ordinary child after the resident ones", "C:\\CHILD.COM", "X", "/E7", 7, "/C X /E7 C:\\VORDAX.OUT"},
};
// clang-format on

Case resident_case(const Resident& r) {
    Case run;
    run.name = r.name;
    run.machines = on_both;  // DOS's script file, DOS's resident programs
    run.tail = " RES[RUN]";
    if (r.comspec) run.env = {std::string("COMSPEC=") + r.comspec};
    run.files = {{"RES.BAT", crlf_lines({"[RUN]", std::string("INTERPRETER=") + r.interpreter,
                                         std::string("OPTIONS=") + r.options, "REM the script", "[ENDSCRIPT]"})}};
    return run;
}

std::vector<Row> resident_rows() {
    std::vector<Row> rows;
    for (const Resident& r : kResidents) {
        Expect expect;
        expect.exit_code = r.exit_code;
        expect.out = "";
        expect.files = {{"VORDAX.OUT", kScript}};
        const std::string tail = r.tail_recorded;
        expect.child_tails = std::vector<std::string>{static_cast<char>(tail.size()) + tail + "\r"};
        rows.push_back({resident_case(r), expect});
    }
    // On the console, standard input too: no report, and the key typed is still there.
    Row console = rows[0];
    console.run.name = "COMSPEC stays resident, the console in and out";
    console.run.stdout_redirected = false;
    console.run.stdin_redirected = false;
    console.run.keys = "x";
    console.expect.out.reset();
    console.expect.keys_left = 1;
    rows.insert(rows.end() - 1, console);
    return rows;
}

class ResidentChild : public OnEveryMachine {};
TEST_P(ResidentChild, EndsAsAnyChild) { check_rows_on(GetParam(), resident_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(ResidentChild);

// On the simulated machine, what DOS is left with: the resident block where the child left it,
// and no resize of the tool's block after the child, whether the resident block lies directly
// above the tool (nothing to grow into) or above a hole the command interpreter left.
TEST(ResidentChildOnSim, TheResidentBlockStaysAndTheToolsBlockIsNotGrown) {
    for (int row : {0, 3}) {
        const Resident& r = kResidents[row];
        SCOPED_TRACE(r.name);
        Outcome outcome = run_on_sim(resident_case(r));
        EXPECT_EQ(outcome.exit_code, r.exit_code);
        const sim::Machine& m = sim::machine();
        size_t resident_blocks = 0;
        for (const sim::Machine::Block& b : m.arena) resident_blocks += b.owner == 0x7002;
        EXPECT_EQ(resident_blocks, 2u) << "the resident program's block and its environment's copy";
        bool exec_seen = false;
        for (const sim::CallRecord& call : m.log) {
            exec_seen |= call.call == sim::Call::exec;
            EXPECT_FALSE(exec_seen && call.call == sim::Call::resize_block) << "the block resized after the child";
        }
        EXPECT_EQ(m.child_result >> 8, row == 0 ? 3 : 0) << "how the child ended, as 4Dh tells it";
    }
}

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In one DOSBox start: CHILD.COM started directly; a run whose interpreter stays resident;
// CHILD.COM started directly again; a second run. Each CHILD.COM records the largest free block
// once it has shrunk its own. The console is standard input and output throughout: a report's
// key wait would stop the batch file.
TEST(ResidentChildInDosbox, MemoryAfterTheRunAndASecondRun) {
    std::string why;
    if (!dosbox_available(&why)) GTEST_SKIP() << why;
    char folder_name[] = "/tmp/vordaxil-resident-XXXXXX";
    ASSERT_NE(mkdtemp(folder_name), nullptr);
    const fs::path folder = folder_name;
    fs::copy_file(default_exe_path(), folder / "VORDAXIL.EXE");
    fs::copy_file(default_child_path(), folder / "CHILD.COM");
    std::ofstream(folder / "RES.BAT", std::ios::binary)
        << crlf_lines({"[STAY]", "INTERPRETER=X", "OPTIONS=/E5 /T", "REM", "[ENDSCRIPT]", "[RUN]", "INTERPRETER=X",
                       "OPTIONS=/E6", "REM", "[ENDSCRIPT]"});
    auto level = [](int n) {
        return "IF ERRORLEVEL " + std::to_string(n) + " IF NOT ERRORLEVEL " + std::to_string(n + 1) + " ECHO " +
               std::to_string(n) + ">>LEVELS.TXT";
    };
    std::string command = std::string("'") + VORDAXIL_DOSBOX_RUN + "' '" + folder.string() +
                          "' 'SET COMSPEC=C:\\CHILD.COM' 'C:\\CHILD.COM /E0' 'VORDAXIL RES[STAY]' '" + level(5) +
                          "' 'C:\\CHILD.COM /E0' 'VORDAXIL RES[RUN]' '" + level(6) + "'";
    int status = std::system(command.c_str());
    std::optional<std::vector<ChildRecord>> records = read_child_log(read_bytes(folder / "CHILD.LOG"));
    std::string levels = read_bytes(folder / "LEVELS.TXT");
    fs::remove_all(folder);
    ASSERT_EQ(status, 0) << command;
    ASSERT_TRUE(records && records->size() == 4) << "the DOSBox run left no four CHILD.COM records";
    EXPECT_EQ(levels, "5\r\n6\r\n") << "the exit codes of the two runs";
    const int64_t direct_before = (*records)[0].largest_free, first_run = (*records)[1].largest_free;
    const int64_t direct_after = (*records)[2].largest_free, second_run = (*records)[3].largest_free;
    // Above the resident block all memory is free again: the largest block that the resident
    // program found is the one found after it, less the block of the CHILD.COM that measures
    // (under 2 KB). Below it lies what the tool gave back at its end, which DOS fits its next
    // small blocks into.
    EXPECT_GT(first_run - direct_after, 0);
    EXPECT_LT((first_run - direct_after) * 16, 2048) << "more than CHILD.COM's own block is missing";
    EXPECT_LT(direct_after, direct_before) << "the resident block is gone";
    // The second run takes from its child no more than the limit of any run.
    EXPECT_GT(direct_after - second_run, 16);
    EXPECT_LE((direct_after - second_run) * 16, dos_image::kChildMemoryLimit);
}

}  // namespace
}  // namespace cases
