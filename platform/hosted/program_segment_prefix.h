// The program segment prefix and the environment block as DOS builds them at a program's load,
// for the host machines, which build them themselves in their fake memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/real_mode_memory.h"

namespace hosted {

constexpr uint8_t kTailTextLimit = 126;  // the tail area is 127 bytes, its CR included

// INT 20h at 00h, the top of memory at 02h, the environment's segment at 2Ch, an empty tail.
void build_psp(RealModeMemory memory, uint16_t psp, uint16_t memory_top, uint16_t environment);
// The tail at 80h: the count, the text (cut at kTailTextLimit bytes) and CR.
void set_command_tail(RealModeMemory memory, uint16_t psp, const uint8_t* text, size_t length);

// The environment block's parts, laid out from `at` in `block`; each gives where the next begins.
// One string, closed by NUL.
uint32_t environment_add(uint8_t* block, uint32_t at, const char* text, uint32_t length);
// The empty string that ends the strings and, where DOS 3 and later add them (`program` not
// null), the count 1 and the program's name, NUL-closed.
uint32_t environment_close(uint8_t* block, uint32_t at, const char* program, uint32_t length);

}  // namespace hosted
