// The host machines' calls for one vector, 35h and 25h. The core moves vectors only as lists
// (machine::dos_move_vectors); the host machines make a list of these calls (vector_moves.cpp),
// so that their records and tests see every vector read and set on its own.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace machine {

// 35h AL=n: ES:BX the vector.   25h AL=n, DS:DX: sets it. Callers disable interrupts around 25h.
FarPtr dos_get_vector(uint8_t number);
void dos_set_vector(uint8_t number, FarPtr handler);

}  // namespace machine
