#include "tests/harness/run_in_tool.h"

#include "services/startup/startup.h"
#include "services/ends/termination.h"

namespace sim {

RunResult run_in_tool(const std::function<void()>& body) {
    return run_body([&body] {
        startup_take_over();
        body();
        end_program(0);
    });
}

}  // namespace sim
