// Variables in a text as the command interpreter expands its command line.
#pragma once

#include "services/strings/string_value.h"

// `target` becomes `source` with each %NAME% whose variable the environment block holds (its
// name in any case) replaced by its value, as cmd.exe expands a command line: the text between
// two "%" is a name, and a name that is not set stays as written, its closing "%" included,
// with the scan going on after it. A value is not expanded in turn. The whole block is read, on
// Windows past a segment too. Ends the program with "Out of string space" where a value would
// make `target` longer than a string may be (or the string space cannot hold it).
void environment_expand(StringValue& target, const StringValue& source);
