/*
 * Takes the argument text either from the platform or from the PSP's command tail, a choice fixed
 * at compile time.
 */
#include "services/startup/argument_text.h"

#include "platform/machine.h"
#include "services/startup/program_state.h"
#include "services/startup/system_rules.h"

ArgumentBytes read_argument_bytes(uint8_t (&tail)[kCommandTailLimit]) {
    if constexpr (kRules.system_argument_text) {
        uint16_t length = 0;
        const uint8_t* text = machine::windows_argument_text(&length);
        return {text, length};
    }
    uint16_t length = 0;
    for (; length < kCommandTailLimit; ++length) {
        // The + 1 steps over the count byte, which is not consulted: a closing byte or the limit
        // ends the copy.
        uint8_t byte =
            machine::peek8({static_cast<uint16_t>(machine::psp::tail_count + 1 + length), program.psp_segment});
        if (byte == 0x0D || byte == 0x00) break;
        tail[length] = byte;
    }
    return {tail, length};
}
