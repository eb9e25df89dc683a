#include "runner/section_lookup.h"

#include "platform/machine.h"
#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "services/files/text_channels.h"
#include "services/startup/termination.h"

namespace {


struct LookupState {
    StringValue line;       // the line last read, as read
    StringValue scan_line;  // its normalised form
};

TOOL_STATE LookupState lookup;

[[noreturn]] void quiet_end() {
    channels_close_all();
    end_program(exit_code::quiet_end);
}

bool at_end() { return channel_at_end(kBatchChannel) != 0; }

// The next line that is not empty (zero characters); empty when the file ends first.
void read_header_line() {
    string_clear(lookup.line);
    while (!at_end()) {
        channel_read_line(kBatchChannel, lookup.line);
        if (lookup.line.length != 0) return;
    }
}

// The text after the first "=" of the normalised header line; a line without one ends quietly.
void take_header_value(StringValue& value) {
    normalise_line(lookup.scan_line, lookup.line);
    uint16_t equals = string_find_byte(lookup.scan_line, '=');
    if (equals == 0) quiet_end();
    string_substring(value, lookup.scan_line, static_cast<uint16_t>(equals + 1), kMaxStringLength);
}

}  // namespace

void find_section() {
    channel_open(run_state.batch_file_name, kBatchChannel, kDefaultRecordLength, kOpenForReading);
    for (;;) {
        if (at_end()) quiet_end();
        channel_read_line(kBatchChannel, lookup.line);
        normalise_line(lookup.scan_line, lookup.line);
        if (string_equal(lookup.scan_line, run_state.section_tag)) break;
    }
    read_header_line();
    take_header_value(run_state.interpreter_command);
    read_header_line();
    take_header_value(run_state.options_value);
    string_clear(lookup.line);
    string_clear(lookup.scan_line);
}
