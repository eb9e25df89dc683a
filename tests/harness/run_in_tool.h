// A test hook on the simulated machine: the tool's start-up, a body that calls services
// directly, and the normal end. Kept with the tests, so that the sim platform reaches the core
// through the tool:: entries alone; built without GoogleTest, for the fuzz targets too.
#pragma once

#include <functional>

#include "platform/sim/sim.h"

namespace sim {

// Runs the tool's start-up, then body, then the normal end with exit code 0, under
// sim::run_body's exit point.
RunResult run_in_tool(const std::function<void()>& body);

}  // namespace sim
