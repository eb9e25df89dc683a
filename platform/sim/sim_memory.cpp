// The program in memory: the data segment and its near pointers, far memory, ports, the
// interrupt flag.
//
// The data segment (kDataSegment) is laid out as the DOS program lays it out: static data,
// then the 2,048-byte stack, then the string area up to offset FFFFh. On the host the tool's
// static objects live in host memory, not in the simulated 1 MB, so the static-data part of the
// segment is a set of windows onto host memory:
//   - offset 0100h maps the TOOL_STATE section, byte for byte, and the TOOL_SCRATCH section
//     follows it on the next paragraph;
//   - further windows of 1 KB each map other host objects handed to near_offset (constant
//     texts, buffers), each window starting at the first address seen in it
//     (platform/hosted/host_object_windows.h).
// near_pointer and near_offset are exact inverses over the windows. Every other offset of the
// data segment (the stack and the string area) is the simulated memory at kDataSegment * 16.
#include <stdio.h>
#include <string.h>

#include "platform/hosted/host_object_windows.h"
#include "platform/hosted/port_stubs.h"
#include "platform/hosted/vector_moves.h"
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

extern "C" {
extern uint8_t __start_tool_state[] __attribute__((weak));
extern uint8_t __stop_tool_state[] __attribute__((weak));
extern uint8_t __start_tool_scratch[] __attribute__((weak));
extern uint8_t __stop_tool_scratch[] __attribute__((weak));
}

namespace {

constexpr uint16_t kToolStateOffset = 0x0100;
constexpr size_t kWindowCount = 8;
// What start-up leaves in the scratch: no byte the tool would read as zero or as the end of a
// text, so that a read before the write shows.
constexpr uint8_t kScratchPattern = 0xA5;

// A section of the tool's static objects, mapped onto the data segment where `offset` says.
struct MappedSection {
    uint8_t* start;
    size_t size;
    uint16_t offset;
    uint8_t fill;  // what start-up leaves in it

    bool holds_offset(uint16_t at) const { return at >= offset && at < offset + size; }
    bool holds(const uint8_t* p) const { return size != 0 && p >= start && p < start + size; }
};

size_t section_size(uint8_t* start, uint8_t* stop) { return start && stop ? static_cast<size_t>(stop - start) : 0; }

uint16_t paragraph_after(size_t offset) { return static_cast<uint16_t>((offset + 15) & ~size_t(15)); }

// TOOL_STATE at 0100h, cleared at start; TOOL_SCRATCH on the paragraph after it.
struct MappedSections {
    MappedSection section[2];
};

MappedSections mapped_sections() {
    const size_t state = section_size(__start_tool_state, __stop_tool_state);
    const MappedSection tool_state = {__start_tool_state, state, kToolStateOffset, 0};
    const MappedSection tool_scratch = {__start_tool_scratch, section_size(__start_tool_scratch, __stop_tool_scratch),
                                        paragraph_after(kToolStateOffset + state), kScratchPattern};
    return {{tool_state, tool_scratch}};
}

uint16_t windows_offset() {
    const MappedSection& last = mapped_sections().section[1];
    return paragraph_after(last.offset + last.size);
}

// The further windows, above the TOOL_STATE section's.
hosted::HostObjectWindows windows(windows_offset(), kWindowCount);

uint8_t* data_segment_base() { return &sim::machine().memory[uint32_t(sim::kDataSegment) << 4]; }

// The host byte for a data segment offset, or null when the offset lies outside the windows.
uint8_t* window_byte(uint16_t offset) {
    for (const MappedSection& s : mapped_sections().section)
        if (s.holds_offset(offset)) return s.start + (offset - s.offset);
    return windows.byte(offset);
}

}  // namespace

namespace sim::detail {

void reset_windows() { windows.clear(); }

uint8_t* resolve(machine::FarPtr at) {
    if (at.segment == kDataSegment) {
        if (uint8_t* host = window_byte(at.offset)) return host;
    }
    return &machine().byte_at(at.segment, at.offset);
}

std::string string_at(machine::FarPtr at, size_t limit) {
    std::string s;
    for (size_t i = 0; i < limit; ++i) {
        uint8_t byte = *resolve({static_cast<uint16_t>(at.offset + i), at.segment});
        if (byte == 0) break;
        s += static_cast<char>(byte);
    }
    return s;
}

}  // namespace sim::detail

namespace machine {

uint16_t stack_top() {
    uint32_t top = uint32_t(windows.end()) + 2048;
    return static_cast<uint16_t>(top < 0x2000 ? 0x2000 : (top + 1) & ~1u);
}

uint8_t* near_pointer(uint16_t offset) {
    sim::detail::count_step();
    if (uint8_t* host = window_byte(offset)) return host;
    return data_segment_base() + offset;
}

uint16_t near_offset(const void* pointer) {
    sim::detail::count_step();
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* base = data_segment_base();
    if (p >= base && p < base + 0x10000) return static_cast<uint16_t>(p - base);
    for (const MappedSection& s : mapped_sections().section)
        if (s.holds(p)) return static_cast<uint16_t>(s.offset + (p - s.start));
    uint16_t offset = 0;
    if (!windows.offset_of(p, offset))
        sim::refuse("near_offset: more host objects than the data segment's windows hold");
    return offset;
}

void clear_uninitialised_data() {
    for (const MappedSection& s : mapped_sections().section)
        if (s.size != 0) memset(s.start, s.fill, s.size);
}

uint8_t peek8(FarPtr at) {
    sim::detail::count_step();
    return *sim::detail::resolve(at);
}

uint16_t peek16(FarPtr at) {
    sim::detail::count_step();
    return static_cast<uint16_t>(*sim::detail::resolve(at) |
                                 *sim::detail::resolve({uint16_t(at.offset + 1), at.segment}) << 8);
}

void poke16(FarPtr at, uint16_t value) {
    sim::detail::count_step();
    *sim::detail::resolve(at) = static_cast<uint8_t>(value);
    *sim::detail::resolve({uint16_t(at.offset + 1), at.segment}) = static_cast<uint8_t>(value >> 8);
}

// Ports as on every host machine (platform/hosted/port_stubs.h), each access logged.
uint8_t port_in(uint16_t port) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::port_in, port);
    sim::Machine& m = sim::machine();
    return hosted::port_read(port, m.port_21, m.retrace_reads);
}

void port_out(uint16_t port, uint8_t value) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::port_out, port, value);
    sim::Machine& m = sim::machine();
    m.port_writes.push_back({port, value});
    hosted::port_write(port, value, m.port_21);
}

void interrupts_disable() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::interrupts_disable);
    sim::machine().interrupts_enabled = false;
}

void interrupts_enable() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::interrupts_enable);
    sim::machine().interrupts_enabled = true;
}

}  // namespace machine

// Not logged: a question about the machine, not a call of the tool's.
bool hosted::interrupts_enabled() { return sim::machine().interrupts_enabled; }
