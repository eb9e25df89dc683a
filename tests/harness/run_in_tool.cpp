/*
 * Wraps a body in start-up and normal end; start-up returning false leads to the DOS 1 end.
 */
#include "tests/harness/run_in_tool.h"

#include "services/ends/termination.h"
#include "services/startup/startup.h"

namespace sim {

RunResult run_in_tool(const std::function<void()>& body) {
    return run_body([&body] {
        if (!startup_take_over()) end_under_dos1();
        body();
        end_program(0);
    });
}

}  // namespace sim
