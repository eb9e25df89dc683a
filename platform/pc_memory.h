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
// The video BIOS's other state in the BIOS data area.
constexpr uint16_t bios_video_mode = 0x0049;     // byte
constexpr uint16_t bios_columns = 0x004A;        // word
constexpr uint16_t bios_page_size = 0x004C;      // word: the bytes of one display page
constexpr uint16_t bios_page_start = 0x004E;     // word: the active page's offset in display memory
constexpr uint16_t bios_cursor_shape = 0x0060;   // word: start line high, end line low
constexpr uint16_t bios_active_page = 0x0062;    // byte
constexpr uint16_t bios_crtc_port = 0x0063;      // word: the display controller's index port
constexpr uint16_t bios_rows_less_one = 0x0084;  // byte, on the EGA and later
// In the interrupt vector table's segment, past the vectors DOS and the BIOS use: where the
// tool keeps the timer-tick vector it found at start-up (a doubleword).
constexpr uint16_t vector_table_segment = 0x0000;
constexpr uint16_t timer_tick_store = 0x0512;
}  // namespace machine::pc_memory

// Offsets in the program segment prefix.
namespace machine::psp {
constexpr uint16_t top_of_memory = 0x02;
// The terminate, Ctrl-Break and critical-error addresses (vectors 22h to 24h) as DOS found them,
// offset then segment each: DOS puts them back when the program ends.
constexpr uint16_t saved_vectors = 0x0A;
constexpr uint8_t first_saved_vector = 0x22;
constexpr uint16_t environment = 0x2C;
constexpr uint16_t tail_count = 0x80;  // the tail's byte count; its text from 81h, closed by CR
}  // namespace machine::psp
