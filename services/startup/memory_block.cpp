#include "services/startup/memory_block.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"
#include "services/startup/program_state.h"
#include "services/strings/string_value.h"

namespace {

constexpr uint16_t kLastSegment = 0xFFFF;

// What the shrink before a child released, for the take-back after it.
AFTER_CHILD_STATE uint16_t released_paragraphs;

static_assert(errors::kept_after_child(error::startup_memory_arena) &&
                  errors::kept_after_child(error::startup_far_heap_corrupt) &&
                  errors::kept_after_child(error::out_of_memory),
              "the take-back after a child reports these");
[[noreturn]] AFTER_CHILD void memory_failure(uint16_t dos_error) {
    raise_error(dos_error == machine::dos_error::arena_damaged ? error::startup_memory_arena
                                                               : error::startup_far_heap_corrupt);
}

}  // namespace

void take_free_memory() {
    uint16_t psp = program.psp_segment;
    machine::ResizeResult grown = machine::dos_resize_block(psp, 0xFFFF);
    if (!grown.failed) {
        program.block_paragraphs = 0xFFFF;
        return;
    }
    if (grown.error == machine::dos_error::not_enough_memory) {
        uint16_t largest = grown.largest;
        grown = machine::dos_resize_block(psp, largest);
        program.block_paragraphs = largest;
    }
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
    released_paragraphs = static_cast<uint16_t>(program.block_paragraphs - wanted);
    program.block_paragraphs = wanted;
}

AFTER_CHILD void take_back_memory_after_child() {
    uint16_t psp = program.psp_segment;
    uint32_t wanted = uint32_t(program.block_paragraphs) + released_paragraphs;
    if (psp + wanted > kLastSegment) wanted = kLastSegment - psp;
    machine::ResizeResult grown = machine::dos_resize_block(psp, static_cast<uint16_t>(wanted));
    if (grown.failed && grown.error == machine::dos_error::not_enough_memory) {
        wanted = grown.largest;
        grown = machine::dos_resize_block(psp, grown.largest);
        if (grown.failed && grown.error == machine::dos_error::not_enough_memory) raise_error(error::out_of_memory);
    }
    if (grown.failed) memory_failure(grown.error);
    program.block_paragraphs = static_cast<uint16_t>(wanted);
    uint32_t data_paragraphs = psp + wanted - machine::data_segment();
    uint32_t last = data_paragraphs * 16 - 1;
    if (last > program.data_last) last = program.data_last;
    string_area_set_end(static_cast<uint16_t>(last & ~1u));
}
