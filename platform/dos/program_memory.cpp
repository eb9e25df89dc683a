// The program in memory: its segments, the stack top, near pointers, the uninitialised data.
#include "platform/dos/interrupt_call.h"
#include "platform/machine.h"

// Symbols of the linker script (vordaxil.ld): offsets in the data segment.
extern "C" uint8_t __bss_cleared_start[], __bss_end[], __stack_top[];
extern "C" uint8_t __kept_end[], __kept_cleared_start[], __kept_state_end[];

namespace dos_platform {
// In .data, not .bss: the program entry stores it before clear_uninitialised_data() runs.
__attribute__((section(".data"))) uint16_t vordaxil_psp_segment = 0;
}  // namespace dos_platform

namespace machine {

uint16_t psp_segment() { return dos_platform::vordaxil_psp_segment; }

uint16_t data_segment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t stack_top() { return near_offset(__stack_top); }

uint16_t kept_end() { return near_offset(__kept_end); }

void continue_on_kept_stack(void (*then)()) {
    asm volatile("movl %0, %%esp\n\t"
                 "calll *%1"
                 :
                 : "i"(__kept_end), "r"(then)
                 : "memory");
    __builtin_unreachable();
}

uint8_t* near_pointer(uint16_t offset) { return reinterpret_cast<uint8_t*>(uintptr_t{offset}); }

uint16_t near_offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

namespace {

void clear_doublewords(uint8_t* from, uint8_t* to) {
    // A plain loop would be turned into a call of memset by the optimiser; this is memset's
    // own instruction, on ES = DS with DF clear, a doubleword a step (vordaxil.ld aligns both
    // ends): each step of a string instruction costs about the same, whatever its width.
    uint32_t count = static_cast<uint32_t>(to - from) / 4;
    asm volatile("rep stosl" : "+D"(from), "+c"(count) : "a"(0) : "memory");
}

}  // namespace

// .bss, and the state kept while a child runs; not their scratch (TOOL_SCRATCH).
void clear_uninitialised_data() {
    clear_doublewords(__kept_cleared_start, __kept_state_end);
    clear_doublewords(__bss_cleared_start, __bss_end);
}

FarPtr step_address(const void* return_address) {
    uint16_t code;
    asm("movw %%cs, %0" : "=r"(code));
    return FarPtr{near_offset(return_address), code};
}

}  // namespace machine
