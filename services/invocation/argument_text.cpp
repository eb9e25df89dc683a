#include "services/invocation/argument_text.h"

#include "platform/machine.h"
#include "services/startup/program_state.h"
#include "services/rules/system_rules.h"

ArgumentBytes read_argument_bytes(uint8_t (&tail)[kCommandTailLimit]) {
    if constexpr (kRules.system_argument_text) {
        uint16_t length = 0;
        const uint8_t* text = machine::windows_argument_text(&length);
        return {text, length};
    }
    uint16_t length = 0;
    for (; length < kCommandTailLimit; ++length) {
        uint8_t byte =
            machine::peek8({static_cast<uint16_t>(machine::psp::tail_count + 1 + length), program.psp_segment});
        if (byte == 0x0D || byte == 0x00) break;
        tail[length] = byte;
    }
    return {tail, length};
}

uint16_t argument_bracket_outside_quotes(uint16_t length) {
    if constexpr (kRules.system_argument_text) {
        uint16_t given = 0;
        const uint8_t* text = machine::windows_argument_text(&given);
        const uint8_t* quoted = machine::windows_argument_quotes();
        uint16_t at = 0;
        while (at < given && text[at] == ' ') ++at;
        for (uint16_t k = 0; k < length && at + k < given; ++k)
            if (text[at + k] == '[' && quoted[at + k] == 0) return k;
    }
    return length;
}
