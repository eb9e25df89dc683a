// The tool's entry from the platform: start-up, then the runner, as a C run-time's start calls
// main. It sits above the services, so start-up never reaches up into the runner.
#include "platform/machine.h"
#include "runner/runner.h"
#include "services/startup/startup.h"

namespace tool {

void tool_entry() {
    startup_take_over();
    runner_entry();
}

}  // namespace tool
