// Raising a fatal error: the report is written and the program ends. Nothing ever returns from here.
#pragma once

#include <stdint.h>

// Error number kinds: 1..255 a run-time error, 9000h..93FFh internal, 9800h..98FFh start-up.
namespace error {
constexpr uint16_t illegal_function_call = 5;
constexpr uint16_t overflow = 6;
constexpr uint16_t out_of_memory = 7;
constexpr uint16_t division_by_zero = 11;
constexpr uint16_t out_of_string_space = 14;
constexpr uint16_t device_timeout = 24;
constexpr uint16_t device_fault = 25;
constexpr uint16_t out_of_paper = 27;
constexpr uint16_t bad_file_name_or_number = 52;
constexpr uint16_t file_not_found = 53;
constexpr uint16_t bad_file_mode = 54;
constexpr uint16_t file_already_open = 55;
constexpr uint16_t device_io_error = 57;
constexpr uint16_t disk_full = 61;
constexpr uint16_t input_past_end = 62;
constexpr uint16_t bad_file_name = 64;
constexpr uint16_t too_many_files = 67;
constexpr uint16_t device_unavailable = 68;
constexpr uint16_t permission_denied = 70;
constexpr uint16_t disk_not_ready = 71;
constexpr uint16_t disk_media_error = 72;
constexpr uint16_t path_file_access_error = 75;
constexpr uint16_t path_not_found = 76;

constexpr uint16_t internal_string_area = 0x9000;  // the string area's own bookkeeping is unusable

constexpr uint16_t startup_requires_dos_2_10 = 0x9800;
constexpr uint16_t startup_out_of_memory = 0x9802;
constexpr uint16_t startup_memory_arena = 0x9803;
constexpr uint16_t startup_far_heap_corrupt = 0x9804;
}  // namespace error

[[noreturn]] void raise_error(uint16_t number);

// Every service entry that the runner calls notes where it was called from, so that a report
// names the outermost step: the first entry on the way in notes its return address, and entries
// that it reaches in turn leave that address alone. Such an entry is never inlined.
class StepScope {
public:
    explicit StepScope(const void* return_address);
    ~StepScope();
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
};

// True while a service entry is running (the overflow trap tells its two errors apart by it).
bool inside_step();

#define NOTE_STEP() StepScope step_scope_(__builtin_return_address(0))
#define SERVICE_ENTRY __attribute__((noinline))
