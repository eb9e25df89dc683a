#include "services/startup/memory_block.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"
#include "services/startup/program_state.h"

namespace {

static_assert(errors::kept_after_child(error::startup_memory_arena) &&
                  errors::kept_after_child(error::startup_far_heap_corrupt),
              "the shrink before a child reports these after the catalogue's kept copy is made");
[[noreturn]] void memory_failure(uint16_t dos_error) {
    raise_error(dos_error == machine::dos_error::arena_damaged ? error::startup_memory_arena
                                                               : error::startup_far_heap_corrupt);
}

}  // namespace

void take_free_memory() {
    uint16_t psp = program.psp_segment;
    machine::ResizeResult grown = machine::dos_resize_block(psp, 0xFFFF);
    if (!grown.failed) return;
    if (grown.error == machine::dos_error::not_enough_memory) grown = machine::dos_resize_block(psp, grown.largest);
    if (!grown.failed) return;
    raise_error(grown.error == machine::dos_error::arena_damaged || grown.error == machine::dos_error::not_enough_memory
                    ? error::startup_memory_arena
                    : error::startup_far_heap_corrupt);
}

void give_back_memory_before_child(uint16_t top) {
    uint16_t data_paragraphs = static_cast<uint16_t>((uint32_t(top) + 15) / 16);
    uint16_t wanted = static_cast<uint16_t>(machine::data_segment() - program.psp_segment + data_paragraphs);
    machine::ResizeResult shrunk = machine::dos_resize_block(program.psp_segment, wanted);
    if (shrunk.failed) memory_failure(shrunk.error);
}
