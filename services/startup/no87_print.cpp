#include "services/startup/no87_print.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/invocation/environment.h"
#include "services/startup/program_state.h"

namespace startup {

AFTER_CHILD void print_no87_value() {
    machine::FarPtr value = program.no87_value;
    if (value.segment != 0 || value.offset != 0) {
        while (machine::peek8(value) == ' ') environment_step(value);
        if (machine::peek8(value) != 0) {
            // The value lies outside the data segment: it is written from a copy, in pieces.
            uint8_t piece[64];
            uint16_t held = 0;
            for (uint8_t byte; (byte = machine::peek8(value)) != 0; environment_step(value)) {
                piece[held++] = byte;
                if (held == sizeof piece) {
                    machine::dos_write(1, piece, held);
                    held = 0;
                }
            }
            piece[held++] = 0x0D;
            if (held == sizeof piece) {
                machine::dos_write(1, piece, held);
                held = 0;
            }
            piece[held++] = 0x0A;
            machine::dos_write(1, piece, held);
        }
    }
}

}  // namespace startup
