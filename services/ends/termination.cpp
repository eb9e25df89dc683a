// The ends of the tool. Every one of them closes the text channels first, so that buffered lines
// reach the disk, and gives back what start-up took over before DOS's terminate.
#include "services/ends/termination.h"
#include "platform/tool_state.h"

#include "platform/machine.h"
#include "services/console/console.h"
#include "services/errors/error_report.h"
#include "services/files/temporary_file.h"
#include "services/files/text_channels.h"
#include "services/startup/program_state.h"
#include "services/startup/taken_over_state.h"

namespace {

[[noreturn]] AFTER_CHILD void give_back_and_terminate(machine::ExitCode exit_code) {
    temporary_file_remove();
    console_restore();
    startup::give_back_at_end();
    machine::dos_terminate(exit_code);
}

}  // namespace

AFTER_CHILD void end_program(machine::ExitCode exit_code) {
    channels_close_all_at_end();
    give_back_and_terminate(exit_code);
}

AFTER_CHILD void end_after_report(uint8_t exit_code) {
    // A flush that fails in here is reported in turn and comes back through this end; the
    // channel concerned is gone by then, so the key wait comes once, after the last report.
    channels_close_all_at_end();
    if (key_wait_wanted()) key_wait();
    give_back_and_terminate(exit_code);
}

namespace tool {

// No step divides while the start-up divide handler is in place, so a divide error under it
// means the tool itself is broken: vector 00h gets back what the handler replaced, and the
// program ends as after an internal error, without a report (the services may be half set up).
AFTER_CHILD void startup_divide_fault() {
    temporary_file_remove();
    startup::give_back_startup_divide();
    machine::dos_terminate(exit_code::internal_error);
}

}  // namespace tool

AFTER_CHILD void end_after_startup_error() {
    channels_close_all_at_end();
    temporary_file_remove();
    // Only a memory failure around a child comes here with the screen used; the cursor is then
    // shown again, below the report.
    console_restore();
    startup::give_back_after_startup_error();
    machine::dos_terminate(exit_code::startup_error);
}

void end_under_dos1() { machine::dos1_terminate(); }
