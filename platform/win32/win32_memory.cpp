// The program in memory on Win32: the fake real-mode memory, the data segment and its near
// pointers, far stores that reach the console, vectors, ports, the interrupt flag.
//
// The data segment is a 64 KB window of the fake memory at kDataSegment. The tool's own static
// objects (its TOOL_STATE data, constant texts) live in the program image, not in that window;
// an offset is given to each of them the first time near_offset sees it: windows of 1 KB each,
// from 0100h up (platform/hosted/host_object_windows.h). near_pointer maps those offsets
// back, so an offset handed to "DOS" (a command tail in an exec block) finds the object again.
// The stack sits above the windows and the string area above the stack, as in the DOS program.
#include <string.h>

#include "platform/hosted/host_object_windows.h"
#include "platform/hosted/port_stubs.h"
#include "platform/hosted/vector_calls.h"
#include "platform/hosted/vector_moves.h"
#include "platform/machine.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr uint16_t kFirstWindow = 0x0100;
constexpr size_t kWindowCount = 16;
constexpr uint16_t kStackSize = 2048;
constexpr uint16_t kPageSizeWindow = 0x8000;  // display memory the tool may reach: one page set

uint8_t memory[hosted::kRealModeSize];

hosted::HostObjectWindows windows(kFirstWindow, kWindowCount);

uint8_t* data_base() { return &memory[uint32_t(win32::kDataSegment) << 4]; }

uint8_t* window_byte(uint16_t offset) { return windows.byte(offset); }

// The host byte behind a far address.
uint8_t* resolve(machine::FarPtr at) {
    if (at.segment == win32::kDataSegment)
        if (uint8_t* host = window_byte(at.offset)) return host;
    return win32::linear(at);
}

// Where a store lands in display memory, as an offset of its segment; -1 elsewhere.
int32_t display_offset(machine::FarPtr at) {
    uint32_t address = (uint32_t(at.segment) << 4) + at.offset;
    static constexpr uint16_t kSegments[] = {win32::kColourSegment, win32::kMonoSegment};
    for (uint16_t segment : kSegments) {
        uint32_t base = uint32_t(segment) << 4;
        if (address >= base && address < base + kPageSizeWindow) return int32_t(address - base);
    }
    return -1;
}

// A byte stored far: display memory and the BIOS cursor record of page 0 reach the console.
void stored(machine::FarPtr at) {
    int32_t display = display_offset(at);
    if (display >= 0) {
        uint16_t cell = static_cast<uint16_t>(display & ~1);
        uint32_t address = (uint32_t(at.segment) << 4) + at.offset - (display & 1);
        uint8_t* bytes = &memory[address & (hosted::kRealModeSize - 1)];
        win32::display_memory_stored(cell, bytes[0], bytes[1]);
        return;
    }
    uint32_t address = (uint32_t(at.segment) << 4) + at.offset;
    uint32_t record = uint32_t(win32::kBiosDataSegment) << 4 | 0x50;
    if (address == record || address == record + 1)
        win32::cursor_record_stored(static_cast<uint16_t>(memory[record] | memory[record + 1] << 8));
}

}  // namespace

namespace win32 {

hosted::RealModeMemory real_mode() { return hosted::RealModeMemory(memory); }

uint8_t* linear(machine::FarPtr at) { return &real_mode().byte(at); }

}  // namespace win32

namespace machine {

uint16_t stack_top() { return static_cast<uint16_t>(windows.end() + kStackSize); }

uint8_t* near_pointer(uint16_t offset) {
    if (uint8_t* host = window_byte(offset)) return host;
    return data_base() + offset;
}

uint16_t near_offset(const void* pointer) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    if (p >= data_base() && p < data_base() + 0x10000) return static_cast<uint16_t>(p - data_base());
    uint16_t offset = 0;
    if (!windows.offset_of(p, offset)) {
        // More distinct objects than the windows hold: a fault of this platform, not the tool's.
        static const char kFull[] = "VORDAXIL: near_offset windows exhausted\r\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kFull, sizeof kFull - 1, &written, nullptr);
        ExitProcess(255);
    }
    return offset;
}

// The image is mapped fresh for every process, its uninitialised data zeroed by Windows; the
// tool runs once per process, so there is nothing left to clear.
void clear_uninitialised_data() {}

uint8_t peek8(FarPtr at) { return *resolve(at); }

uint16_t peek16(FarPtr at) {
    return static_cast<uint16_t>(*resolve(at) | *resolve({static_cast<uint16_t>(at.offset + 1), at.segment}) << 8);
}

void poke16(FarPtr at, uint16_t value) {
    FarPtr high = {static_cast<uint16_t>(at.offset + 1), at.segment};
    *resolve(at) = static_cast<uint8_t>(value);
    *resolve(high) = static_cast<uint8_t>(value >> 8);
    stored(high);
}

// Ports as on every host machine (platform/hosted/port_stubs.h): there is no hardware to reach.
namespace {
uint8_t pic_mask = hosted::kPicMaskAtLoad;
uint32_t status_reads = 0;
}  // namespace

uint8_t port_in(uint16_t port) { return hosted::port_read(port, pic_mask, status_reads); }

void port_out(uint16_t port, uint8_t value) { hosted::port_write(port, value, pic_mask); }

// Nothing interrupts the tool through the vector table, so the flag has no effect.
void interrupts_disable() {}
void interrupts_enable() {}

// Vectors are values in the fake table only: a divide error reaches the tool through the
// process's exception handler instead (win32_process.cpp), and only while vector 00h holds the
// tool's own divide trap.
FarPtr dos_get_vector(uint8_t number) { return win32::real_mode().vector(number); }

void dos_set_vector(uint8_t number, FarPtr handler) { win32::real_mode().set_vector(number, handler); }

}  // namespace machine

// Nothing here ever disables them (interrupts_disable does nothing), so a move finds them enabled.
bool hosted::interrupts_enabled() { return true; }
