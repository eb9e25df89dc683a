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

}  // namespace dos_image
