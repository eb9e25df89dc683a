// The program in memory: its segments, the stack top, near pointers, the uninitialised data.
#include "platform/dos/interrupt_call.h"
#include "platform/machine.h"

// Symbols of the linker script (vordaxil.ld): offsets in the data segment.
extern "C" uint8_t __bss_start[], __bss_end[], __stack_top[];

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

uint8_t* near_pointer(uint16_t offset) { return reinterpret_cast<uint8_t*>(uintptr_t{offset}); }

uint16_t near_offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

void clear_uninitialised_data() {
    // A plain loop would be turned into a call of memset by the optimiser; this is memset's
    // own instruction, on ES = DS with DF clear, a doubleword a step (vordaxil.ld aligns both
    // ends): each step of a string instruction costs about the same, whatever its width.
    uint32_t count = static_cast<uint32_t>(__bss_end - __bss_start) / 4;
    uint8_t* at = __bss_start;
    asm volatile("rep stosl" : "+D"(at), "+c"(count) : "a"(0) : "memory");
}

FarPtr step_address(const void* return_address) {
    uint16_t code;
    asm("movw %%cs, %0" : "=r"(code));
    return FarPtr{near_offset(return_address), code};
}

}  // namespace machine
