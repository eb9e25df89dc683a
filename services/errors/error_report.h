// The fatal error report, written byte by byte through DOS function 06h so that it follows a
// redirection of standard output, and the key wait that may follow it.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

namespace errors {

// CR LF, the text, " in ", "module ", the module name, " at address ", SSSS:OOOO, CR LF.
void write_full_report(uint16_t number, machine::FarPtr step_address);
// CR LF, the text, CR LF.
void write_short_report(uint16_t number);

}  // namespace errors

// CR LF, "Hit any key to return to system", a busy wait, one key read, CR LF.
void key_wait();
