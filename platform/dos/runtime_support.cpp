// What freestanding g++ expects of a run-time library. Copies and fills use the string
// instructions: written as loops, the optimiser would turn them back into calls of themselves.
// ES = DS and DF clear hold throughout compiled code.
#include <stddef.h>
#include <stdint.h>

#include "platform/machine.h"

extern "C" {

void* memset(void* destination, int value, size_t count) {
    void* at = destination;
    asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || static_cast<const uint8_t*>(source) + count <= destination)
        return memcpy(destination, source, count);
    uint8_t* to = static_cast<uint8_t*>(destination) + count - 1;
    const uint8_t* from = static_cast<const uint8_t*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (; count != 0; --count, ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
    }
    return 0;
}

// A pure virtual call cannot happen in a correct tool: end as after an internal error.
void __cxa_pure_virtual() { machine::dos_terminate(255); }

// Nothing runs static destructors: the tool never returns from its entry.

int atexit(void (*)()) { return 0; }

}  // extern "C"

// The tool allocates nothing on a heap; virtual destructors still name operator delete.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
