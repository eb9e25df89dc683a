// The fatal error report, written byte by byte through DOS function 06h so that it follows a
// redirection of standard output (on Windows to standard error, where Windows programs report),
// and the key wait that may follow it.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/rules/system_rules.h"
#include "services/startup/program_state.h"

namespace errors {

// CR LF, the text, " in ", "module ", the module name, " at address ", SSSS:OOOO, CR LF.
void write_full_report(uint16_t number, machine::FarPtr step_address);
// CR LF, the text, CR LF.
void write_short_report(uint16_t number);

}  // namespace errors

// CR LF, "Hit any key to return to system", a busy wait, one key read, CR LF.
void key_wait();

// Whether the report was written for someone at the console, who then gets the key wait:
// standard input and the report's channel the console (standard output, known since start-up;
// on Windows standard error, asked now: nothing redirects it while the tool runs).
[[gnu::always_inline]] inline bool key_wait_wanted() {
    if constexpr (kRules.reports_on_error_handle) {
        machine::DosResult info = machine::dos_device_info(2);
        return program.stdin_is_console && !info.failed && (info.value & 0x80) && (info.value & 0x03);
    }
    return program.stdin_is_console && program.stdout_is_console;
}
