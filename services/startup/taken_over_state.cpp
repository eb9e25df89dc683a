// Every take-over beside its give-back: the vectors, the timer-tick store, the interrupt
// controller's mask, Ctrl-Break checking; and the ends and the child that give them back.
#include "services/startup/environment.h"
#include "services/startup/taken_over_state.h"

#include "platform/tool_state.h"
#include "services/startup/program_state.h"

TOOL_STATE TakenOverState taken_over;

namespace {

constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kCascadeIrqBit = 0x04;
constexpr uint8_t kTimerIrqBit = 0x01;
constexpr uint8_t kModelWithCascade = 0xFC;  // its second interrupt controller hangs on IRQ 2

// The doubleword at 0000:0512h holds the timer-tick vector found at start-up.
constexpr machine::FarPtr kTimerTickStore = {0x0512, 0x0000};
constexpr machine::FarPtr kTimerTickStoreHigh = {0x0514, 0x0000};

void keep_timer_tick(machine::FarPtr tick) {
    machine::poke16(kTimerTickStore, tick.offset);
    machine::poke16(kTimerTickStoreHigh, tick.segment);
}

machine::FarPtr kept_timer_tick() { return {machine::peek16(kTimerTickStore), machine::peek16(kTimerTickStoreHigh)}; }

}  // namespace

void set_vector_quietly(uint8_t number, machine::FarPtr handler) {
    machine::interrupts_disable();
    machine::dos_set_vector(number, handler);
    machine::interrupts_enable();
}

// --- 00h: the start-up divide handler ---------------------------------------------------------

void take_startup_divide() {
    taken_over.divide_found = machine::dos_get_vector(vector::divide);
    set_vector_quietly(vector::divide, machine::handler_address(machine::Handler::startup_divide));
    taken_over.startup_divide_taken = true;
}

// The floating-point support has nothing to shut down; the divide vector gets back the value
// found before the start-up divide handler.
void give_back_startup_divide() {
    if (taken_over.startup_divide_taken) set_vector_quietly(vector::divide, taken_over.divide_found);
}

// --- the traps: 00h, 04h, 24h ------------------------------------------------------------------

void take_traps() {
    machine::interrupts_disable();
    taken_over.divide_saved = machine::dos_get_vector(vector::divide);
    taken_over.overflow_saved = machine::dos_get_vector(vector::overflow);
    taken_over.critical_saved = machine::dos_get_vector(vector::critical_error);
    machine::dos_set_vector(vector::divide, machine::handler_address(machine::Handler::divide_trap));
    machine::dos_set_vector(vector::overflow, machine::handler_address(machine::Handler::overflow_trap));
    machine::dos_set_vector(vector::critical_error, machine::handler_address(machine::Handler::critical_error));
    taken_over.traps_taken = true;
    machine::interrupts_enable();
}

void give_back_traps() {
    machine::interrupts_disable();
    machine::dos_set_vector(vector::divide, taken_over.divide_saved);
    machine::dos_set_vector(vector::overflow, taken_over.overflow_saved);
    machine::dos_set_vector(vector::critical_error, taken_over.critical_saved);
    machine::interrupts_enable();
}

// --- the spare vectors EFh, F0h and the timer-tick store --------------------------------------

void take_spare_vectors(uint8_t model_byte) {
    machine::interrupts_disable();
    if (model_byte == kModelWithCascade)
        machine::port_out(kPicMaskPort, static_cast<uint8_t>(machine::port_in(kPicMaskPort) & ~kCascadeIrqBit));
    taken_over.spare_ef_own = machine::dos_get_vector(vector::spare_keyboard);
    taken_over.spare_f0_own = machine::dos_get_vector(vector::spare_timer);
    machine::dos_set_vector(vector::spare_keyboard, machine::dos_get_vector(vector::keyboard));
    machine::dos_set_vector(vector::spare_timer, machine::dos_get_vector(vector::timer));
    keep_timer_tick(machine::dos_get_vector(vector::timer_tick));
    taken_over.spares_taken = true;
    machine::interrupts_enable();
}

// The timer interrupt stays masked while its vectors change.
void give_back_spare_vectors() {
    machine::interrupts_disable();
    machine::port_out(kPicMaskPort, static_cast<uint8_t>(machine::port_in(kPicMaskPort) | kTimerIrqBit));
    machine::dos_set_vector(vector::timer_tick, kept_timer_tick());
    machine::dos_set_vector(vector::keyboard, machine::dos_get_vector(vector::spare_keyboard));
    machine::dos_set_vector(vector::spare_keyboard, taken_over.spare_ef_own);
    machine::dos_set_vector(vector::spare_timer, taken_over.spare_f0_own);
    machine::port_out(kPicMaskPort, static_cast<uint8_t>(machine::port_in(kPicMaskPort) & ~kTimerIrqBit));
    machine::interrupts_enable();
}

// --- Ctrl-Break checking ------------------------------------------------------------------------

void take_break() {
    taken_over.break_state = machine::dos_get_break();
    machine::dos_set_break(0);
    taken_over.break_taken = true;
}

void give_back_break() { machine::dos_set_break(taken_over.break_state); }

// --- the ends -----------------------------------------------------------------------------------

void give_back_at_end() {
    if (taken_over.spares_taken) give_back_spare_vectors();
    if (taken_over.break_taken) give_back_break();
    if (taken_over.traps_taken) give_back_traps();
    give_back_startup_divide();
}

// A start-up error comes either during start-up, when the tool has taken over at most part of
// this, or from a memory call around a child, when it has taken over all of it again. This end
// gives back what would point into the tool's memory once DOS has freed it: the overflow trap
// (04h) and 00h; the critical-error vector 24h DOS itself puts back from the PSP at the
// terminate. EFh and F0h hold copies of the keyboard and timer vectors and 0000:0512h a copy
// of the timer tick's, none of them an address in the tool, so they are left as they are.
void give_back_after_startup_error() {
    if (taken_over.traps_taken) set_vector_quietly(vector::overflow, taken_over.overflow_saved);
    give_back_startup_divide();
}

// --- around a child ----------------------------------------------------------------------------

void give_back_before_child() {
    give_back_break();
    give_back_traps();
    machine::interrupts_disable();
    taken_over.before_child_keyboard = machine::dos_get_vector(vector::keyboard);
    taken_over.before_child_timer = machine::dos_get_vector(vector::timer);
    taken_over.before_child_timer_tick = machine::dos_get_vector(vector::timer_tick);
    machine::dos_set_vector(vector::keyboard, machine::dos_get_vector(vector::spare_keyboard));
    machine::dos_set_vector(vector::timer, machine::dos_get_vector(vector::spare_timer));
    machine::dos_set_vector(vector::timer_tick, kept_timer_tick());
    machine::dos_set_vector(vector::spare_keyboard, taken_over.spare_ef_own);
    machine::dos_set_vector(vector::spare_timer, taken_over.spare_f0_own);
    machine::dos_set_vector(vector::divide, taken_over.divide_found);
    machine::interrupts_enable();
}

void take_back_vectors_after_child() {
    machine::interrupts_disable();
    taken_over.divide_found = machine::dos_get_vector(vector::divide);
    machine::dos_set_vector(vector::divide, machine::handler_address(machine::Handler::startup_divide));
    machine::interrupts_enable();
    floating_point_setup();
    machine::interrupts_disable();
    machine::dos_set_vector(vector::spare_keyboard, machine::dos_get_vector(vector::keyboard));
    machine::dos_set_vector(vector::spare_timer, machine::dos_get_vector(vector::timer));
    machine::dos_set_vector(vector::timer, taken_over.before_child_timer);
    machine::dos_set_vector(vector::timer_tick, taken_over.before_child_timer_tick);
    machine::dos_set_vector(vector::keyboard, taken_over.before_child_keyboard);
    machine::interrupts_enable();
}

void take_back_traps_and_break() {
    take_traps();
    take_break();
}

// --- the floating-point support -----------------------------------------------------------------

void floating_point_setup() {
    // The tool does no floating-point work, so its floating-point support takes over no vectors;
    // what binds is the NO87 rule: the value is shown, and the coprocessor is chosen.
    machine::FarPtr value = environment_find("NO87=", 5);
    if (value.segment != 0 || value.offset != 0) {
        while (machine::peek8(value) == ' ') ++value.offset;
        if (machine::peek8(value) != 0) {
            // The value lies outside the data segment: it is written from a copy, in pieces.
            uint8_t piece[64];
            uint16_t held = 0;
            for (uint8_t byte; (byte = machine::peek8(value)) != 0; ++value.offset) {
                piece[held++] = byte;
                if (held == sizeof piece) {
                    machine::dos_write(1, piece, held);
                    held = 0;
                }
            }
            piece[held++] = 0x0D;
            if (held == sizeof piece) {
                machine::dos_write(1, piece, held);
                held = 0;
            }
            piece[held++] = 0x0A;
            machine::dos_write(1, piece, held);
        }
        program.uses_coprocessor = false;
        return;
    }
    program.uses_coprocessor = (machine::bios_equipment_list() & 0x0002) != 0;
}
