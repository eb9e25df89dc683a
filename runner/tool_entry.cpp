// The tool's entry from the platform: start-up, then the runner, as a C run-time's start calls
// main. It sits above the services, so start-up never reaches up into the runner, and it takes
// start-up's one end of its own, under DOS 1, as the runner takes the run's.
#include "platform/machine.h"
#include "runner/runner.h"
#include "services/ends/termination.h"
#include "services/startup/startup.h"

namespace tool {

void tool_entry() {
    if (!startup_take_over()) end_under_dos1();
    runner_entry();
}

}  // namespace tool
