// Shared by the files of the simulated machine; not for tests.
#pragma once

#include <optional>

#include <stddef.h>
#include <stdint.h>

#include "platform/sim/sim.h"

namespace sim {

// Ends the current run (longjmp to run_body) with the way it ended and, for failures, why.
[[noreturn]] void end_run(End end, const char* why);
[[noreturn]] void refuse_hang(const char* why);

}  // namespace sim

// The call site in the tool of the machine function this stands in: its return address. Each
// logged machine function hands it to begin_call or injected_failure, which record it.
#define SIM_CALL_SITE __builtin_return_address(0)

namespace sim::detail {

// Every logged call starts here: it is logged with its call site and what it refers to, counted
// against the bound, and checked against the faults. Returns the fault to inject into this call,
// or null.
Fault* begin_call(const void* site, Call call, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                  const void* text = nullptr, size_t text_length = 0);
// The fault hook at the top of every call that can fail, in one line:
//   if (auto failed = injected_failure(SIM_CALL_SITE, call, ...)) return *failed;
// The call is begun (above); a fault that fires for it takes effect at once: a critical error is
// raised and never returns, a DOS error comes back as the call's failure, with the extended
// error set, before the call does anything. A short write fails nothing: the write takes its
// count from short_write_count.
std::optional<machine::DosResult> injected_failure(const void* site, Call call, uint32_t a0 = 0, uint32_t a1 = 0,
                                                   uint32_t a2 = 0, uint32_t a3 = 0, const void* text = nullptr,
                                                   size_t text_length = 0);
// The bytes a write of `count` writes: fewer when a short write fired for it.
uint16_t short_write_count(uint16_t count);
// What a logged call refers to (CallRecord::target), from the machine's state before the call:
// the handle's open file, the block, whether a named file exists.
void describe_handle(uint16_t handle, CallTarget& target);
void describe_block(uint16_t segment, CallTarget& target);
void describe_name(const std::string& name, CallTarget& target);
// Memory accesses: counted against the step bound only.
void count_step();

// Injects a critical error: the DOS call is abandoned, the extended error is set and the tool's
// critical-error entry runs. Never returns.
// A critical error met by the call in progress: answered Fail where the tool asked for it and
// DOS lets the call fail (DOS 3.1 and later), which gives the call's failure, DOS error 83;
// otherwise the tool's handler, which does not return.
machine::DosResult critical_error_met(uint8_t code, bool character_device, uint16_t extended = 0);

// The host byte behind a far address (the data segment's host-object windows included).
uint8_t* resolve(machine::FarPtr at);
// An ASCIIZ string at a far address, at most `limit` bytes.
std::string string_at(machine::FarPtr at, size_t limit = 128);

// Resets the data segment's windows onto host objects.
void reset_windows();

// Console output as DOS does it on the screen: teletype at the BIOS cursor of the active page,
// scrolling the whole screen.
void teletype(uint8_t byte);
// A key for the console, as DOS reads it; refuses the run when no key is left.
uint8_t console_key();

// BIOS video helpers on the BIOS data area.
void bios_mode_set(uint8_t mode, uint8_t rows);
void bios_scroll(int lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t page);

// DOS memory: 4Ah on the arena, the largest free block, the PSP's vectors at a program's end.
machine::ResizeResult resize(Machine& m, uint16_t segment, uint16_t paragraphs);
uint16_t largest_free(const Machine& m);
void restore_psp_vectors(Machine& m, uint16_t psp);

// DOS: closes every handle of the tool, as DOS does at its end.
void close_all_handles();
// Files: resets the drives and the handle table of a fresh machine.
void reset_files();
// Launch: registers the default command interpreter.
void reset_programs();

}  // namespace sim::detail
