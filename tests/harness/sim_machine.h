// Running the tool on the simulated machine: a Case in, an Outcome out, and the machine itself
// (platform/sim/sim.h) for tests that need more.
//
//   run_on_sim(c)            lays the case onto a fresh machine, runs the tool, reads the outcome
//   run_on_sim(c, adjust)    the same, with `adjust` changing the machine just before the run
//                            (faults, a drive, a child program, a smaller memory)
//   sim::reset()             a fresh machine; sim::machine() every part of it
//   sim::run_tool()          the tool from its entry; sim::RunResult tells how it ended
//   sim::run_in_tool(body)   start-up, body, the normal end: services can be called directly
//   sim::run_body(body)      any body under the machine's exit point
//
// A run that does not end through DOS (a hang caught by the bound on calls, a key wait with no
// key left) is a test failure naming the case.
#pragma once

#include <functional>

#include "platform/sim/sim.h"
#include "tests/harness/case.h"
#include "tests/harness/run_in_tool.h"

namespace sim {

// A fresh machine holding the case: its files and folders on C:, environment, DOS version,
// Ctrl-Break state, standard handles, keys, screen and command tail.
void load_case(const cases::Case& c);

// The outcome of a run on the machine as it is now; `before` holds what was read before the run.
cases::Outcome read_outcome(const RunResult& result, const cases::Outcome& before);

// The vectors a Case outcome records, as they are now.
cases::Vectors read_vectors();

// After the run: the case's line after the run, when it has one, through DOS to the console.
void print_line_after(const cases::Case& c);

}  // namespace sim

cases::Outcome run_on_sim(const cases::Case& c, const std::function<void(sim::Machine&)>& adjust = {});
