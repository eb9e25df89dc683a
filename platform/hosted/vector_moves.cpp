// The host machines move a list of vectors one call at a time: each call is seen as if it were
// made on its own.
#include "platform/hosted/vector_calls.h"
#include "platform/machine.h"

namespace machine {

void dos_move_vectors(const VectorSlot* rows, uint8_t reads, uint8_t sets, FarPtr* slots) {
    for (; reads != 0; --reads, ++rows) slots[rows->slot] = dos_get_vector(rows->number);
    for (; sets != 0; --sets, ++rows) dos_set_vector(rows->number, slots[rows->slot]);
}

}  // namespace machine
