#include "runner/script_extraction.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "runner/script_file_extension.h"
#include "services/files/text_channels.h"
#include "services/files/temporary_file.h"
#include "services/launch/command_form.h"
#include "services/rules/system_rules.h"

namespace {

// DOS's script file: its name is read where it lies, with no string value made for it.
alignas(1) constexpr uint8_t kScriptFileName[] = "c:\\vordax.out";
constexpr StringValue kScriptFileValue = {const_cast<uint8_t*>(kScriptFileName), sizeof kScriptFileName - 1};
// The blank before the options, the one after them and the script file: with no options all of
// it goes in as one piece, else from its second blank.
constexpr char kScriptFileArgument[] = "  C:\\VORDAX.OUT";
constexpr char kEndMarker[] = "[ENDSCRIPT]";
constexpr char kNoOptions[] = "NONE";

struct ExtractionState {
    StringValue script_file_name;
    LineText line;
};

TOOL_STATE ExtractionState extraction;

void copy_script_lines() {
    constexpr uint16_t marker_length = sizeof(kEndMarker) - 1;
    if constexpr (kRules.cmd_lines) {
        static_assert(marker_length <= kMarkerRoom, "the end marker fits the copy's held start");
        channel_copy_to_marker(kBatchChannel, kScriptChannel, kEndMarker, marker_length);
        return;
    }
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(kEndMarker);
    // Only a line that begins with the marker's first byte once normalised can be the marker:
    // the others are copied as runs, unlooked at.
    while (channel_copy_lines(kBatchChannel, kScriptChannel, extraction.line, marker[0])) {
        if (normalised_line_is(extraction.line, marker, marker_length)) break;
        channel_write_line_text(kScriptChannel, extraction.line);
    }
    string_clear(extraction.line.long_line);
}

// "NONE" in any case: on DOS the value is upper-cased already, on Windows it is as written.
bool is_no_options(const StringValue& value) {
    if constexpr (!kRules.header_values_as_written) return string_equal_text(value, kNoOptions);
    constexpr uint16_t length = sizeof(kNoOptions) - 1;
    return value.length == length && bytes_equal_upper(value.bytes, kNoOptions, length);
}

void form_command_text() {
    RunState& run = run_state;
    if (is_no_options(run.options_value)) string_clear(run.options_value);
    string_copy(run.command_text, run.interpreter_command);
    const bool options_given = run.options_value.length != 0;
    if (kRules.own_script_file || options_given) {
        string_append_text(run.command_text, " ");
        string_append_value(run.command_text, run.options_value);
    }
    if constexpr (kRules.own_script_file) {
        // The script file by its full name, in the form that reaches the interpreter unchanged.
        append_script_file_argument(run.command_text, extraction.script_file_name);
    } else {
        // With options, their blank is in already: the script file's piece begins at its second.
        const uint16_t skipped = options_given ? 1 : 0;
        string_append(run.command_text, reinterpret_cast<const uint8_t*>(kScriptFileArgument) + skipped,
                      static_cast<uint16_t>(sizeof kScriptFileArgument - 1 - skipped));
    }
    // The script's arguments come after its file's name, however that name is written.
    if (run.script_arguments.length != 0) {
        string_append_text(run.command_text, " ");
        string_append_value(run.command_text, run.script_arguments);
    }
}

}  // namespace

void extract_script() {
    if constexpr (kRules.own_script_file) {
        temporary_file_create(extraction.script_file_name,
                              script_file_extension(run_state.interpreter_command, run_state.options_value));
        channel_open(extraction.script_file_name, kScriptChannel, kOpenForWriting);
    } else {
        channel_open(kScriptFileValue, kScriptChannel, kOpenForWriting);
    }
    copy_script_lines();
    channels_close_all();
    form_command_text();
}
