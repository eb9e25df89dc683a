// The interrupt entries of entry.S: their far addresses, and the C++ side they continue in.
#include "platform/dos/interrupt_call.h"
#include "platform/tool_state.h"
#include "platform/machine.h"

extern "C" {
void vordaxil_startup_divide_entry();
void vordaxil_divide_trap_entry();
void vordaxil_overflow_trap_entry();
void vordaxil_critical_error_entry();
}

// Read by the critical-error entry before it enters the tool, after a child too: kept.
extern "C" {
AFTER_CHILD_STATE uint8_t vordaxil_fail_critical_errors;
}

namespace machine {
void dos_fail_critical_errors(bool on) { vordaxil_fail_critical_errors = on; }
}  // namespace machine

// Entered from entry.S on the tool's stack, from its top again; arguments as 32-bit stack slots.
ASSEMBLY_LINKAGE AFTER_CHILD void vordaxil_startup_divide [[noreturn]] () { tool::startup_divide_fault(); }
ASSEMBLY_LINKAGE AFTER_CHILD void vordaxil_divide_trap [[noreturn]] () { tool::divide_trap(); }
ASSEMBLY_LINKAGE AFTER_CHILD void vordaxil_overflow_trap [[noreturn]] () { tool::overflow_trap(); }
ASSEMBLY_LINKAGE AFTER_CHILD void vordaxil_critical_error [[noreturn]] (uint32_t code, uint32_t character_device) {
    tool::critical_error(static_cast<uint8_t>(code), character_device != 0);
}

namespace machine {

AFTER_CHILD FarPtr handler_address(Handler which) {
    using Entry = void (*)();
    AFTER_CHILD_DATA static constexpr Entry entries[] = {
        vordaxil_startup_divide_entry,
        vordaxil_divide_trap_entry,
        vordaxil_overflow_trap_entry,
        vordaxil_critical_error_entry,
    };
    uint16_t code;
    asm("movw %%cs, %0" : "=r"(code));
    return FarPtr{near_offset(reinterpret_cast<const void*>(entries[static_cast<uint8_t>(which)])), code};
}

}  // namespace machine
