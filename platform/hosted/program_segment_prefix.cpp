/*
 * Writes the PSP through RealModeMemory and the environment into a plain byte block, where each
 * call returns the position for the next: environment_add per string, then environment_close once.
 */
#include "platform/hosted/program_segment_prefix.h"

#include <string.h>

namespace hosted {

namespace {
constexpr uint8_t kInt20[] = {0xCD, 0x20};
constexpr uint8_t kCarriageReturn = 0x0D;
}  // namespace

void build_psp(RealModeMemory memory, uint16_t psp, uint16_t memory_top, uint16_t environment) {
    memory.byte({0, psp}) = kInt20[0];
    memory.byte({1, psp}) = kInt20[1];
    memory.set_word({machine::psp::top_of_memory, psp}, memory_top);
    memory.set_word({machine::psp::environment, psp}, environment);
    // The null text is not read, since the length is 0.
    set_command_tail(memory, psp, nullptr, 0);
}

void set_command_tail(RealModeMemory memory, uint16_t psp, const uint8_t* text, size_t length) {
    size_t n = length > kTailTextLimit ? kTailTextLimit : length;
    memory.byte({machine::psp::tail_count, psp}) = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i)
        memory.byte({static_cast<uint16_t>(machine::psp::tail_count + 1 + i), psp}) = text[i];
    // After a full 126 bytes the CR lands at 80h + 127 = FFh, the last byte of the 256-byte PSP.
    memory.byte({static_cast<uint16_t>(machine::psp::tail_count + 1 + n), psp}) = kCarriageReturn;
}

uint32_t environment_add(uint8_t* block, uint32_t at, const char* text, uint32_t length) {
    // The block needs length + 1 bytes free from `at`: 4 characters at 0 put the NUL at 4 and
    // return 5.
    memcpy(block + at, text, length);
    block[at + length] = 0;
    return at + length + 1;
}

uint32_t environment_close(uint8_t* block, uint32_t at, const char* program, uint32_t length) {
    block[at++] = 0;
    if (!program) return at;
    block[at++] = 1;  // the count of strings after the block: the program's name
    // High byte of the count, a little-endian word.
    block[at++] = 0;
    return environment_add(block, at, program, length);
}

}  // namespace hosted
