// The byte primitives on DOS: one string instruction each. ES = DS and DF clear hold
// throughout compiled code; a REP with a count of zero does nothing and leaves the flags alone.
#include "platform/machine.h"

namespace machine {

// Written whole, as it is called for every line: DI is kept in DX, the count on the stack. The
// answer is the count less what REPNE SCASB left, less one more when it stopped on the byte; a
// count of zero skips the scan (REPNE would leave ZF as it found it).
[[gnu::naked]] uint16_t find_byte(const void*, uint8_t, uint16_t) {
    asm("xchgl %eax, %edi\n\t"
        "xchgl %eax, %edx\n\t"
        "pushl %ecx\n\t"
        "jcxz 1f\n\t"
        "repne scasb\n\t"
        "jne 1f\n\t"
        "incw %cx\n"
        "1:\n\t"
        "popl %eax\n\t"
        "subw %cx, %ax\n\t"
        "xchgl %edx, %edi\n\t"
        "ret");
}

// The odd byte and word first, then doublewords: a step of the string instruction costs about
// the same whatever its width. Forward a doubleword at a time is still safe for a target below
// an overlapping source (move_bytes): each step reads its four bytes before it writes. Written
// whole, as the copy is called often: DI and SI are kept in the caller-saved AX and DX instead
// of on the stack, and only CX counts (the high half of ECX plays no part in a string step).
[[gnu::naked]] void copy_bytes(void*, const void*, uint16_t) {
    asm("xchgl %eax, %edi\n\t"
        "xchgl %edx, %esi\n\t"
        "shrw $1, %cx\n\t"
        "jnc 1f\n\t"
        "movsb\n"
        "1:\n\t"
        "shrw $1, %cx\n\t"
        "jnc 2f\n\t"
        "movsw\n"
        "2:\n\t"
        "rep movsl\n\t"
        "xchgl %eax, %edi\n\t"
        "xchgl %edx, %esi\n\t"
        "ret");
}

// From the last byte down when the target lies above the source.
void move_bytes(void* to, const void* from, uint16_t count) {
    if (to <= from) return copy_bytes(to, from, count);
    uint8_t* last_to = static_cast<uint8_t*>(to) + count - 1;
    const uint8_t* last_from = static_cast<const uint8_t*>(from) + count - 1;
    uint32_t left = count;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_to), "+S"(last_from), "+c"(left) : : "memory");
}

void fill_bytes(void* to, uint8_t value, uint16_t count) {
    uint32_t left = count;
    asm volatile("rep stosb" : "+D"(to), "+c"(left) : "a"(value) : "memory");
}

bool equal_bytes(const void* a, const void* b, uint16_t count) {
    if (count == 0) return true;
    uint32_t left = count;
    bool equal;
    asm("repe cmpsb" : "=@ccz"(equal), "+S"(a), "+D"(b), "+c"(left) : : "memory");
    return equal;
}

}  // namespace machine
