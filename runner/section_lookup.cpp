#include "runner/section_lookup.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "runner/command_line.h"
#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "services/files/text_channels.h"
#include "services/rules/system_rules.h"

namespace {

struct LookupState {
    LineText line;  // the line last read, as read
};

TOOL_STATE LookupState lookup;

constexpr uint8_t kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The tag in the code page cmd read the batch file in, where tags match in it too: the
// platform's bytes, which no string value's move disturbs.
struct CodePageTag {
    const uint8_t* bytes;
    uint16_t length;
};

TOOL_STATE CodePageTag code_page_tag;

// Whether the line last read is the tag line: in the tag's bytes (read anew each time, as a
// value's bytes move), or in the code page's.
[[gnu::always_inline]] inline bool at_tag_line(const StringValue& tag) {
    if constexpr (kRules.code_page_tags)
        return normalised_line_is_tag(lookup.line, {tag.bytes, tag.length, code_page_tag.bytes, code_page_tag.length});
    return normalised_line_is(lookup.line, tag.bytes, tag.length);
}

bool next_line(uint8_t first = kEveryLine) { return channel_pass_to_line(kBatchChannel, lookup.line, first); }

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
        channel_open(run_state.batch_file_name, kBatchChannel, kOpenForReading);
        if constexpr (kRules.cmd_lines)
            channel_pass_over_opening(kBatchChannel, kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark);
        const StringValue& tag = run_state.section_tag;
        if constexpr (kRules.code_page_tags)
            code_page_tag.bytes =
                machine::windows_text_in_batch_code_page(tag.bytes, tag.length, &code_page_tag.length);
        // Only a line that begins with the tag's first byte once normalised can be the tag line.
        const uint8_t first = tag.length != 0 ? tag.bytes[0] : kEveryLine;
        bool found;
        do { found = next_line(first); } while (found && !at_tag_line(tag));
        if (found) break;
        if (second_look || !split_script_arguments()) return false;
        channels_close_all();
    }
    bool complete = read_header_line() && take_header_value(run_state.interpreter_command) && read_header_line() &&
                    take_header_value(run_state.options_value);
    string_clear(lookup.line.long_line);
    return complete;
}
