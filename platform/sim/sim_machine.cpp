// The simulated machine's state: reset, the runs, the call log and the faults.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/hosted/program_segment_prefix.h"
#include "platform/hosted/step_address.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace sim {

namespace {

// The one machine that every function here works on. A test calls reset, sets up faults,
// environment or version, then starts run_body or run_tool. Each platform call of the tool passes
// through begin_call, which logs it, counts it and picks a fault. Whatever ends a run early goes
// through end_run, which stores the outcome here and jumps back into run_body.
Machine the_machine;

#define SIM_CALL_NAME(name) #name,
// call_name indexes this by a Call's numeric value, so the names must stand in the order of the
// enumerators.
constexpr const char* kCallNames[] = {SIM_CALLS(SIM_CALL_NAME)};
#undef SIM_CALL_NAME

// Calls that reach a disk or a device, where DOS may raise a critical error.
bool reaches_device(Call call) {
    switch (call) {
    // clang-format off
    case Call::create: case Call::open: case Call::close: case Call::read: case Call::write:
    case Call::seek: case Call::current_directory: case Call::exec:
        return true;
    // clang-format on
    default: return false;
    }
}

// Calls that return a DOS error (carry set) and so can be made to fail with one: those that
// reach a device, and the memory and device-information calls.
bool returns_dos_error(Call call) {
    return reaches_device(call) || call == Call::resize_block || call == Call::device_info ||
           call == Call::set_device_info;
}

// A fault meets only calls that could show its kind; on others it is neither fired nor counted.
bool fault_applies(const Fault& fault, Call call) {
    switch (fault.kind) {
    case FaultKind::dos_error: return returns_dos_error(call);
    case FaultKind::critical_error: return reaches_device(call);
    case FaultKind::short_write: return call == Call::write;
    }
    return false;
}

}  // namespace

const char* call_name(Call call) { return size_t(call) < size_t(Call::count_) ? kCallNames[size_t(call)] : "?"; }

bool call_can_fail(Call call) { return returns_dos_error(call); }

Machine& machine() { return the_machine; }

namespace detail {

// Logging comes first, so a call that trips the bound is already in the log when the run ends.
// Returns the fault to act on, or null; acting on it is the caller's job.
Fault* begin_call(const void* site, Call call, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, const void* text,
                  size_t text_length) {
    Machine& m = the_machine;
    if (m.log_calls) {
        CallRecord record{call, {a0, a1, a2, a3}, {}, hosted::code_distance(site), {}};
        // The explicit length keeps zero bytes inside the text.
        if (text) record.text.assign(static_cast<const char*>(text), text_length);
        switch (call) {
        case Call::device_info:
        case Call::set_device_info:
        case Call::close:
        case Call::read:
        case Call::write:
        case Call::seek: describe_handle(static_cast<uint16_t>(a0), record.target); break;
        case Call::open:
        case Call::create: describe_name(record.text, record.target); break;
        case Call::resize_block: describe_block(static_cast<uint16_t>(a0), record.target); break;
        default: break;
        }
        m.log.push_back(std::move(record));
    }
    // Calls made outside a run are counted too, but only the tool can be stopped. The call that
    // reaches the bound is itself refused: with a bound of 1000, 999 get through.
    if (++m.calls >= m.call_bound && m.in_tool) {
        char why[96];
        snprintf(why, sizeof why, "the tool made %llu platform calls (last: %s)",
                 static_cast<unsigned long long>(m.calls), call_name(call));
        refuse_hang(why);
    }
    Fault* firing = nullptr;
    for (Fault& fault : m.faults) {
        // A fault that names no call is open to any call that can fail. The kind is checked next:
        // a critical error without a named call passes here for resize_block but is dropped there,
        // uncounted.
        if (fault.call ? *fault.call != call : !call_can_fail(call)) continue;
        if (!fault_applies(fault, call)) continue;
        ++fault.counted;
        // Counting from zero, at = 3 fires on the third matching call, and a persistent fault also
        // on the fourth and later ones. The loop goes on after a hit, so other faults keep
        // counting; when two fall due together the earlier in the list wins, and the other's turn
        // is used up.
        bool fires = fault.counted == fault.at || (fault.persistent && fault.counted > fault.at);
        if (fires && !firing) {
            ++fault.fired;
            firing = &fault;
        }
    }
    return firing;
}

namespace {
// Set by injected_failure alone; port and interrupt-flag calls go straight to begin_call and leave
// it as it was. It points into the machine's fault list.
Fault* last_fired = nullptr;  // the fault that fired for the call begun last, if any
}  // namespace

std::optional<machine::DosResult> injected_failure(const void* site, Call call, uint32_t a0, uint32_t a1, uint32_t a2,
                                                   uint32_t a3, const void* text, size_t text_length) {
    Fault* fault = begin_call(site, call, a0, a1, a2, a3, text, text_length);
    last_fired = fault;
    if (!fault) return std::nullopt;
    if (fault->kind == FaultKind::critical_error)
        return critical_error_met(fault->critical_code, fault->character_device, fault->extended_error);
    // A short write is no failure: the call goes ahead, and the write then asks short_write_count
    // how much to take.
    if (fault->kind != FaultKind::dos_error) return std::nullopt;
    the_machine.last_error = fault->extended_error ? fault->extended_error : fault->dos_error;
    return machine::DosResult{true, fault->dos_error};
}

// Must follow injected_failure for the same write, with no other such call between. A fault can
// only lower the count: with short_count 40, a write of 100 becomes 40 and a write of 30 stays 30.
uint16_t short_write_count(uint16_t count) {
    if (!last_fired || last_fired->kind != FaultKind::short_write || count == 0) return count;
    return last_fired->short_count < count ? last_fired->short_count : count;
}

// Stops a loop that only touches memory and so never reaches the call bound. A 16-bit peek or poke
// is one step.
void count_step() {
    Machine& m = the_machine;
    if (++m.steps >= m.step_bound && m.in_tool) refuse_hang("the tool made too many memory accesses");
}

constexpr uint16_t kFailOnCriticalError = 83;  // the DOS error of a call answered Fail

machine::DosResult critical_error_met(uint8_t code, bool character_device, uint16_t extended) {
    Machine& m = the_machine;
    m.last_error = extended ? extended : static_cast<uint16_t>(machine::extended_error::critical_base + code);
    // Fail is an answer from DOS 3.10 on; under an earlier version the setting is ignored and the
    // error goes to the hook or the tool.
    const bool fail_allowed = m.version.major > 3 || (m.version.major == 3 && m.version.minor >= 10);
    if (m.critical_errors_fail && fail_allowed) {
        m.last_error = kFailOnCriticalError;
        return {true, kFailOnCriticalError};
    }
    if (m.critical_error_hook) {
        m.critical_error_hook(code, character_device);
        // A hook has to leave by ending the run; coming back counts as a failure of the run.
        refuse("the critical-error hook returned");
    }
    tool::critical_error(code, character_device);
}

}  // namespace detail

// --- runs ------------------------------------------------------------------------------------

[[noreturn]] void end_run(End end, const char* why) {
    Machine& m = the_machine;
    m.result.end = end;
    if (why) m.result.failure = why;
    // No run is active, so there is no frame to jump to.
    if (!m.exit_jump) {
        fprintf(stderr, "sim: the run ended outside sim::run_body: %s\n", why ? why : "");
        abort();
    }
    m.in_tool = false;
    longjmp(*m.exit_jump, 1);
}

[[noreturn]] void refuse(const char* why) { end_run(End::failure, why); }
[[noreturn]] void refuse_hang(const char* why) { end_run(End::hang, why); }

RunResult run_body(const std::function<void()>& body) {
    Machine& m = the_machine;
    jmp_buf jump;
    // Only the result starts afresh. The call and step counts carry on from an earlier run until
    // reset.
    m.result = RunResult{};
    m.exit_jump = &jump;
    m.in_tool = true;
    // Zero on the direct pass; end_run comes back here with 1, having already filled in the
    // result. Runs cannot nest, as the inner one clears exit_jump.
    if (setjmp(jump) == 0) {
        body();
        m.result.end = End::returned;
    }
    m.in_tool = false;
    m.exit_jump = nullptr;
    return m.result;
}

RunResult run_tool() {
    return run_body([] { tool::tool_entry(); });
}

// --- reset -------------------------------------------------------------------------------------

void reset() {
    Machine& m = the_machine;
    // This empties everything, so memory must be allocated next, and the vector table filled
    // before its entries are copied into the PSP below.
    m = Machine{};
    m.memory.assign(0x100000, 0);
    detail::reset_windows();

    m.real_mode().fill_vector_table();
    m.real_mode().byte(hosted::kModelByte) = 0xFC;  // model byte: AT

    // The arena: the environment block, then the tool's block up to the top of memory.
    m.arena = {{kEnvironmentSegment, kEnvironmentParagraphs, kPspSegment},
               {kPspSegment, static_cast<uint16_t>(kMemoryTop - kPspSegment), kPspSegment}};

    hosted::build_psp(m.real_mode(), kPspSegment, kMemoryTop, kEnvironmentSegment);
    // Terminate, break and critical-error addresses, which DOS puts back when the tool ends.
    for (int i = 0; i < 3; ++i) {
        machine::FarPtr v = m.vector(static_cast<uint8_t>(machine::psp::first_saved_vector + i));
        // Each saved vector takes four bytes, offset word first: i = 2 goes to saved_vectors + 8
        // and + 10.
        m.set_word(kPspSegment, static_cast<uint16_t>(machine::psp::saved_vectors + 4 * i), v.offset);
        m.set_word(kPspSegment, static_cast<uint16_t>(machine::psp::saved_vectors + 2 + 4 * i), v.segment);
    }
    m.set_environment({"COMSPEC=C:\\COMMAND.COM"});

    detail::reset_files();
    detail::reset_programs();
    m.set_screen(3, 80, 25, Adapter::vga);
}

// --- helpers -----------------------------------------------------------------------------------

uint8_t& Machine::byte_at(uint16_t segment, uint16_t offset) { return real_mode().byte({offset, segment}); }

// FarPtr takes the offset first. This reads the simulated megabyte directly, past the host windows
// that detail::resolve looks through.
uint16_t Machine::word_at(uint16_t segment, uint16_t offset) const { return real_mode().word({offset, segment}); }

void Machine::set_word(uint16_t segment, uint16_t offset, uint16_t value) {
    real_mode().set_word({offset, segment}, value);
}

machine::FarPtr Machine::vector(uint8_t number) const { return real_mode().vector(number); }

void Machine::set_vector(uint8_t number, machine::FarPtr value) { real_mode().set_vector(number, value); }

void Machine::set_command_tail(const std::string& tail) {
    hosted::set_command_tail(real_mode(), kPspSegment, reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
}

std::string Machine::command_tail() const {
    std::string tail;
    const uint32_t count = kPspSegment * 16 + machine::psp::tail_count;
    for (uint8_t i = 0; i < memory[count]; ++i) tail += static_cast<char>(memory[count + 1 + i]);
    return tail;
}

void Machine::set_environment(const std::vector<std::string>& strings) {
    uint32_t base = uint32_t(kEnvironmentSegment) << 4;
    uint32_t limit = uint32_t(kEnvironmentParagraphs) * 16;
    static constexpr char kProgram[] = "C:\\VORDAXIL.EXE";
    // Decided when the block is built, so after a change of version the environment must be set
    // again.
    const bool names_program = version.major >= 3;  // DOS 3 and later add the program's name
    // The spare bytes past the limit let the closing part be written before its size is checked.
    std::vector<uint8_t> block(limit + 1 + 3 + sizeof kProgram);
    uint32_t at = 0;
    for (const std::string& s : strings) {
        // The 1 is the string's ending zero. One past the limit marks the overflow for the check
        // below.
        if (at + s.size() + 1 > limit) {
            at = limit + 1;
            break;
        }
        at = hosted::environment_add(block.data(), at, s.data(), static_cast<uint32_t>(s.size()));
    }
    if (at <= limit)
        at = hosted::environment_close(block.data(), at, names_program ? kProgram : nullptr, sizeof kProgram - 1);
    if (at > limit) {
        fprintf(stderr, "sim: environment of more than %u bytes does not fit\n", limit);
        abort();
    }
    // Clears what a longer, earlier environment left behind.
    memset(&memory[base], 0, limit);
    memcpy(&memory[base], block.data(), at);
    environment_segment = kEnvironmentSegment;
    set_word(kPspSegment, machine::psp::environment, kEnvironmentSegment);
}

std::vector<std::string> Machine::environment() const {
    std::vector<std::string> strings;
    if (environment_segment == 0) return strings;
    uint32_t at = uint32_t(environment_segment) << 4;
    // A zero where a string would begin ends the list, so the program's name after it is not
    // returned.
    while (memory[at] != 0) {
        std::string s;
        while (memory[at] != 0) s += static_cast<char>(memory[at++]);
        ++at;
        strings.push_back(s);
    }
    return strings;
}

void Machine::drop_environment() {
    environment_segment = 0;
    set_word(kPspSegment, machine::psp::environment, 0);
}

void Machine::set_memory_top(uint16_t segment) {
    arena_top = segment;
    // Keeps the environment block, which reset puts first, and replaces all the others. The new
    // top must lie above kPspSegment, or the size wraps.
    arena.resize(1);
    arena.push_back({kPspSegment, static_cast<uint16_t>(segment - kPspSegment), kPspSegment});
    set_word(kPspSegment, 2, segment);
}

// Counts logged calls only, so it finds none made while log_calls was off.
size_t Machine::count(Call call) const {
    size_t n = 0;
    for (const CallRecord& record : log) n += record.call == call;
    return n;
}

}  // namespace sim
