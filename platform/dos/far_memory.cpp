// Memory outside the data segment (through FS, which compiled code never uses), the ports and
// the interrupt flag.
#include "platform/machine.h"

namespace machine {

uint8_t peek8(FarPtr at) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(at.segment), "r"(uint32_t{at.offset})
                 : "memory");
    return value;
}

uint16_t peek16(FarPtr at) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(at.segment), "r"(uint32_t{at.offset})
                 : "memory");
    return value;
}

void poke16(FarPtr at, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
                 :
                 : "r"(at.segment), "r"(uint32_t{at.offset}), "r"(value)
                 : "memory");
}

// The string instruction with ES at the segment for its duration.
uint16_t far_find_byte(FarPtr at, uint8_t byte, uint16_t count) {
    if (count == 0) return 0;
    uint32_t offset = at.offset;
    uint32_t left = count;
    bool found;
    asm("pushw %%es\n\tmovw %w4, %%es\n\trepne scasb\n\tpopw %%es"
        : "=@ccz"(found), "+D"(offset), "+c"(left)
        : "a"(byte), "r"(at.segment)
        : "memory");
    return found ? static_cast<uint16_t>(count - left - 1) : count;
}

// The string instruction with ES at the segment: DS:SI the near bytes, ES:DI the far ones.
bool far_equal_bytes(FarPtr at, const void* bytes, uint16_t count) {
    if (count == 0) return true;
    uint32_t offset = at.offset;
    uint32_t left = count;
    bool equal;
    asm("pushw %%es\n\tmovw %w4, %%es\n\trepe cmpsb\n\tpopw %%es"
        : "=@ccz"(equal), "+D"(offset), "+S"(bytes), "+c"(left)
        : "r"(at.segment)
        : "memory");
    return equal;
}

// The string instruction with DS at the segment for its duration: ES, the target's, is the data
// segment's.
void far_copy_bytes(void* to, FarPtr from, uint16_t count) {
    uint32_t offset = from.offset;
    uint32_t left = count;
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                 : "+D"(to), "+S"(offset), "+c"(left)
                 : "r"(from.segment)
                 : "memory");
}

uint8_t port_in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

void port_out(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "d"(port)); }

void interrupts_disable() { asm volatile("cli" ::: "memory"); }
void interrupts_enable() { asm volatile("sti" ::: "memory"); }

}  // namespace machine
