/*
 * Answers port accesses from state the caller passes in; a write changes only the interrupt mask
 * and is dropped for other ports.
 */
#include "platform/hosted/port_stubs.h"

namespace hosted {

namespace {
constexpr uint8_t kBothRetraceBits = machine::port::horizontal_retrace | machine::port::vertical_retrace;
constexpr uint8_t kUnusedPort = 0xFF;
}  // namespace

uint8_t port_read(uint16_t port, uint8_t pic_mask, uint32_t& status_reads) {
    // Counting from 0, the first read gives both bits, the second 0x00.
    if (port == machine::port::cga_status) return (++status_reads & 1) ? kBothRetraceBits : 0x00;
    if (port == machine::port::pic_mask) return pic_mask;
    return kUnusedPort;
}

void port_write(uint16_t port, uint8_t value, uint8_t& pic_mask) {
    if (port == machine::port::pic_mask) pic_mask = value;
}

}  // namespace hosted
