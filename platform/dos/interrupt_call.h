// How the dos platform issues DOS and BIOS interrupts: in place for the calls made on every run,
// through a register block (entry.S) for the rare ones.
#pragma once

#include <stdint.h>

// Routines of entry.S, and the C++ functions it calls, take their arguments on the stack,
// whatever register convention the rest of the program is compiled with.
#define ASSEMBLY_LINKAGE extern "C" __attribute__((regparm(0)))

namespace dos_platform {

// Registers in before the interrupt, and as the interrupt left them afterwards.
struct InterruptRegisters {
    uint16_t ax, bx, cx, dx, si, di, ds, es;
    uint16_t flags;  // out only
};
static_assert(sizeof(InterruptRegisters) == 18, "layout shared with entry.S");

// A block with AX set and DS = ES = the data segment, every other register 0. Kept out of line:
// filled in place, the block would cost every call through it some forty bytes of stores. Runs
// after a child: vordaxil.ld names it, as a section attribute has no effect on an inline function.
__attribute__((noinline)) inline InterruptRegisters registers_with_ax(uint16_t ax) {
    uint16_t data;
    asm("movw %%ds, %0" : "=r"(data));
    return InterruptRegisters{ax, 0, 0, 0, 0, 0, data, data, 0};
}

// A BIOS interrupt issued in place, without the register block: the registers set by the asm
// statement itself. It keeps what the block's routine keeps, as a BIOS is not trusted to keep
// more: EBP is saved around the interrupt, DS and ES come back as the data segment (SS is the
// data segment throughout), DF is cleared; every other register the statement names as an
// output or a clobber, so that the compiler keeps nothing in one across the call. (The DOS calls
// in place name only what DOS changes: platform/dos/dos_calls.cpp.)
#define INTERRUPT_IN_PLACE(number)                                                              \
    "pushl %%ebp\n\tint $" number "\n\tpopl %%ebp\n\tpushw %%ss\n\tpopw %%ds\n\tpushw %%ss\n\t" \
    "popw %%es\n\tcld"

// The interrupts the tool issues (entry.S): the block's address in EAX.
extern "C" __attribute__((regparm(1))) void vordaxil_interrupt_10(InterruptRegisters* r);
extern "C" __attribute__((regparm(1))) void vordaxil_interrupt_11(InterruptRegisters* r);
extern "C" __attribute__((regparm(1))) void vordaxil_interrupt_21(InterruptRegisters* r);

inline void interrupt_10h(InterruptRegisters& r) { vordaxil_interrupt_10(&r); }
inline void interrupt_11h(InterruptRegisters& r) { vordaxil_interrupt_11(&r); }
inline void interrupt_21h(InterruptRegisters& r) { vordaxil_interrupt_21(&r); }

// The PSP segment, stored by the program entry before anything else runs.
extern "C" uint16_t vordaxil_psp_segment;

}  // namespace dos_platform
