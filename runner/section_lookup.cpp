#include "runner/section_lookup.h"

#include "platform/machine.h"
#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "services/files/text_channels.h"
#include "services/startup/termination.h"

namespace {


struct LookupState {
    LineText line;          // the line last read, as read
    StringValue scan_line;  // its normalised form
};

TOOL_STATE LookupState lookup;

[[noreturn]] void quiet_end() {
    channels_close_all();
    end_program(exit_code::quiet_end);
}

bool next_line() { return channel_next_line(kBatchChannel, lookup.line); }

// The next line that is not empty (zero characters); where the file ends first, the end is
// quiet, as for a header line without "=".
void read_header_line() {
    do {
        if (!next_line()) quiet_end();
    } while (lookup.line.length() == 0);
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
    const StringValue& tag = run_state.section_tag;
    do {
        if (!next_line()) quiet_end();
    } while (!normalised_line_is(lookup.scan_line, lookup.line, tag.bytes, tag.length));
    read_header_line();
    take_header_value(run_state.interpreter_command);
    read_header_line();
    take_header_value(run_state.options_value);
    string_clear(lookup.line.long_line);
    string_clear(lookup.scan_line);
}
