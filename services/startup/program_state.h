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
    uint16_t data_last;  // the last usable offset of the data segment
    uint16_t block_paragraphs;  // the size of the tool's memory block, from the PSP
};

extern ProgramState program;

// The environment strings, each NUL-terminated, the block ended by an empty string. Returns the
// far address of the first byte after `name` in the first string that begins with `name`
// (exactly, case-sensitively), or a null FarPtr (segment 0) when there is none.
machine::FarPtr environment_find(const char* name, uint16_t name_length);
