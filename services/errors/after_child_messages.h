// The messages a report after a child can print. The catalogue lies above the part kept while a
// child runs (platform/dos/vordaxil.ld); these entries are copied below the cut before the child
// (message_catalogue.cpp), so a report after it finds its texts only among them. Where an error
// can be raised after a child, a build-time check asks kept_after_child() for its number.
#pragma once

#include <stdint.h>

#include "services/errors/message_catalogue.h"
#include "services/errors/raise_error.h"

namespace errors {

constexpr uint16_t run_time_message(uint16_t error_number) {
    return static_cast<uint16_t>(message::run_time_base + error_number);
}

// The errors that can be raised once the copy is made: from the memory's give-back before the
// child (and, on Windows, the string area's end) through the take-back after it on to the end,
// the traps', the critical errors' and the closing channels' (none is open by then, but their
// close is on the way to every end), and the report's own texts; in the catalogue's order.
constexpr uint16_t kAfterChildMessages[] = {
    run_time_message(error::illegal_function_call),
    run_time_message(error::overflow),
    run_time_message(error::out_of_memory),
    run_time_message(error::division_by_zero),
    run_time_message(error::device_timeout),
    run_time_message(error::device_fault),
    run_time_message(error::out_of_paper),
    run_time_message(error::device_io_error),
    run_time_message(error::disk_full),
    run_time_message(error::device_unavailable),
    run_time_message(error::permission_denied),
    run_time_message(error::disk_not_ready),
    run_time_message(error::disk_media_error),
    run_time_message(error::path_file_access_error),
    message::unprintable_error,
    message::hit_any_key,
    message::in,
    message::module,
    message::at_address,
    error::internal_string_area,
    error::startup_memory_arena,
    error::startup_far_heap_corrupt,
};

// Whether a report of `error_number` after a child prints its own text, not "Unprintable error".
constexpr bool kept_after_child(uint16_t error_number) {
    const uint16_t number = error_number >= 1 && error_number <= 255 ? run_time_message(error_number) : error_number;
    for (uint16_t kept : kAfterChildMessages)
        if (kept == number) return true;
    return false;
}

}  // namespace errors
