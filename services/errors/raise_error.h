// Raising a fatal error: the report is written and the program ends. Nothing ever returns from here.
#pragma once

#include <stdint.h>

#include "services/errors/message_list.h"

// Error number kinds: 1..255 a run-time error (the full report; the number is the exit code),
// 9800h..98FFh a start-up error (the short report, exit 255), and every other number an
// internal error (the full report, exit 255; the tool's own are 9000h and up).
// The numbers the tool raises, each with its text (message_list.h).
namespace error {
#define ERROR_NUMBER_OF_RUN_TIME(name, n, text) constexpr uint16_t name = n;
#define ERROR_NUMBER_OF_ERROR(name, number, text) constexpr uint16_t name = number;
#define ERROR_NUMBER_OF_TEXT(name, number, text)
MESSAGE_LIST(ERROR_NUMBER_OF_RUN_TIME, ERROR_NUMBER_OF_ERROR, ERROR_NUMBER_OF_TEXT)
#undef ERROR_NUMBER_OF_RUN_TIME
#undef ERROR_NUMBER_OF_ERROR
#undef ERROR_NUMBER_OF_TEXT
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

#define NOTE_STEP() StepScope step_scope_(__builtin_return_address(0))
#define SERVICE_ENTRY __attribute__((noinline))
