// DOS's filename parse (interrupt 21h function 29h), for the platforms that play DOS on a host:
// the simulated machine and the Windows program. Each says which drives exist.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace hosted {

// Parses one file name from `text` into the unopened FCB at `fcb` under the option bits (0 skip
// leading separators, 1-3 keep the drive, name or extension when the text has none) and gives
// the status byte (0, 1 with wildcards, FFh for a drive that does not exist) and where it
// stopped. `drive_exists` takes 1 for A, 2 for B, ...
machine::ParseResult parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option,
                                    bool (*drive_exists)(uint8_t drive));

}  // namespace hosted
