// Every way out of the tool. None of these returns.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// The normal end: close all, the console put back, the vectors and Ctrl-Break state given back,
// then DOS's terminate with the exit code (a byte on DOS, 32 bits on Windows).
[[noreturn]] void end_program(machine::ExitCode exit_code);

// The end after a full-form report: as the normal end, with the key wait after close all when
// standard input and standard output are both the console.
[[noreturn]] void end_after_report(uint8_t exit_code);

// The shorter end after a start-up error.
[[noreturn]] void end_after_startup_error();

// The end under DOS 1, before anything is taken over: DOS 1's own terminate, which has no exit
// code.
[[noreturn]] void end_under_dos1();

// Exit codes of the ends that have no code of their own.
namespace exit_code {
constexpr uint8_t usage = 0;
constexpr uint8_t quiet_end = 1;
constexpr uint8_t internal_error = 255;
constexpr uint8_t startup_error = 255;
}  // namespace exit_code
