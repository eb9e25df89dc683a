#include "runner/section_lookup.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "runner/command_line.h"
#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "services/files/text_channels.h"
#include "services/startup/system_rules.h"

namespace {

struct LookupState {
    LineText line;  // the line last read, as read
};

TOOL_STATE LookupState lookup;

bool next_line(uint8_t first = kEveryLine) { return channel_next_line(kBatchChannel, lookup.line, first); }

// The next line that is not empty (zero characters); false where the file ends first.
bool read_header_line() {
    do {
        if (!next_line()) return false;
    } while (lookup.line.length == 0);
    return true;
}

// The text after the first "=" of the normalised header line; false for a line without one.
// Trimming and upper-casing leave the "=" where it is, so the value is the trimmed line's text
// after it, upper-cased; on Windows, whose programs' options are case-sensitive, as written.
bool take_header_value(StringValue& value) {
    TrimmedLine t = trimmed(lookup.line);
    uint16_t equals = bytes_find(t.bytes, '=', t.length);
    if (equals == t.length) return false;
    const uint8_t* text = t.bytes + equals + 1;
    uint16_t length = static_cast<uint16_t>(t.length - equals - 1);
    if constexpr (kRules.header_values_as_written)
        string_set(value, text, length);
    else
        string_set_upper_cased(value, text, length);
    return true;
}

}  // namespace

bool find_section() {
    // A line that is the whole tag wins. Only where none is, "[NAME] ARGS" is read once more from
    // the top as the tag "[NAME]" and the script's arguments.
    for (bool second_look = false;; second_look = true) {
        channel_open(run_state.batch_file_name, kBatchChannel, kDefaultRecordLength, kOpenForReading);
        const StringValue& tag = run_state.section_tag;
        // Only a line that begins with the tag's first byte once normalised can be the tag line.
        const uint8_t first = tag.length != 0 ? tag.bytes[0] : kEveryLine;
        bool found;
        do { found = next_line(first); } while (found && !normalised_line_is(lookup.line, tag.bytes, tag.length));
        if (found) break;
        if (second_look || !split_script_arguments()) return false;
        channels_close_all();
    }
    bool complete = read_header_line() && take_header_value(run_state.interpreter_command) && read_header_line() &&
                    take_header_value(run_state.options_value);
    string_clear(lookup.line.long_line);
    return complete;
}
