// Which form of command tail the interpreter COMSPEC names gets, where the system has more than
// one (system_rules.h): cmd.exe its own, every other program "/C " and the text. And the form
// the script file's name takes in the command text, so that cmd.exe hands it on unchanged.
#pragma once

#include "platform/machine.h"
#include "services/rules/system_rules.h"
#include "services/strings/string_value.h"

// `path`: the interpreter path, NUL-terminated (COMSPEC's value where it lies, or the built-in).
const CommandForm& command_form_for(machine::FarPtr path);

// Appends a blank and the script file's full name to the command text, as the interpreter must
// receive it. A name that holds none of kCmdSpecialCharacters goes as it is; any other in double
// quotes. When COMSPEC is cmd.exe, cmd reads the text first: every run of "%" stands outside the
// quotes (`"C:\a"%"b\VDX1.OUT"`), so that what follows a "%" begins with a quote, which no
// variable's name does, and cmd expands nothing of the name; the interpreter joins the parts
// again as every Windows program splits its command line. Where the script file is a batch
// script run by a cmd of the section's own (".CMD") right after its "/C" or "/K", that cmd takes
// off the first and the last quote of what follows the switch: the name gets a second pair,
// `^"` on each side, which the first cmd hands on as plain quotes without reading them.
void append_script_file_argument(StringValue& command_text, const StringValue& name);
