// What the host machines' vector moves ask of the machine they run on.
#pragma once

namespace hosted {

// Whether interrupts are enabled now: a move disables them only when they are, and enables them
// again after it only then, as the DOS move leaves the flag as it found it.
bool interrupts_enabled();

}  // namespace hosted
