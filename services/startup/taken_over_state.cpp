// Every take-over beside its give-back: the vectors, the timer-tick store, the interrupt
// controller's mask, Ctrl-Break checking; and the ends and the child that give them back.
#include "services/startup/taken_over_state.h"

#include "platform/pc_memory.h"
#include "platform/tool_state.h"
#include "services/startup/floating_point.h"
#include "services/startup/program_state.h"

namespace {

// The vectors kept to give back, by their places in TakenOverState::kept.
namespace kept {
constexpr uint8_t divide_found = 0;    // 00h before the start-up divide handler (or after a child)
constexpr uint8_t divide_saved = 1;    // 00h under the divide trap: the start-up divide handler
constexpr uint8_t overflow_saved = 2;  // 04h before the overflow trap
constexpr uint8_t critical_saved = 3;  // 24h before the critical-error handler
constexpr uint8_t spare_ef_own = 4;    // EFh and F0h as they were before the tool started
constexpr uint8_t spare_f0_own = 5;
constexpr uint8_t before_child_keyboard = 6;  // 09h, 08h and 1Ch as the tool had them, put back
constexpr uint8_t before_child_timer = 7;     // after a child
constexpr uint8_t before_child_timer_tick = 8;
constexpr uint8_t count = 9;
}  // namespace kept

struct TakenOverState {
    machine::FarPtr kept[kept::count];
    uint8_t break_state;        // DOS Ctrl-Break checking to give back
    bool startup_divide_taken;  // the start-up divide handler is in 00h
    bool traps_taken;           // the divide, overflow and critical-error traps
    bool spares_taken;          // EFh, F0h and the timer-tick store
    bool break_taken;           // Ctrl-Break checking switched off
};

AFTER_CHILD_STATE TakenOverState taken_over;

constexpr uint8_t kCascadeIrqBit = 0x04;
constexpr uint8_t kTimerIrqBit = 0x01;
constexpr uint8_t kModelWithCascade = 0xFC;  // its second interrupt controller hangs on IRQ 2

// The doubleword at 0000:0512h holds the timer-tick vector found at start-up.
constexpr machine::FarPtr kTimerTickStore = {machine::pc_memory::timer_tick_store,
                                             machine::pc_memory::vector_table_segment};
constexpr machine::FarPtr kTimerTickStoreHigh = {machine::pc_memory::timer_tick_store + 2,
                                                 machine::pc_memory::vector_table_segment};

void keep_timer_tick(machine::FarPtr tick) {
    machine::poke16(kTimerTickStore, tick.offset);
    machine::poke16(kTimerTickStoreHigh, tick.segment);
}

machine::FarPtr kept_timer_tick() { return {machine::peek16(kTimerTickStore), machine::peek16(kTimerTickStoreHigh)}; }

// The vector moves are rows of data, each one step, done in the order written (interrupts are
// disabled around each list): a list of calls would cost every move its own code.
enum class Move : uint8_t {
    // From the vector `number`:
    keep,       // kept[from] = the vector
    keep_tick,  // the timer-tick store = the vector
    // Into the vector `number`:
    copy,       // the vector = vector `from`
    give_back,  // the vector = kept[from]
    handler,    // the vector = the tool's handler number `from`
    from_tick,  // the vector = the timer-tick store
};

struct VectorMove {
    Move move;
    uint8_t number;
    uint8_t from;
};

// Out of line, for every list alike. One place reads a vector and one sets it, so that the DOS
// calls can stand in the loop itself.
AFTER_CHILD __attribute__((noinline)) void move_vector_rows(const VectorMove* moves, uint8_t count) {
    for (; count != 0; --count, ++moves) {
        // The row's fields are read where they are used: read again from the row, they cost
        // less than kept in registers across the DOS calls.
        const Move move = moves->move;
        machine::FarPtr value;
        if (move <= Move::copy)
            value = machine::dos_get_vector(move == Move::copy ? moves->from : moves->number);
        else if (move == Move::give_back)
            value = taken_over.kept[moves->from];
        else if (move == Move::handler)
            value = machine::handler_address(static_cast<machine::Handler>(moves->from));
        else
            value = kept_timer_tick();
        if (move == Move::keep)
            taken_over.kept[moves->from] = value;
        else if (move == Move::keep_tick)
            keep_timer_tick(value);
        else
            machine::dos_set_vector(moves->number, value);
    }
}

template <uint8_t N>
void move_vectors(const VectorMove (&moves)[N]) {
    move_vector_rows(moves, N);
}

constexpr uint8_t handler_number(machine::Handler which) { return static_cast<uint8_t>(which); }

}  // namespace

// --- 00h: the start-up divide handler ---------------------------------------------------------

namespace {

// Also after a child, where 00h has the child's value.
AFTER_CHILD_DATA constexpr VectorMove kTakeStartupDivide[] = {
    {Move::keep, vector::divide, kept::divide_found},
    {Move::handler, vector::divide, handler_number(machine::Handler::startup_divide)},
};

}  // namespace

namespace startup {

AFTER_CHILD void take_startup_divide() {
    machine::interrupts_disable();
    move_vectors(kTakeStartupDivide);
    machine::interrupts_enable();
    taken_over.startup_divide_taken = true;
}

// The floating-point support has nothing to shut down; the divide vector gets back the value
// found before the start-up divide handler.
AFTER_CHILD void give_back_startup_divide() {
    AFTER_CHILD_DATA static constexpr VectorMove kGiveBack[] = {{Move::give_back, vector::divide, kept::divide_found}};
    if (!taken_over.startup_divide_taken) return;
    machine::interrupts_disable();
    move_vectors(kGiveBack);
    machine::interrupts_enable();
}

// --- the traps: 00h, 04h, 24h ------------------------------------------------------------------

AFTER_CHILD void take_traps() {
    AFTER_CHILD_DATA static constexpr VectorMove kTake[] = {
        {Move::keep, vector::divide, kept::divide_saved},
        {Move::keep, vector::overflow, kept::overflow_saved},
        {Move::keep, vector::critical_error, kept::critical_saved},
        {Move::handler, vector::divide, handler_number(machine::Handler::divide_trap)},
        {Move::handler, vector::overflow, handler_number(machine::Handler::overflow_trap)},
        {Move::handler, vector::critical_error, handler_number(machine::Handler::critical_error)},
    };
    machine::interrupts_disable();
    move_vectors(kTake);
    taken_over.traps_taken = true;
    machine::interrupts_enable();
}

AFTER_CHILD void give_back_traps() {
    AFTER_CHILD_DATA static constexpr VectorMove kGiveBack[] = {
        {Move::give_back, vector::divide, kept::divide_saved},
        {Move::give_back, vector::overflow, kept::overflow_saved},
        {Move::give_back, vector::critical_error, kept::critical_saved},
    };
    machine::interrupts_disable();
    move_vectors(kGiveBack);
    machine::interrupts_enable();
}

// --- the spare vectors EFh, F0h and the timer-tick store --------------------------------------

void take_spare_vectors(uint8_t model_byte) {
    machine::interrupts_disable();
    // The mask is written only when IRQ 2 is masked: writing it unchanged changes nothing, and
    // each port access is a slow one.
    if (model_byte == kModelWithCascade) {
        const uint8_t mask = machine::port_in(machine::port::pic_mask);
        if ((mask & kCascadeIrqBit) != 0)
            machine::port_out(machine::port::pic_mask, static_cast<uint8_t>(mask & ~kCascadeIrqBit));
    }
    static constexpr VectorMove kTake[] = {
        {Move::keep, vector::spare_keyboard, kept::spare_ef_own},
        {Move::keep, vector::spare_timer, kept::spare_f0_own},
        {Move::copy, vector::spare_keyboard, vector::keyboard},
        {Move::copy, vector::spare_timer, vector::timer},
        {Move::keep_tick, vector::timer_tick, 0},
    };
    move_vectors(kTake);
    taken_over.spares_taken = true;
    machine::interrupts_enable();
}

// The timer interrupt stays masked while its vectors change. With interrupts disabled nothing
// else writes the mask, so it is read once: each port access is a slow one.
AFTER_CHILD void give_back_spare_vectors() {
    machine::interrupts_disable();
    const uint8_t masked = static_cast<uint8_t>(machine::port_in(machine::port::pic_mask) | kTimerIrqBit);
    machine::port_out(machine::port::pic_mask, masked);
    AFTER_CHILD_DATA static constexpr VectorMove kGiveBack[] = {
        {Move::from_tick, vector::timer_tick, 0},
        {Move::copy, vector::keyboard, vector::spare_keyboard},
        {Move::give_back, vector::spare_keyboard, kept::spare_ef_own},
        {Move::give_back, vector::spare_timer, kept::spare_f0_own},
    };
    move_vectors(kGiveBack);
    machine::port_out(machine::port::pic_mask, static_cast<uint8_t>(masked & ~kTimerIrqBit));
    machine::interrupts_enable();
}

// --- Ctrl-Break checking ------------------------------------------------------------------------

AFTER_CHILD void take_break() {
    taken_over.break_state = machine::dos_get_break();
    machine::dos_set_break(0);
    taken_over.break_taken = true;
}

void give_back_break() { machine::dos_set_break(taken_over.break_state); }

// --- the ends -----------------------------------------------------------------------------------

AFTER_CHILD void give_back_at_end() {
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
AFTER_CHILD void give_back_after_startup_error() {
    AFTER_CHILD_DATA static constexpr VectorMove kGiveBackOverflow[] = {
        {Move::give_back, vector::overflow, kept::overflow_saved}};
    if (taken_over.traps_taken) {
        machine::interrupts_disable();
        move_vectors(kGiveBackOverflow);
        machine::interrupts_enable();
    }
    give_back_startup_divide();
}

}  // namespace startup

// --- around a child ----------------------------------------------------------------------------

void give_back_before_child() {
    startup::give_back_break();
    startup::give_back_traps();
    static constexpr VectorMove kGiveBack[] = {
        {Move::keep, vector::keyboard, kept::before_child_keyboard},
        {Move::keep, vector::timer, kept::before_child_timer},
        {Move::keep, vector::timer_tick, kept::before_child_timer_tick},
        {Move::copy, vector::keyboard, vector::spare_keyboard},
        {Move::copy, vector::timer, vector::spare_timer},
        {Move::from_tick, vector::timer_tick, 0},
        {Move::give_back, vector::spare_keyboard, kept::spare_ef_own},
        {Move::give_back, vector::spare_timer, kept::spare_f0_own},
        {Move::give_back, vector::divide, kept::divide_found},
    };
    machine::interrupts_disable();
    move_vectors(kGiveBack);
    machine::interrupts_enable();
}

AFTER_CHILD void take_back_vectors_after_child() {
    AFTER_CHILD_DATA static constexpr VectorMove kTakeBack[] = {
        {Move::copy, vector::spare_keyboard, vector::keyboard},
        {Move::copy, vector::spare_timer, vector::timer},
        {Move::give_back, vector::timer, kept::before_child_timer},
        {Move::give_back, vector::timer_tick, kept::before_child_timer_tick},
        {Move::give_back, vector::keyboard, kept::before_child_keyboard},
    };
    startup::take_startup_divide();
    startup::floating_point_setup();
    machine::interrupts_disable();
    move_vectors(kTakeBack);
    machine::interrupts_enable();
}

void take_back_traps_and_break() {
    startup::take_traps();
    startup::take_break();
}

namespace startup {

// --- the floating-point support -----------------------------------------------------------------

// The tool does no floating-point work, so its floating-point support takes over no vectors and
// never asks whether a coprocessor is there; what binds is the NO87 rule: the value is shown, at
// start-up and again after a child. The tool's own environment block does not move while it
// runs, so NO87 is looked up once, at start-up.

}  // namespace startup
