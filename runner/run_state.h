// The one record of the runner's values for its single run.
#pragma once

#include "services/strings/string_value.h"

struct RunState {
    StringValue argument_text;
    StringValue batch_file_name;
    StringValue section_tag;
    StringValue interpreter_command;
    StringValue options_value;
    StringValue command_text;
};

extern RunState run_state;
