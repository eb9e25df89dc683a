// Ctrl-Break checking as DOS sees it, call by call on the simulated machine: off while the tool
// runs, as found while the child runs, off again after it, as found at the end.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/sim_machine.h"

namespace {

// The calls that set Ctrl-Break checking, each as its state, and the child's start as "X".
std::string break_sets_and_child() {
    std::string seen;
    for (const sim::CallRecord& r : sim::machine().log) {
        if (r.call == sim::Call::set_break) seen += r.args[0] ? '1' : '0';
        if (r.call == sim::Call::exec) seen += 'X';
    }
    return seen;
}

TEST(CtrlBreak, OffWhileTheToolRunsAndAsFoundAroundIt) {
    struct Way {
        bool on;
        const char* sets;  // set_break's states around the child's start
    };
    // Found off, it stays off: the tool has nothing to switch off and nothing to give back.
    for (const Way& way : {Way{true, "01X01"}, Way{false, "X"}}) {
        SCOPED_TRACE(way.on ? "BREAK ON" : "BREAK OFF");
        cases::Case run{.name = "break", .tail = " B[RUN]", .break_on = way.on};
        run.files = {{"B.BAT", cases::crlf_lines({"[RUN]", "I=PROG", "O=NONE", "script"})}};
        cases::Outcome outcome = run_on_sim(run, [](sim::Machine& m) { m.log_calls = true; });
        ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
        EXPECT_EQ(break_sets_and_child(), way.sets);
        ASSERT_EQ(sim::machine().children.size(), 1u);
        EXPECT_EQ(sim::machine().children.front().context.break_state, way.on ? 1 : 0);
        EXPECT_EQ(outcome.break_after, way.on ? 1 : 0);
    }
}

}  // namespace
