#include "runner/command_line.h"

#include "runner/normalised_line.h"
#include "runner/run_state.h"
#include "services/errors/raise_error.h"
#include "services/invocation/argument_text.h"
#include "services/rules/system_rules.h"

namespace {

// The argument text: what the program was started with, from its first non-blank, upper-cased.
void read_argument_text() {
    uint8_t tail[kCommandTailLimit];
    ArgumentBytes given = read_argument_bytes(tail);
    uint16_t at = 0;
    while (at < given.length && given.bytes[at] == ' ') ++at;
    uint16_t length = static_cast<uint16_t>(given.length - at);
    // Only Windows' command line can be longer than a string may be.
    if constexpr (kRules.system_argument_text)
        if (length > kMaxStringLength) raise_error(error::illegal_function_call);
    string_set_upper_cased(run_state.argument_text, given.bytes + at, length);
}

// The "[" that starts the tag: the first one; on Windows the first one that stood outside
// double quotes on the command line, where there is one, so that a quoted name ends at its
// closing quote ("C:\Tools [old]\x.bat"[S]) and one quoted with its tag ("x.bat[S]") still
// splits at its first "[". 0-based; the text's length when there is none.
uint16_t tag_bracket(const StringValue& text) {
    if constexpr (kRules.quoted_names_whole) {
        uint16_t outside = argument_bracket_outside_quotes(text.length);
        if (outside != text.length) return outside;
    }
    return bytes_find(text.bytes, '[', text.length);
}

// The batch file name is the argument text before the "[" that starts the tag, the section tag
// the text from that "[" on; each without its outer blanks. The argument text has no leading
// blank, so the name loses its trailing ones only. Each value is set once from its trimmed part.
void split_argument_text() {
    RunState& run = run_state;
    const uint16_t length = run.argument_text.length;
    uint16_t bracket = tag_bracket(run.argument_text);
    // With no name before the "[", or no "[" at all, the name is empty and the tag all the text.
    if (bracket == length) bracket = 0;
    uint16_t name_end = bracket;
    while (name_end != 0 && run.argument_text.bytes[name_end - 1] == ' ') --name_end;
    string_set(run.batch_file_name, run.argument_text.bytes, name_end);
    uint16_t tag_end = length;
    while (tag_end != bracket && run.argument_text.bytes[tag_end - 1] == ' ') --tag_end;
    string_set(run.section_tag, run.argument_text.bytes + bracket, static_cast<uint16_t>(tag_end - bracket));
    bool named_cmd = kRules.cmd_batch_files && string_has(run.batch_file_name, ".CMD");
    if (!string_has(run.batch_file_name, ".BAT") && !named_cmd) {
        string_append_text(run.batch_file_name, ".BAT");
        if constexpr (kRules.cmd_batch_files) batch_extension_added = true;
    }
}

}  // namespace

CommandLineRequest read_command_line() {
    read_argument_text();
    if (run_state.argument_text.length == 0) return CommandLineRequest::usage_screen;
    split_argument_text();
    // The help option (services/rules/system_rules.h: "/?" on DOS), as programs of the system
    // answer it. Only a tag without a "[" can equal one: that tag is the whole argument text less
    // its outer blanks, and such a run has no batch file name to open, so no run that names a
    // file is taken for the help.
    for (uint8_t k = 0; k < kRules.help_spelling_count; ++k)
        if (string_equal_text(run_state.section_tag, kRules.help_spellings[k])) return CommandLineRequest::help;
    return CommandLineRequest::run_section;
}

bool split_script_arguments() {
    RunState& run = run_state;
    const StringValue& tag = run.section_tag;
    // `end`: just past the first "]" that a blank or a tab follows.
    uint16_t end = 1;
    while (end < tag.length && !(tag.bytes[end - 1] == ']' && is_blank_or_tab(tag.bytes[end]))) ++end;
    uint16_t from = end;
    while (from < tag.length && is_blank_or_tab(tag.bytes[from])) ++from;
    if (from >= tag.length) return false;
    const uint16_t count = static_cast<uint16_t>(tag.length - from);
    if constexpr (kRules.system_argument_text) {
        // The tag ends where the arguments as given end, less their trailing blanks, and
        // upper-casing moved no byte: the blank after the tag's "]" is byte
        // given_end - tag.length + end of the given text. Where it joins two arguments, the
        // script gets the command line's text from the second on, quotes and blanks as typed
        // (a tag quoted with its name, "x.bat[S]", keeps its closing quote to itself); else
        // the given text's last bytes.
        uint8_t unused[kCommandTailLimit];
        ArgumentBytes given = read_argument_bytes(unused);
        uint16_t given_end = given.length;
        while (given_end != 0 && given.bytes[given_end - 1] == ' ') --given_end;
        ArgumentBytes written;
        if (argument_text_as_written(given, static_cast<uint16_t>(given_end - tag.length + end), written))
            string_set(run.script_arguments, written.bytes, written.length);
        else
            string_set(run.script_arguments, given.bytes + given_end - count, count);
    } else {
        string_set(run.script_arguments, tag.bytes + from, count);
    }
    string_set(run.section_tag, tag.bytes, end);
    return true;
}
