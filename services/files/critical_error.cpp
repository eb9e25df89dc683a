// The tool's answer to a DOS critical error: never abort, retry or fail, but an error number.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/files/dos_errors.h"

namespace tool {

AFTER_CHILD void critical_error(uint8_t code, bool character_device) {
    // The extended error first, while it still belongs to the abandoned call.
    uint16_t extended = files::last_extended_error();
    // Any DOS call after an abandoned one gets DOS serving calls again; 30h changes nothing.
    machine::dos_version();
    // The buffers of a write-protected disk are dropped, so that no later call retries them.
    if (code == files::critical_code::write_protected) machine::dos_disk_reset();
    raise_error(files::critical_error_number(code, character_device, extended));
}

}  // namespace tool
