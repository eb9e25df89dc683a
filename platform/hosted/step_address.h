// Step addresses on the host machines, where the tool's code lies in the host's memory.
#pragma once

#include <stdint.h>

namespace hosted {

// The distance of a return address from a fixed anchor of this binary: the same for a call site
// on every run of one build, different for every call site.
uint32_t code_distance(const void* return_address);

}  // namespace hosted
