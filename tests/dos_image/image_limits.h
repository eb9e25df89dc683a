// The limits of the DOS program as built, in one place: the tests fail beyond them and the
// benchmarks print the figures against them.
#pragma once

#include <stdint.h>

namespace dos_image {

// VORDAXIL.EXE in bytes.
constexpr int64_t kExeSizeLimit = 16896;

// Conventional memory the tool takes from the program it starts (COMSPEC naming that program):
// the free memory the program finds started directly, less what it finds started by the tool.
constexpr int64_t kChildMemoryLimit = 6144;

// Bytes of the kept stack (512, platform/dos/vordaxil.ld) that the deepest paths on it may use,
// measured in DOSBox (kept_stack_test.cpp): half of it, so that an interrupt from outside, which
// adds its own frames wherever the stack stands, still finds room.
constexpr int64_t kKeptStackUseLimit = 256;

}  // namespace dos_image
