// The one record of the runner's values for its single run.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

// The runner's text channels: the batch file read, the script file written.
constexpr uint16_t kBatchChannel = 201;
constexpr uint16_t kScriptChannel = 202;

struct RunState {
    StringValue argument_text;
    StringValue batch_file_name;
    StringValue section_tag;
    StringValue script_arguments;  // from a tag "[NAME] ARGS" that no line is whole
    StringValue interpreter_command;
    StringValue options_value;
    StringValue command_text;
};

extern RunState run_state;

// Windows: the batch file name's ".BAT" was added, so it is looked for as a ".CMD" too. Kept
// apart from RunState so that the DOS program, which never sets it, gives it no room.
extern bool batch_extension_added;
