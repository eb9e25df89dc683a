// The ends of the tool. Every one of them closes the text channels first, so that buffered lines
// reach the disk, and gives back what start-up took over before DOS's terminate.
#include "services/startup/termination.h"

#include "platform/machine.h"
#include "services/console/console.h"
#include "services/errors/error_report.h"
#include "services/files/temporary_file.h"
#include "services/files/text_channels.h"
#include "services/startup/program_state.h"
#include "services/startup/taken_over_state.h"

namespace {

constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kTimerIrqBit = 0x01;

machine::FarPtr timer_tick_found() {
    return {machine::peek16(kTimerTickStore),
            machine::peek16({static_cast<uint16_t>(kTimerTickStore.offset + 2), kTimerTickStore.segment})};
}

void give_back_spare_vectors() {
    machine::interrupts_disable();
    machine::port_out(kPicMaskPort, static_cast<uint8_t>(machine::port_in(kPicMaskPort) | kTimerIrqBit));
    machine::dos_set_vector(vector::timer_tick, timer_tick_found());
    machine::dos_set_vector(vector::keyboard, machine::dos_get_vector(vector::spare_keyboard));
    machine::dos_set_vector(vector::spare_keyboard, taken_over.spare_ef_own);
    machine::dos_set_vector(vector::spare_timer, taken_over.spare_f0_own);
    machine::port_out(kPicMaskPort, static_cast<uint8_t>(machine::port_in(kPicMaskPort) & ~kTimerIrqBit));
    machine::interrupts_enable();
}

// The floating-point support has nothing to shut down; the divide vector gets back the value
// found before the start-up divide handler.
void give_back_divide_found() {
    if (taken_over.startup_divide_taken) set_vector_quietly(vector::divide, taken_over.divide_found);
}

[[noreturn]] void give_back_and_terminate(uint8_t exit_code) {
    temporary_file_remove();
    console_restore();
    if (taken_over.spares_taken) give_back_spare_vectors();
    if (taken_over.break_taken) machine::dos_set_break(taken_over.break_state);
    if (taken_over.traps_taken) give_back_traps();
    give_back_divide_found();
    machine::dos_terminate(exit_code);
}

}  // namespace

void end_program(uint8_t exit_code) {
    channels_close_all_at_end();
    give_back_and_terminate(exit_code);
}

void end_after_report(uint8_t exit_code) {
    // A flush that fails in here is reported in turn and comes back through this end; the
    // channel concerned is gone by then, so the key wait comes once, after the last report.
    channels_close_all_at_end();
    if (program.stdin_is_console && program.stdout_is_console) key_wait();
    give_back_and_terminate(exit_code);
}

namespace tool {

// No step divides while the start-up divide handler is in place, so a divide error under it
// means the tool itself is broken: vector 00h gets back what the handler replaced, and the
// program ends as after an internal error, without a report (the services may be half set up).
void startup_divide_fault() {
    temporary_file_remove();
    give_back_divide_found();
    machine::dos_terminate(exit_code::internal_error);
}

}  // namespace tool

void end_after_startup_error() {
    channels_close_all_at_end();
    temporary_file_remove();
    if (taken_over.traps_taken) {
        machine::interrupts_disable();
        machine::dos_set_vector(vector::overflow, taken_over.overflow_saved);
        machine::interrupts_enable();
    }
    give_back_divide_found();
    machine::dos_terminate(exit_code::startup_error);
}
