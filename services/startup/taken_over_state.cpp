// Every take-over beside its give-back: the vectors, the timer-tick store, the interrupt
// controller's mask, Ctrl-Break checking; and the ends and the child that give them back.
#include "services/startup/taken_over_state.h"

#include "platform/pc_memory.h"
#include "platform/tool_state.h"
#include "services/startup/floating_point.h"
#include "services/startup/program_state.h"

namespace {

// The far pointers kept to give back and those a list of moves passes along, by their places in
// slots[].
namespace slot {
constexpr uint8_t divide_found = 0;    // 00h before the start-up divide handler (or after a child)
constexpr uint8_t overflow_saved = 1;  // 04h before the overflow trap
constexpr uint8_t critical_saved = 2;  // 24h before the critical-error handler
constexpr uint8_t spare_ef_own = 3;    // EFh and F0h as they were before the tool started
constexpr uint8_t spare_f0_own = 4;
constexpr uint8_t before_child_keyboard = 5;  // 09h, 08h and 1Ch as the tool had them, put back
constexpr uint8_t before_child_timer = 6;     // after a child
constexpr uint8_t before_child_timer_tick = 7;
// Within one list only: a vector on its way into another, and the timer-tick store's value.
constexpr uint8_t copy_first = 8;
constexpr uint8_t copy_second = 9;
constexpr uint8_t timer_tick = 10;
// The tool's handlers, noted at start-up: a vector is set to one as to any kept value.
constexpr uint8_t handlers = 11;
constexpr uint8_t startup_divide = handlers + static_cast<uint8_t>(machine::Handler::startup_divide);
constexpr uint8_t divide_trap = handlers + static_cast<uint8_t>(machine::Handler::divide_trap);
constexpr uint8_t overflow_trap = handlers + static_cast<uint8_t>(machine::Handler::overflow_trap);
constexpr uint8_t critical_error = handlers + static_cast<uint8_t>(machine::Handler::critical_error);
constexpr uint8_t count = critical_error + 1;
}  // namespace slot

// Every slot is written before it is read: each give-back reads only slots its take-over (or
// the list itself) wrote, and runs only once that take-over has run (the flags below).
AFTER_CHILD_SCRATCH machine::FarPtr slots[slot::count];

struct TakenOverState {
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

AFTER_CHILD machine::FarPtr kept_timer_tick() {
    return {machine::peek16(kTimerTickStore), machine::peek16(kTimerTickStoreHigh)};
}

// A vector and a slot of slots[].
using VectorMove = machine::VectorSlot;

// A list of moves, done with interrupts disabled: first every vector of `read` goes into its
// slot, then every vector of `set` gets its slot's value, each in the order written. Every list
// reads a vector before it sets it, so the reads can all come first: a vector copied to another
// goes through a slot of its own. Data, not calls, so that no move costs code of its own.
template <uint8_t Reads, uint8_t Sets>
struct VectorMoves {
    VectorMove read[Reads];
    VectorMove set[Sets];
};

template <uint8_t Sets>
struct VectorMoves<0, Sets> {
    VectorMove set[Sets];
};

// Out of line, for every list alike; the sets follow the reads in memory. `counts`: the reads in
// the low byte, the sets in the high one.
AFTER_CHILD __attribute__((noinline)) void move_vector_rows(const VectorMove* moves, uint16_t counts) {
    machine::dos_move_vectors(moves, static_cast<uint8_t>(counts), static_cast<uint8_t>(counts >> 8), slots);
}

template <uint8_t Reads, uint8_t Sets>
void move_vectors(const VectorMoves<Reads, Sets>& moves) {
    static_assert(sizeof moves == (Reads + Sets) * sizeof(VectorMove), "the sets follow the reads");
    constexpr uint16_t counts = Reads | Sets << 8;
    if constexpr (Reads == 0)
        move_vector_rows(moves.set, counts);
    else
        move_vector_rows(moves.read, counts);
}

}  // namespace

// --- 00h: the start-up divide handler ---------------------------------------------------------

namespace {

// Also after a child, where 00h has the child's value.
AFTER_CHILD_DATA constexpr VectorMoves<1, 1> kTakeStartupDivide = {{{vector::divide, slot::divide_found}},
                                                                   {{vector::divide, slot::startup_divide}}};

}  // namespace

namespace startup {

void note_handlers() {
    for (uint8_t k = 0; k < slot::count - slot::handlers; ++k)
        slots[slot::handlers + k] = machine::handler_address(static_cast<machine::Handler>(k));
}

AFTER_CHILD void take_startup_divide() {
    machine::interrupts_disable();
    move_vectors(kTakeStartupDivide);
    machine::interrupts_enable();
    taken_over.startup_divide_taken = true;
}

// The floating-point support has nothing to shut down; the divide vector gets back the value
// found before the start-up divide handler.
AFTER_CHILD void give_back_startup_divide() {
    AFTER_CHILD_DATA static constexpr VectorMoves<0, 1> kGiveBack = {{{vector::divide, slot::divide_found}}};
    if (!taken_over.startup_divide_taken) return;
    machine::interrupts_disable();
    move_vectors(kGiveBack);
    machine::interrupts_enable();
}

// --- the traps: 00h, 04h, 24h ------------------------------------------------------------------

// 00h is not kept: under the divide trap it holds the start-up divide handler, and what 00h gets
// back is the value found before that handler (give_back_traps_and_startup_divide).
AFTER_CHILD void take_traps() {
    AFTER_CHILD_DATA static constexpr VectorMoves<2, 3> kTake = {
        {{vector::overflow, slot::overflow_saved}, {vector::critical_error, slot::critical_saved}},
        {{vector::divide, slot::divide_trap},
         {vector::overflow, slot::overflow_trap},
         {vector::critical_error, slot::critical_error}},
    };
    machine::interrupts_disable();
    move_vectors(kTake);
    taken_over.traps_taken = true;
    machine::interrupts_enable();
}

// With the start-up divide handler under them, which is given back too: 00h would get the
// handler and at once after it the value found before it, so it gets that value alone. (The
// traps are taken only while the start-up divide handler is in 00h.)
AFTER_CHILD void give_back_traps_and_startup_divide() {
    AFTER_CHILD_DATA static constexpr VectorMoves<0, 3> kGiveBack = {{
        {vector::overflow, slot::overflow_saved},
        {vector::critical_error, slot::critical_saved},
        {vector::divide, slot::divide_found},
    }};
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
    static constexpr VectorMoves<5, 2> kTake = {
        {{vector::spare_keyboard, slot::spare_ef_own},
         {vector::spare_timer, slot::spare_f0_own},
         {vector::keyboard, slot::copy_first},
         {vector::timer, slot::copy_second},
         {vector::timer_tick, slot::timer_tick}},
        {{vector::spare_keyboard, slot::copy_first}, {vector::spare_timer, slot::copy_second}},
    };
    move_vectors(kTake);
    keep_timer_tick(slots[slot::timer_tick]);
    taken_over.spares_taken = true;
    machine::interrupts_enable();
}

// The timer interrupt stays masked while its vectors change. With interrupts disabled nothing
// else writes the mask, so it is read once: each port access is a slow one.
AFTER_CHILD void give_back_spare_vectors() {
    machine::interrupts_disable();
    const uint8_t masked = static_cast<uint8_t>(machine::port_in(machine::port::pic_mask) | kTimerIrqBit);
    machine::port_out(machine::port::pic_mask, masked);
    AFTER_CHILD_DATA static constexpr VectorMoves<1, 4> kGiveBack = {
        {{vector::spare_keyboard, slot::copy_first}},
        {{vector::timer_tick, slot::timer_tick},
         {vector::keyboard, slot::copy_first},
         {vector::spare_keyboard, slot::spare_ef_own},
         {vector::spare_timer, slot::spare_f0_own}},
    };
    slots[slot::timer_tick] = kept_timer_tick();
    move_vectors(kGiveBack);
    machine::port_out(machine::port::pic_mask, static_cast<uint8_t>(masked & ~kTimerIrqBit));
    machine::interrupts_enable();
}

// --- Ctrl-Break checking ------------------------------------------------------------------------

// Checking found off is left as it is, and so given back: while the tool runs it stays off, so
// neither switch would change anything.
AFTER_CHILD void take_break() {
    taken_over.break_state = machine::dos_get_break();
    if (taken_over.break_state != 0) machine::dos_set_break(0);
    taken_over.break_taken = true;
}

AFTER_CHILD void give_back_break() {
    if (taken_over.break_state != 0) machine::dos_set_break(taken_over.break_state);
}

// --- the ends -----------------------------------------------------------------------------------

AFTER_CHILD void give_back_at_end() {
    if (taken_over.spares_taken) give_back_spare_vectors();
    if (taken_over.break_taken) give_back_break();
    if (taken_over.traps_taken)
        give_back_traps_and_startup_divide();
    else
        give_back_startup_divide();
}

// A start-up error comes either during start-up, when the tool has taken over at most part of
// this, or from a memory call around a child, when it has taken over all of it again. This end
// gives back what would point into the tool's memory once DOS has freed it: the overflow trap
// (04h) and 00h; the critical-error vector 24h DOS itself puts back from the PSP at the
// terminate. EFh and F0h hold copies of the keyboard and timer vectors and 0000:0512h a copy
// of the timer tick's, none of them an address in the tool, so they are left as they are.
AFTER_CHILD void give_back_after_startup_error() {
    AFTER_CHILD_DATA static constexpr VectorMoves<0, 1> kGiveBackOverflow = {
        {{vector::overflow, slot::overflow_saved}}};
    if (taken_over.traps_taken) {
        machine::interrupts_disable();
        move_vectors(kGiveBackOverflow);
        machine::interrupts_enable();
    }
    give_back_startup_divide();
}

}  // namespace startup

// --- around a child ----------------------------------------------------------------------------

// The traps' vectors in the same list; 00h, as at the end, gets the value found before the
// start-up divide handler alone.
void give_back_before_child() {
    startup::give_back_break();
    static constexpr VectorMoves<5, 8> kGiveBack = {
        {{vector::keyboard, slot::before_child_keyboard},
         {vector::timer, slot::before_child_timer},
         {vector::timer_tick, slot::before_child_timer_tick},
         {vector::spare_keyboard, slot::copy_first},
         {vector::spare_timer, slot::copy_second}},
        {{vector::overflow, slot::overflow_saved},
         {vector::critical_error, slot::critical_saved},
         {vector::keyboard, slot::copy_first},
         {vector::timer, slot::copy_second},
         {vector::timer_tick, slot::timer_tick},
         {vector::spare_keyboard, slot::spare_ef_own},
         {vector::spare_timer, slot::spare_f0_own},
         {vector::divide, slot::divide_found}},
    };
    machine::interrupts_disable();
    slots[slot::timer_tick] = kept_timer_tick();
    move_vectors(kGiveBack);
    machine::interrupts_enable();
}

AFTER_CHILD void take_back_vectors_after_child() {
    AFTER_CHILD_DATA static constexpr VectorMoves<2, 5> kTakeBack = {
        {{vector::keyboard, slot::copy_first}, {vector::timer, slot::copy_second}},
        {{vector::spare_keyboard, slot::copy_first},
         {vector::spare_timer, slot::copy_second},
         {vector::timer, slot::before_child_timer},
         {vector::timer_tick, slot::before_child_timer_tick},
         {vector::keyboard, slot::before_child_keyboard}},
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
