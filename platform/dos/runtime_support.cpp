// What freestanding g++ expects of a run-time library. Copies, moves and fills are the machine's
// byte primitives (the string instructions): written as loops, the optimiser would turn them
// back into calls of themselves. Nothing in the data segment is longer than 64 KB.
#include <stddef.h>
#include <stdint.h>

#include "platform/machine.h"

extern "C" {

void* memset(void* destination, int value, size_t count) {
    machine::fill_bytes(destination, static_cast<uint8_t>(value), static_cast<uint16_t>(count));
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    machine::copy_bytes(destination, source, static_cast<uint16_t>(count));
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    machine::move_bytes(destination, source, static_cast<uint16_t>(count));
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
