// What start-up found and keeps for the other services.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

struct ProgramState {
    uint16_t psp_segment;
    uint16_t environment_segment;  // 0: the tool has no environment block
    machine::DosVersion dos_version;
    bool stdout_is_console;
    bool stdin_is_console;
    uint16_t data_last;          // the last usable offset of the data segment
    machine::FarPtr no87_value;  // past "NO87=" in the environment; segment 0: none
};

extern ProgramState program;
