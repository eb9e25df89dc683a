// The host machines move a list of vectors one call at a time: each call is seen as if it were
// made on its own, with interrupts disabled around the list.
#include "platform/hosted/vector_calls.h"
#include "platform/hosted/vector_moves.h"

#include "platform/machine.h"

namespace machine {

void dos_move_vectors(const VectorSlot* rows, uint8_t reads, uint8_t sets, FarPtr* slots) {
    const bool enabled = hosted::interrupts_enabled();
    if (enabled) interrupts_disable();
    for (; reads != 0; --reads, ++rows) slots[rows->slot] = dos_get_vector(rows->number);
    for (; sets != 0; --sets, ++rows) dos_set_vector(rows->number, slots[rows->slot]);
    if (enabled) interrupts_enable();
}

}  // namespace machine
