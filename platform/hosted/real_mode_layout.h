// Where the machines that play DOS on a host (the simulated machine and the Windows program) lay
// out the tool and DOS's and the BIOS's tables in their fake real-mode memory.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace hosted {

constexpr uint16_t kPspSegment = 0x1000;
constexpr uint16_t kCodeSegment = 0x1010;  // only for step addresses: no code lies there
constexpr uint16_t kDataSegment = 0x1100;
constexpr uint16_t kMemoryTop = 0xA000;  // end of conventional memory at load
// The fake addresses of the tool's interrupt entries: F100h:0000h + 4 * Handler.
constexpr uint16_t kHandlerSegment = 0xF100;
// Where the BIOS and DOS vectors point before the tool runs: F000h:(4 * number).
constexpr uint16_t kBiosVectorSegment = 0xF000;
constexpr machine::FarPtr kModelByte = {machine::pc_memory::model_byte_offset, machine::pc_memory::model_byte_segment};
constexpr uint16_t kBiosDataSegment = machine::pc_memory::bios_data_segment;
constexpr uint16_t kColourSegment = machine::pc_memory::colour_display_segment;
constexpr uint16_t kMonoSegment = machine::pc_memory::mono_display_segment;

}  // namespace hosted
