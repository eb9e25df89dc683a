// Cases on the simulated machine.
#include "tests/harness/sim_machine.h"

#include "platform/sim/sim_internal.h"

#include <gtest/gtest.h>

namespace sim {

namespace {

// Segment in the high word, offset in the low: 0070:0100 gives 00700100h. Two pointers to the same
// address through different segments therefore count as different.
uint32_t as_number(machine::FarPtr p) { return uint32_t(p.segment) << 16 | p.offset; }

// Each text completes the sentence "the tool ..." that run_on_sim builds.
const char* end_name(End end) {
    switch (end) {
    case End::none: return "never started";
    case End::terminated: return "terminated";
    case End::dos1_terminated: return "ended by interrupt 20h";
    case End::returned: return "returned without terminating";
    case End::hang: return "hung";
    case End::failure: return "was refused by the machine";
    }
    return "?";
}

}  // namespace

// Starts from a reset machine, so nothing set by an earlier case carries over; the reset has to
// come before every other step.
void load_case(const cases::Case& c) {
    reset();
    Machine& m = machine();
    m.version = {c.dos_major, c.dos_minor};
    std::vector<std::string> environment;
    bool has_comspec = false;
    // rfind with position 0 is a prefix test. The default COMSPEC goes in only when the case
    // brings none, so the case's own string does not meet a second one.
    for (const std::string& s : c.env) has_comspec |= s.rfind("COMSPEC=", 0) == 0;
    if (!has_comspec) environment.push_back("COMSPEC=C:\\COMMAND.COM");
    environment.insert(environment.end(), c.env.begin(), c.env.end());
    m.set_environment(environment);
    // Folders come before files, since a file's path may lie inside one of them.
    for (const std::string& dir : c.dirs) m.add_folder("C:\\" + dir);
    for (const cases::File& f : c.files) m.add_file("C:\\" + f.path, f.bytes, f.read_only);
    m.drives[2].current_dir = c.current_dir;
    m.break_state = c.break_on ? 1 : 0;
    if (c.stdout_redirected) m.stdout_to_file();
    if (c.stdin_redirected) {
        m.stdin_from_file(c.keys);
    } else {
        m.keys.assign(c.keys.begin(), c.keys.end());
    }
    m.set_screen(c.video_mode, 80, 25, c.video_mode == 7 ? Adapter::mda : Adapter::vga);
    // Blanks first, then the text: the other way round the fill would wipe the rows. Rows past the
    // 25th are left out.
    m.fill_screen(c.fill_attribute);
    for (size_t row = 0; row < c.screen_text.size() && row < 25; ++row)
        m.put_text(static_cast<uint8_t>(row), 0, c.screen_text[row], c.fill_attribute);
    m.set_cursor(0, c.cursor_row, c.cursor_column);
    m.set_command_tail(c.tail);
}

cases::Vectors read_vectors() {
    const Machine& m = machine();
    cases::Vectors v;
    for (uint8_t n : cases::Vectors::kRecorded) v.vector[n] = as_number(m.vector(n));
    constexpr uint16_t store = machine::pc_memory::timer_tick_store;
    // The doubleword is stored low word first: 1234h at the store and F000h two bytes on give
    // F0001234h.
    v.at_0512 = uint32_t(m.word_at(0, store + 2)) << 16 | m.word_at(0, store);
    return v;
}

// Belongs between the end of the run and read_outcome, because the line has to be in the recorded
// screen and cursor position.
void print_line_after(const cases::Case& c) {
    if (!c.line_after || c.stdout_redirected) return;
    for (const char* at = cases::kLineAfter; *at; ++at) detail::teletype(static_cast<uint8_t>(*at));
    detail::teletype('\r');
    detail::teletype('\n');
}

// Takes from `before` only the vectors and the break state; the rest is read from the machine as
// it stands now. The exit code stays empty unless the run ended as terminated.
cases::Outcome read_outcome(const RunResult& result, const cases::Outcome& before) {
    const Machine& m = machine();
    cases::Outcome o;
    if (result.end == End::terminated) o.exit_code = result.exit_code;
    o.out = m.stdout_bytes;
    o.files = m.files_on(2);
    // Always 2,000 cells, with 0 where the current mode has no such row or column, so that row *
    // 80 + column finds a cell in any mode.
    for (uint8_t row = 0; row < 25; ++row)
        for (uint8_t column = 0; column < 80; ++column)
            o.screen.push_back(row < m.rows() && column < m.columns() ? m.cell(row, column) : 0);
    o.cursor_row = m.cursor_row(m.active_page());
    o.cursor_column = m.cursor_column(m.active_page());
    o.cursor_shape = m.cursor_shape();
    o.before = before.before;
    o.after = read_vectors();
    o.break_before = before.break_before;
    o.break_after = m.break_state;
    o.keys_left = static_cast<int>(m.keys.size() + m.type_ahead.size());
    return o;
}

}  // namespace sim

cases::Outcome run_on_sim(const cases::Case& c, const std::function<void(sim::Machine&)>& adjust) {
    sim::load_case(c);
    // Runs ahead of the snapshot below, so what adjust changes counts as the state before the run,
    // not as something the tool did.
    if (adjust) adjust(sim::machine());
    cases::Outcome before;
    before.before = sim::read_vectors();
    before.break_before = sim::machine().break_state;
    sim::RunResult result = sim::run_tool();
    sim::print_line_after(c);
    cases::Outcome outcome = sim::read_outcome(result, before);
    // Both ways of terminating count as a completed run, with or without an exit code. Any other
    // end is reported here and also kept in machine_error, which makes check_outcome stop before
    // its comparisons.
    if (result.end != sim::End::terminated && result.end != sim::End::dos1_terminated) {
        outcome.machine_error = std::string("the tool ") + sim::end_name(result.end) +
                                (result.failure.empty() ? "" : ": ") + result.failure;
        ADD_FAILURE() << "case \"" << c.name << "\": " << outcome.machine_error;
    }
    return outcome;
}
