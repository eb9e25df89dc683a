// Raising an error: the step address, the report, and the end that follows it.
#include "services/errors/raise_error.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/ends/termination.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/error_report.h"

namespace {

struct ErrorState {
    const void* step_return_address;
    uint8_t step_depth;
};

AFTER_CHILD_STATE ErrorState state;

bool is_startup_error(uint16_t number) { return number >= 0x9800 && number <= 0x98FF; }
bool is_run_time_error(uint16_t number) { return number >= 1 && number <= 255; }

// True while a service entry is running (the overflow trap tells its two errors apart by it).
bool inside_step() { return state.step_depth != 0; }

}  // namespace

StepScope::StepScope(const void* return_address) {
    if (state.step_depth == 0) state.step_return_address = return_address;
    ++state.step_depth;
}

StepScope::~StepScope() { --state.step_depth; }

// A raise outside any service entry (the runner's own, or a trap between steps) is a step of its
// own: the report names its call site, not the last step that ended well. A raise never
// returns, so the step never ends: it is opened in place, as StepScope's constructor would.
AFTER_CHILD SERVICE_ENTRY void raise_error(uint16_t number) {
    if (state.step_depth++ == 0) state.step_return_address = __builtin_return_address(0);
    if (is_startup_error(number)) {
        errors::write_short_report(number);
        end_after_startup_error();
    }
    errors::write_full_report(number, machine::step_address(state.step_return_address));
    end_after_report(is_run_time_error(number) ? static_cast<uint8_t>(number) : exit_code::internal_error);
}

namespace tool {

static_assert(errors::kept_after_child(error::division_by_zero) && errors::kept_after_child(error::overflow) &&
                  errors::kept_after_child(error::illegal_function_call),
              "the traps stay in place after a child");
AFTER_CHILD void divide_trap() { raise_error(error::division_by_zero); }

AFTER_CHILD void overflow_trap() { raise_error(inside_step() ? error::illegal_function_call : error::overflow); }

}  // namespace tool
