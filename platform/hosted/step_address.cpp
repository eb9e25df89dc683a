// The step address on a host: the tool's code segment, and as offset the low 16 bits of the
// call site's distance from a fixed anchor (unique within 64 KB of code).
#include "platform/hosted/step_address.h"

#include <stdint.h>

#include "platform/hosted/real_mode_layout.h"
#include "platform/machine.h"

namespace {

__attribute__((noinline)) void code_anchor() { __asm__ volatile(""); }

}  // namespace

namespace hosted {

uint32_t code_distance(const void* return_address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(return_address) -
                                 reinterpret_cast<uintptr_t>(&code_anchor));
}

}  // namespace hosted

namespace machine {

FarPtr step_address(const void* return_address) {
    return {static_cast<uint16_t>(hosted::code_distance(return_address)), hosted::kCodeSegment};
}

}  // namespace machine
