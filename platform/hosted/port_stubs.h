// The ports the tool touches, on a host without the hardware behind them: the interrupt
// controller's mask is kept, so that a read gives back what was written; the CGA status port
// shows both retrace bits toggling on every read, so that a wait for either bit, set or clear,
// ends at once; any other port reads FFh, as an unused port does. Each machine keeps the state.
#pragma once

#include <stdint.h>

#include "platform/pc_ports.h"

namespace hosted {

constexpr uint8_t kPicMaskAtLoad = 0xB8;

// `status_reads` counts the reads of the status port.
uint8_t port_read(uint16_t port, uint8_t pic_mask, uint32_t& status_reads);
void port_write(uint16_t port, uint8_t value, uint8_t& pic_mask);

}  // namespace hosted
