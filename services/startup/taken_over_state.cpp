// Every take-over beside its give-back: the vectors, the timer-tick store, the interrupt
// controller's mask, Ctrl-Break checking; and the ends and the child that give them back.
// The vectors are one table, a row each (kTaken); every list of moves names only a vector and
// the column it gets, and is made into rows for the platform's move when compiled.
#include "services/startup/taken_over_state.h"

#include <stddef.h>

#include "platform/pc_memory.h"
#include "platform/tool_state.h"
#include "services/startup/program_state.h"

// Never defined, and outside the anonymous namespace so that it may stay so: a step of the
// lists below that calls it cannot be made when compiled, so the build fails there.
void taken_over_step_without_a_value();

namespace {

// --- the taken-over vectors, one row each -------------------------------------------------------

// Where a vector's value comes from when the vector is set.
enum class Source : uint8_t {
    none,        // the row has no such value
    kept,        // the vector's own kept slot
    handler,     // one of the tool's handlers (`which`: a machine::Handler)
    vector,      // vector `which` as it is when the move starts
    tick_store,  // the doubleword at 0000:0512h
};

struct Value {
    Source source;
    uint8_t which;
};

constexpr Value kNone = {Source::none, 0};
constexpr Value kKept = {Source::kept, 0};
constexpr Value kTickStore = {Source::tick_store, 0};
constexpr Value handler(machine::Handler which) { return {Source::handler, static_cast<uint8_t>(which)}; }
constexpr Value value_of(uint8_t number) { return {Source::vector, number}; }

// A vector the tool takes over. `found`: where the value found at start lies while the tool runs;
// a child gets it, and the end gives it back. `tool`: the value while the tool runs. A vector
// the tool leaves as found has its value then kept around a child: `tool` is kKept.
// `under_tool`: a value of the tool's in place before `tool` and again after a child until
// `tool` is (00h: the start-up divide handler).
struct TakenVector {
    uint8_t number;
    Value found;
    Value tool;
    Value under_tool;
};

constexpr TakenVector kTaken[] = {
    {vector::divide, kKept, handler(machine::Handler::divide_trap), handler(machine::Handler::startup_divide)},
    {vector::overflow, kKept, handler(machine::Handler::overflow_trap), kNone},
    {vector::critical_error, kKept, handler(machine::Handler::critical_error), kNone},
    {vector::keyboard, value_of(vector::spare_keyboard), kKept, kNone},
    {vector::timer, value_of(vector::spare_timer), kKept, kNone},
    {vector::timer_tick, kTickStore, kKept, kNone},
    {vector::spare_keyboard, kKept, value_of(vector::keyboard), kNone},
    {vector::spare_timer, kKept, value_of(vector::timer), kNone},
};
constexpr uint8_t kRows = sizeof kTaken / sizeof kTaken[0];

constexpr uint8_t row_of(uint8_t number) {
    for (uint8_t row = 0; row < kRows; ++row)
        if (kTaken[row].number == number) return row;
    return kRows;
}

constexpr bool is_value_of(Value value, uint8_t number) {
    return value.source == Source::vector && value.which == number;
}

constexpr bool takes_value_of(const TakenVector& row, uint8_t number) {
    return is_value_of(row.found, number) || is_value_of(row.tool, number) || is_value_of(row.under_tool, number);
}

// The row whose value this row gets, or that gets this row's value; the row itself when there is
// none (the timer tick goes to the store and back instead).
constexpr uint8_t partner(uint8_t row) {
    for (uint8_t other = 0; other < kRows; ++other)
        if (other != row &&
            (takes_value_of(kTaken[row], kTaken[other].number) || takes_value_of(kTaken[other], kTaken[row].number)))
            return other;
    return row;
}

// A row is read in passing when its value goes into its partner's vector, or into the store.
constexpr bool passes(uint8_t row) { return partner(row) != row || kTaken[row].found.source == Source::tick_store; }

// The slots, each with one meaning in every move: first a kept slot for each row; then a
// passing slot for each pair of partners (the value on its way from one vector into the other,
// within one move) and one for the timer tick (on its way to or from the store); then the tool's
// handlers, noted at start-up.
namespace slot {
constexpr uint8_t kept(uint8_t row) { return row; }
constexpr uint8_t passing_before(uint8_t row) {
    uint8_t slot = kRows;
    for (uint8_t earlier = 0; earlier < row; ++earlier)
        if (passes(earlier) && partner(earlier) >= earlier) ++slot;
    return slot;
}
constexpr uint8_t passing(uint8_t row) { return passing_before(partner(row) < row ? partner(row) : row); }
constexpr uint8_t handlers = passing_before(kRows);
constexpr uint8_t count = handlers + static_cast<uint8_t>(machine::Handler::critical_error) + 1;
constexpr uint8_t tick = passing(row_of(vector::timer_tick));
}  // namespace slot

// Every slot is written before it is read: a passing slot within its move, a kept one by the
// take-over whose give-back reads it, which runs only once that take-over has run (the flags of
// taken_over below), and the handlers' at start-up.
AFTER_CHILD_SCRATCH machine::FarPtr slots[slot::count];

// --- the moves, made from the rows ----------------------------------------------------------------

enum class Column : uint8_t { found, tool, under_tool };
enum class Op : uint8_t {
    set,   // the vector gets the value of the column
    take,  // the same, its value before kept in its kept slot
    park,  // the vector's value goes to the timer-tick store; the vector stays
};
struct Step {
    uint8_t number;
    Op op;
    Column to;
};

constexpr Step set(uint8_t number, Column to) { return {number, Op::set, to}; }
constexpr Step take(uint8_t number, Column to) { return {number, Op::take, to}; }
constexpr Step park(uint8_t number) { return {number, Op::park, Column::found}; }

constexpr Value value_in(const Step& step) {
    const uint8_t row = row_of(step.number);
    if (row == kRows) taken_over_step_without_a_value();  // a vector with no row
    const TakenVector& taken = kTaken[row];
    Value value = step.to == Column::found ? taken.found : step.to == Column::tool ? taken.tool : taken.under_tool;
    if (value.source == Source::none) taken_over_step_without_a_value();
    return value;
}

constexpr uint8_t slot_of(Value value, uint8_t row) {
    switch (value.source) {
    case Source::kept: return slot::kept(row);
    case Source::handler: return static_cast<uint8_t>(slot::handlers + value.which);
    case Source::vector: return slot::passing(row_of(value.which));
    default: return slot::tick;
    }
}

// What a move does with the timer-tick store, besides its rows.
enum class Tick : uint8_t { untouched = 0, loaded = 1, parked = 2 };

// A list of steps as it runs: first every read (the vectors of `take` into their kept slots, in
// the order of the steps; then each vector whose value another gets, or that is parked, into its
// passing slot, in the order it is needed), then every set, in the order of the steps. Since all
// reads come first, a vector copied to another carries the value it had when the move began.
template <size_t N>
struct Plan {
    machine::VectorSlot reads[2 * N];
    machine::VectorSlot sets[N];
    uint8_t read_count = 0, set_count = 0;
    Tick tick = Tick::untouched;

    constexpr explicit Plan(const Step (&steps)[N]) : reads{}, sets{} {
        for (const Step& step : steps)
            if (step.op == Op::take) reads[read_count++] = {step.number, slot::kept(row_of(step.number))};
        for (const Step& step : steps) {
            uint8_t row = row_of(step.number);
            Value value = value_in(step);
            if (step.op == Op::park) {
                reads[read_count++] = {step.number, slot::passing(row)};
                tick = Tick::parked;
            } else if (value.source == Source::vector) {
                machine::VectorSlot read = {value.which, slot::passing(row_of(value.which))};
                bool listed = false;
                for (uint8_t k = 0; k < read_count; ++k)
                    listed |= reads[k].number == read.number && reads[k].slot == read.slot;
                if (!listed) reads[read_count++] = read;
            } else if (value.source == Source::tick_store) {
                tick = Tick::loaded;
            }
            if (step.op != Op::park) sets[set_count++] = {step.number, slot_of(value, row)};
        }
    }
    constexpr uint32_t shape() const { return read_count | set_count << 8 | uint32_t(tick) << 16; }
};

// The moves of one list as data: its rows, reads then sets, and their counts and use of the
// timer-tick store in `Shape` (reads | sets << 8 | Tick << 16).
template <uint32_t Shape>
struct VectorMoves {
    static constexpr uint8_t reads = Shape & 0xFF;
    static constexpr uint8_t sets = (Shape >> 8) & 0xFF;
    static constexpr Tick tick = static_cast<Tick>(Shape >> 16);
    machine::VectorSlot rows[reads + sets];
};

template <uint32_t Shape, size_t N>
constexpr VectorMoves<Shape> moves_from(const Step (&steps)[N]) {
    Plan<N> plan(steps);
    VectorMoves<Shape> moves{};
    for (uint8_t k = 0; k < moves.reads; ++k) moves.rows[k] = plan.reads[k];
    for (uint8_t k = 0; k < moves.sets; ++k) moves.rows[moves.reads + k] = plan.sets[k];
    return moves;
}

template <size_t N>
constexpr uint32_t shape_of(const Step (&steps)[N]) {
    return Plan<N>(steps).shape();
}

// --- the lists ----------------------------------------------------------------------------------

constexpr Step kTakeStartupDivideSteps[] = {take(vector::divide, Column::under_tool)};
constexpr Step kGiveBackStartupDivideSteps[] = {set(vector::divide, Column::found)};

// 00h is not kept: under the divide trap it holds the start-up divide handler, and what 00h gets
// back is the value found before that handler.
constexpr Step kTakeTrapsSteps[] = {
    set(vector::divide, Column::tool),
    take(vector::overflow, Column::tool),
    take(vector::critical_error, Column::tool),
};
// The start-up divide handler under the traps is given back with them: 00h would get the
// handler and at once after it the value found before it, so it gets that value alone.
constexpr Step kGiveBackTrapsSteps[] = {
    set(vector::overflow, Column::found),
    set(vector::critical_error, Column::found),
    set(vector::divide, Column::found),
};
constexpr Step kGiveBackOverflowSteps[] = {set(vector::overflow, Column::found)};

constexpr Step kTakeSparesSteps[] = {
    take(vector::spare_keyboard, Column::tool),
    take(vector::spare_timer, Column::tool),
    park(vector::timer_tick),
};
// 08h is left as it is: the tool never changes it.
constexpr Step kGiveBackSparesSteps[] = {
    set(vector::timer_tick, Column::found),
    set(vector::keyboard, Column::found),
    set(vector::spare_keyboard, Column::found),
    set(vector::spare_timer, Column::found),
};

// Around a child: every row gets its found value, the tool's own values of the vectors it left
// as found kept; after it, the start-up divide handler, then these, then the traps.
constexpr Step kBeforeChildSteps[] = {
    set(vector::overflow, Column::found),       set(vector::critical_error, Column::found),
    take(vector::keyboard, Column::found),    // from EFh
    take(vector::timer, Column::found),       // from F0h
    take(vector::timer_tick, Column::found),  // from the store
    set(vector::spare_keyboard, Column::found), set(vector::spare_timer, Column::found),
    set(vector::divide, Column::found),
};
// EFh and F0h get copies of the keyboard and timer vectors as the child left them.
constexpr Step kAfterChildSteps[] = {
    set(vector::spare_keyboard, Column::tool), set(vector::spare_timer, Column::tool),
    set(vector::timer, Column::tool),  // the tool's own, kept before the child
    set(vector::timer_tick, Column::tool),     set(vector::keyboard, Column::tool),
};

// The lists after a child, in the order they run, must set back exactly the vectors set before
// it, each last to its value while the tool runs; and the list before it must set every row to
// its found value, keeping the tool's value of each row that keeps it.
template <size_t N>
constexpr const Step* last_set(const Step (&steps)[N], uint8_t number, const Step* last) {
    for (const Step& step : steps)
        if (step.number == number && step.op != Op::park) last = &step;
    return last;
}

constexpr bool child_moves_mirrored() {
    for (uint8_t row = 0; row < kRows; ++row) {
        uint8_t number = kTaken[row].number;
        const Step* before = last_set(kBeforeChildSteps, number, nullptr);
        if (before == nullptr || before->to != Column::found) return false;
        if ((kTaken[row].tool.source == Source::kept) != (before->op == Op::take)) return false;
        const Step* after = last_set(kTakeStartupDivideSteps, number, nullptr);
        after = last_set(kAfterChildSteps, number, after);
        after = last_set(kTakeTrapsSteps, number, after);
        if (after == nullptr || after->to != Column::tool) return false;
    }
    return true;
}
static_assert(child_moves_mirrored(), "a vector given back before a child is taken back after it");

AFTER_CHILD_DATA constexpr auto kTakeStartupDivide =
    moves_from<shape_of(kTakeStartupDivideSteps)>(kTakeStartupDivideSteps);
AFTER_CHILD_DATA constexpr auto kGiveBackStartupDivide =
    moves_from<shape_of(kGiveBackStartupDivideSteps)>(kGiveBackStartupDivideSteps);
AFTER_CHILD_DATA constexpr auto kTakeTraps = moves_from<shape_of(kTakeTrapsSteps)>(kTakeTrapsSteps);
AFTER_CHILD_DATA constexpr auto kGiveBackTraps = moves_from<shape_of(kGiveBackTrapsSteps)>(kGiveBackTrapsSteps);
AFTER_CHILD_DATA constexpr auto kGiveBackOverflow =
    moves_from<shape_of(kGiveBackOverflowSteps)>(kGiveBackOverflowSteps);
constexpr auto kTakeSpares = moves_from<shape_of(kTakeSparesSteps)>(kTakeSparesSteps);
AFTER_CHILD_DATA constexpr auto kGiveBackSpares = moves_from<shape_of(kGiveBackSparesSteps)>(kGiveBackSparesSteps);
constexpr auto kBeforeChild = moves_from<shape_of(kBeforeChildSteps)>(kBeforeChildSteps);
AFTER_CHILD_DATA constexpr auto kAfterChild = moves_from<shape_of(kAfterChildSteps)>(kAfterChildSteps);

// --- moving ---------------------------------------------------------------------------------------

struct TakenOverState {
    uint8_t break_state;        // DOS Ctrl-Break checking to give back
    bool startup_divide_taken;  // the start-up divide handler is in 00h
    bool traps_taken;           // the divide, overflow and critical-error traps
    bool spares_taken;          // EFh, F0h and the timer-tick store
    bool break_taken;           // Ctrl-Break checking switched off
};

AFTER_CHILD_STATE TakenOverState taken_over;

// The doubleword at 0000:0512h holds the timer-tick vector found at start-up.
constexpr machine::FarPtr kTimerTickStore = {machine::pc_memory::timer_tick_store,
                                             machine::pc_memory::vector_table_segment};
constexpr machine::FarPtr kTimerTickStoreHigh = {machine::pc_memory::timer_tick_store + 2,
                                                 machine::pc_memory::vector_table_segment};

// Out of line, for every list alike. `counts`: the reads in the low byte, the sets in the high one.
AFTER_CHILD __attribute__((noinline)) void move_vector_rows(const machine::VectorSlot* rows, uint16_t counts) {
    machine::dos_move_vectors(rows, static_cast<uint8_t>(counts), static_cast<uint8_t>(counts >> 8), slots);
}

// One list, with interrupts disabled while its vectors move (the platform's move sees to it).
template <uint32_t Shape>
void move_vectors(const VectorMoves<Shape>& moves) {
    using Moves = VectorMoves<Shape>;
    if constexpr (Moves::tick == Tick::loaded)
        slots[slot::tick] = {machine::peek16(kTimerTickStore), machine::peek16(kTimerTickStoreHigh)};
    move_vector_rows(moves.rows, static_cast<uint16_t>(Moves::reads | Moves::sets << 8));
    if constexpr (Moves::tick == Tick::parked) {
        machine::poke16(kTimerTickStore, slots[slot::tick].offset);
        machine::poke16(kTimerTickStoreHigh, slots[slot::tick].segment);
    }
}

constexpr uint8_t kCascadeIrqBit = 0x04;
constexpr uint8_t kTimerIrqBit = 0x01;
constexpr uint8_t kModelWithCascade = 0xFC;  // its second interrupt controller hangs on IRQ 2

}  // namespace

namespace startup {

void note_handlers() {
    for (uint8_t k = 0; k < slot::count - slot::handlers; ++k)
        slots[slot::handlers + k] = machine::handler_address(static_cast<machine::Handler>(k));
}

// --- 00h: the start-up divide handler ---------------------------------------------------------

// Also after a child, where 00h has the child's value, which the end then gives back.
AFTER_CHILD void take_startup_divide() {
    move_vectors(kTakeStartupDivide);
    taken_over.startup_divide_taken = true;
}

// The floating-point support has nothing to shut down; the divide vector gets back the value
// found before the start-up divide handler.
AFTER_CHILD void give_back_startup_divide() {
    if (taken_over.startup_divide_taken) move_vectors(kGiveBackStartupDivide);
}

// --- the traps: 00h, 04h, 24h ------------------------------------------------------------------

AFTER_CHILD void take_traps() {
    move_vectors(kTakeTraps);
    taken_over.traps_taken = true;
}

// Taken only while the start-up divide handler is in 00h, and given back with it.
AFTER_CHILD void give_back_traps_and_startup_divide() { move_vectors(kGiveBackTraps); }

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
    move_vectors(kTakeSpares);
    taken_over.spares_taken = true;
    machine::interrupts_enable();
}

// The timer interrupt stays masked while its vectors change. With interrupts disabled nothing
// else writes the mask, so it is read once: each port access is a slow one.
AFTER_CHILD void give_back_spare_vectors() {
    machine::interrupts_disable();
    const uint8_t masked = static_cast<uint8_t>(machine::port_in(machine::port::pic_mask) | kTimerIrqBit);
    machine::port_out(machine::port::pic_mask, masked);
    move_vectors(kGiveBackSpares);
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
    if (taken_over.traps_taken) move_vectors(kGiveBackOverflow);
    give_back_startup_divide();
}

}  // namespace startup

// --- around a child ----------------------------------------------------------------------------

void give_back_before_child() {
    startup::give_back_break();
    move_vectors(kBeforeChild);
}

AFTER_CHILD void take_back_vectors_after_child() { move_vectors(kAfterChild); }

void take_back_traps_and_break() {
    startup::take_traps();
    startup::take_break();
}

// The tool does no floating-point work, so its floating-point support takes over no vectors and
// never asks whether a coprocessor is there; what binds is the NO87 rule: the value is shown, at
// start-up and again after a child (no87_print.cpp).
