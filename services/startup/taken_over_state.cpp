#include "services/startup/taken_over_state.h"

#include "services/startup/program_state.h"

TOOL_STATE TakenOverState taken_over;

void set_vector_quietly(uint8_t number, machine::FarPtr handler) {
    machine::interrupts_disable();
    machine::dos_set_vector(number, handler);
    machine::interrupts_enable();
}

void take_traps() {
    machine::interrupts_disable();
    taken_over.divide_saved = machine::dos_get_vector(vector::divide);
    taken_over.overflow_saved = machine::dos_get_vector(vector::overflow);
    taken_over.critical_saved = machine::dos_get_vector(vector::critical_error);
    machine::dos_set_vector(vector::divide, machine::handler_address(machine::Handler::divide_trap));
    machine::dos_set_vector(vector::overflow, machine::handler_address(machine::Handler::overflow_trap));
    machine::dos_set_vector(vector::critical_error, machine::handler_address(machine::Handler::critical_error));
    taken_over.traps_taken = true;
    machine::interrupts_enable();
}

void give_back_traps() {
    machine::interrupts_disable();
    machine::dos_set_vector(vector::divide, taken_over.divide_saved);
    machine::dos_set_vector(vector::overflow, taken_over.overflow_saved);
    machine::dos_set_vector(vector::critical_error, taken_over.critical_saved);
    machine::interrupts_enable();
}

void floating_point_setup() {
    // The tool does no floating-point work, so its floating-point support takes over no vectors;
    // what binds is the NO87 rule: the value is shown, and the coprocessor is chosen.
    machine::FarPtr value = environment_find("NO87=", 5);
    if (value.segment != 0 || value.offset != 0) {
        while (machine::peek8(value) == ' ') ++value.offset;
        if (machine::peek8(value) != 0) {
            // The value lies outside the data segment: it is written from a copy, in pieces.
            uint8_t piece[64];
            uint16_t held = 0;
            for (uint8_t byte; (byte = machine::peek8(value)) != 0; ++value.offset) {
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
        program.uses_coprocessor = false;
        return;
    }
    program.uses_coprocessor = (machine::bios_equipment_list() & 0x0002) != 0;
}
