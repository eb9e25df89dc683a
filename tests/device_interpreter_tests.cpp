// A COMSPEC that names a character device opens as the device under any extension, and DOS asked
// to run it hangs. The tool refuses it with error 5 before anything is given back or launched:
// the script file written, no child, every vector as before the run.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace cases {
namespace {

constexpr const char* kDevices[] = {"NUL", "NUL.COM", "C:\\NUL.EXE", "con", "AUX.EXE", "PRN"};

std::vector<Row> device_rows() {
    std::vector<Row> rows;
    for (const char* device : kDevices) {
        Case run;
        run.name = std::string("COMSPEC=") + device;
        run.machines = on_both;  // COMSPEC is checked on DOS
        run.tail = " B[RUN]";
        run.env = {std::string("COMSPEC=") + device};
        run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=P", "O=/E9", "s"})}};
        Expect expect{.exit_code = 5,
                      .out = report_bytes("Illegal function call"),
                      .files = {{"VORDAX.OUT", "s\r\n"}},
                      .child_tails = std::vector<std::string>{},
                      .vectors_unchanged = true};
        rows.push_back({run, expect});
    }
    return rows;
}

class ComspecDevice : public OnEveryMachine {};
TEST_P(ComspecDevice, IsRefused) { check_rows_on(GetParam(), device_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(ComspecDevice);

// Nothing of the launch has happened: the memory block was never shrunk for a child.
TEST(ComspecDeviceOnSim, RefusedBeforeTheMemoryIsGivenBack) {
    const Row row = device_rows()[1];
    size_t resizes_before_launch = 0;
    {
        Case quiet = row.run;
        quiet.files = {{"B.BAT", "[OTHER]\r\n"}};
        run_on_sim(quiet);
        resizes_before_launch = sim::machine().count(sim::Call::resize_block);
    }
    Outcome outcome = run_on_sim(row.run);
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_EQ(sim::machine().count(sim::Call::resize_block), resizes_before_launch);
    EXPECT_EQ(sim::machine().count(sim::Call::exec), 0u);
}

}  // namespace
}  // namespace cases
