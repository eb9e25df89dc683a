// The PC's I/O ports the tool touches, and their bits, named once for the tool and for the host
// machines that stand in for the hardware behind them.
#pragma once

#include <stdint.h>

namespace machine::port {
constexpr uint16_t pic_mask = 0x21;           // the first interrupt controller's mask register
constexpr uint16_t cga_status = 0x3DA;        // the colour adapter's status register
constexpr uint8_t horizontal_retrace = 0x01;  // in cga_status: display memory may be written without snow
constexpr uint8_t vertical_retrace = 0x08;    // in cga_status: long enough for the rest of a run
}  // namespace machine::port
