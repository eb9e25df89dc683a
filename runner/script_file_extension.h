// The extension of a run's own script file, chosen for the section's interpreter.
#pragma once

#include "services/strings/string_value.h"

// By kScriptExtensionRules (system_rules.h), read from the command and the options with %NAME%
// expanded as cmd.exe will expand them (services/invocation/environment_expansion.h): the extension
// its interpreter needs, or kOwnScriptFileExtension.
const char* script_file_extension(const StringValue& command, const StringValue& options);
