// How the dos platform issues DOS and BIOS interrupts: every call in place, its registers set by
// the asm statement itself, and what entry.S and the C++ code share.
#pragma once

#include <stdint.h>

// Routines of entry.S, and the C++ functions it calls, take their arguments on the stack,
// whatever register convention the rest of the program is compiled with.
#define ASSEMBLY_LINKAGE extern "C" __attribute__((regparm(0)))

// An interrupt that may change more than it hands back, as a BIOS may and DOS's 59h does: EBP is
// saved around the interrupt, DS and ES come back as the data segment (SS is the data segment
// throughout), DF is cleared; every other register the statement names as an output or a
// clobber, so that the compiler keeps nothing in one across the call. (The other DOS calls name
// only what DOS changes for them: platform/dos/dos_calls.cpp.)
#define INTERRUPT_IN_PLACE(number)                                                              \
    "pushl %%ebp\n\tint $" number "\n\tpopl %%ebp\n\tpushw %%ss\n\tpopw %%ds\n\tpushw %%ss\n\t" \
    "popw %%es\n\tcld"

namespace dos_platform {

// The PSP segment, stored by the program entry before anything else runs.
extern "C" uint16_t vordaxil_psp_segment;

}  // namespace dos_platform
