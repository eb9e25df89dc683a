// Which form of command tail the interpreter COMSPEC names gets, where the system has more than
// one (system_rules.h): cmd.exe its own, every other program "/C " and the text.
#pragma once

#include "platform/machine.h"
#include "services/startup/system_rules.h"

// `path`: the interpreter path, NUL-terminated (COMSPEC's value where it lies, or the built-in).
const CommandForm& command_form_for(machine::FarPtr path);
