// The program in memory as the host machines lay it out: its segments and the fake addresses of
// its interrupt entries.
#include "platform/hosted/real_mode_layout.h"

namespace machine {

uint16_t psp_segment() { return hosted::kPspSegment; }
uint16_t data_segment() { return hosted::kDataSegment; }

FarPtr handler_address(Handler which) {
    return {static_cast<uint16_t>(static_cast<uint16_t>(which) * 4), hosted::kHandlerSegment};
}

}  // namespace machine
