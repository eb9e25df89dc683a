// DOS's process services: version, vectors, Ctrl-Break state, memory blocks, the ends.
#include "platform/hosted/vector_calls.h"
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace {

using sim::Machine;

// Index of the block whose data starts at `segment`, or -1.
int find_block(const Machine& m, uint16_t segment) {
    for (size_t i = 0; i < m.arena.size(); ++i)
        if (m.arena[i].segment == segment) return static_cast<int>(i);
    return -1;
}

}  // namespace

namespace sim::detail {

// Resizes a block as DOS does: it may take the free blocks that follow it, each with its arena
// header; when it shrinks, the rest becomes a free block behind a header of its own.
machine::ResizeResult resize(Machine& m, uint16_t segment, uint16_t paragraphs) {
    if (m.arena_damaged) {
        m.last_error = machine::dos_error::arena_damaged;
        return {true, machine::dos_error::arena_damaged, 0};
    }
    int index = find_block(m, segment);
    if (index < 0 || m.arena[index].owner == 0) {
        m.last_error = machine::dos_error::invalid_block;
        return {true, machine::dos_error::invalid_block, 0};
    }
    // Merge the free blocks that follow.
    uint32_t available = m.arena[index].paragraphs;
    size_t next = index + 1;
    while (next < m.arena.size() && m.arena[next].owner == 0 && m.arena[next].segment == segment + available + 1) {
        available += 1u + m.arena[next].paragraphs;
        ++next;
    }
    if (paragraphs > available) {
        m.last_error = machine::dos_error::not_enough_memory;
        return {true, machine::dos_error::not_enough_memory,
                static_cast<uint16_t>(available > 0xFFFF ? 0xFFFF : available)};
    }
    m.arena.erase(m.arena.begin() + index + 1, m.arena.begin() + next);
    m.arena[index].paragraphs = paragraphs;
    uint32_t rest = available - paragraphs;
    if (rest >= 1) {
        Machine::Block free_block{static_cast<uint16_t>(segment + paragraphs + 1), static_cast<uint16_t>(rest - 1), 0};
        m.arena.insert(m.arena.begin() + index + 1, free_block);
    }
    return {false, 0, 0};
}

void describe_block(uint16_t segment, CallTarget& target) {
    int index = find_block(machine(), segment);
    target.block = index < 0 ? 0 : machine().arena[index].paragraphs;
}

// Largest free block, in paragraphs (48h with BX=FFFFh).
uint16_t largest_free(const Machine& m) {
    uint16_t largest = 0;
    for (const Machine::Block& b : m.arena)
        if (b.owner == 0 && b.paragraphs > largest) largest = b.paragraphs;
    return largest;
}

// At the end of a program DOS takes back its vectors 22h to 24h from the PSP.
void restore_psp_vectors(Machine& m, uint16_t psp) {
    for (int i = 0; i < 3; ++i) {
        uint16_t at = static_cast<uint16_t>(machine::psp::saved_vectors + 4 * i);
        m.set_vector(static_cast<uint8_t>(machine::psp::first_saved_vector + i),
                     {m.word_at(psp, at), m.word_at(psp, static_cast<uint16_t>(at + 2))});
    }
}

}  // namespace sim::detail

namespace machine {

DosVersion dos_version() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::dos_version);
    return sim::machine().version;
}

FarPtr dos_get_vector(uint8_t number) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::get_vector, number);
    return sim::machine().vector(number);
}

void dos_set_vector(uint8_t number, FarPtr handler) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::set_vector, number, handler.segment, handler.offset);
    sim::Machine& m = sim::machine();
    m.vector_changes.push_back({number, m.vector(number), handler, m.interrupts_enabled});
    m.set_vector(number, handler);
}

uint8_t dos_get_break() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::get_break);
    return sim::machine().break_state;
}

void dos_set_break(uint8_t state) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::set_break, state);
    sim::machine().break_state = state ? 1 : 0;
}

ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    sim::Machine& m = sim::machine();
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::resize_block, segment, paragraphs))
        return {true, static_cast<uint8_t>(failed->value), sim::detail::largest_free(m)};
    ResizeResult r = sim::detail::resize(m, segment, paragraphs);
    // DOS keeps the top-of-memory word of the PSP as loaded; the tool sets it itself.
    return r;
}

uint16_t dos_extended_error() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::extended_error);
    sim::Machine& m = sim::machine();
    // Before DOS 3.0 the function does not exist, and DOS answers AL=0.
    if (m.version.major < 3) return 0;
    return m.last_error;
}

// Not a DOS call: the mark on the call just made (machine::result_ignored).
void note_result_ignored() {
    sim::Machine& m = sim::machine();
    if (m.log_calls && !m.log.empty()) m.log.back().result_ignored = true;
}

// Not a DOS call: the answer the tool's handler would give, kept where interrupt 24h finds it.
void dos_fail_critical_errors(bool on) { sim::machine().critical_errors_fail = on; }

void dos_disk_reset() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::disk_reset);
    ++sim::machine().disk_resets;
}

[[noreturn]] void dos_terminate(uint8_t exit_code) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::terminate, exit_code);
    sim::Machine& m = sim::machine();
    sim::detail::restore_psp_vectors(m, sim::kPspSegment);
    sim::detail::close_all_handles();
    m.result.exit_code = exit_code;
    sim::end_run(sim::End::terminated, nullptr);
}

[[noreturn]] void dos1_terminate() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::dos1_terminate);
    sim::Machine& m = sim::machine();
    sim::detail::restore_psp_vectors(m, sim::kPspSegment);
    sim::detail::close_all_handles();
    sim::end_run(sim::End::dos1_terminated, nullptr);
}

}  // namespace machine
