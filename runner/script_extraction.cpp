#include "runner/script_extraction.h"

#include "runner/normalised_line.h"
#include "platform/machine.h"
#include "runner/run_state.h"
#include "runner/section_lookup.h"
#include "services/files/text_channels.h"
#include "services/launch/launch.h"

namespace {

constexpr char kScriptFileName[] = "c:\\vordax.out";
constexpr char kScriptFileArgument[] = " C:\\VORDAX.OUT";
constexpr char kEndMarker[] = "[ENDSCRIPT]";
constexpr char kNoOptions[] = "NONE";

struct ExtractionState {
    StringValue script_file_name;
    LineText line;
};

TOOL_STATE ExtractionState extraction;

void copy_script_lines() {
    constexpr uint16_t marker_length = sizeof(kEndMarker) - 1;
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(kEndMarker);
    while (channel_next_line(kBatchChannel, extraction.line)) {
        if (normalised_line_is(extraction.line, marker, marker_length)) break;
        channel_write_line_text(kScriptChannel, extraction.line);
    }
    string_clear(extraction.line.long_line);
}

void form_command_text() {
    RunState& run = run_state;
    if (string_equal_text(run.options_value, kNoOptions)) string_clear(run.options_value);
    string_copy(run.command_text, run.interpreter_command);
    string_append_text(run.command_text, " ");
    string_append_value(run.command_text, run.options_value);
    string_append_text(run.command_text, kScriptFileArgument);
}

}  // namespace

uint8_t extract_and_launch() {
    string_set_text(extraction.script_file_name, kScriptFileName);
    channel_open(extraction.script_file_name, kScriptChannel, kDefaultRecordLength, kOpenForWriting);
    copy_script_lines();
    channels_close_all();
    form_command_text();
    return launch(run_state.command_text);
}
