// Places in a PC's memory and in a DOS program's PSP that the tool reads or writes, named once
// for the tool and for the host machines that lay them out.
#pragma once

#include <stdint.h>

namespace machine::pc_memory {
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bios_cursor_records = 0x0050;  // in the BIOS data area, one word a page
constexpr uint16_t model_byte_segment = 0xF000;   // the BIOS's model byte at F000h:FFFEh
constexpr uint16_t model_byte_offset = 0xFFFE;
constexpr uint16_t colour_display_segment = 0xB800;
constexpr uint16_t mono_display_segment = 0xB000;
}  // namespace machine::pc_memory

// Offsets in the program segment prefix.
namespace machine::psp {
constexpr uint16_t top_of_memory = 0x02;
constexpr uint16_t environment = 0x2C;
constexpr uint16_t tail_count = 0x80;  // the tail's byte count; its text from 81h, closed by CR
}  // namespace machine::psp
