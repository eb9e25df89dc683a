/*
 * Chooses the extension for the run's own script file from the interpreter command and its
 * options. Both are expanded into two shared string values, the program's bare name is cut from
 * the command, and a rule table is searched for it. The name is a view into the expanded command,
 * so the values are cleared only once the search is over.
 */
#include "runner/script_file_extension.h"

#include "platform/tool_state.h"
#include "services/invocation/environment_expansion.h"
#include "services/rules/system_rules.h"
#include "services/strings/bytes.h"

namespace {

struct Span {
    const uint8_t* bytes;
    uint16_t length;
};

bool holds_in_any_case(const StringValue& in, const char* text) {
    const uint16_t length = static_cast<uint16_t>(text_length(text));
    // The sum is an int and cannot wrap; a text longer than the value gets no pass at all.
    for (uint16_t at = 0; at + length <= in.length; ++at)
        if (bytes_equal_upper(in.bytes + at, text, length)) return true;
    return false;
}

// The command's first word (in quotes: up to the closing one), without its folder and ".EXE".
Span program_name(const StringValue& command) {
    uint16_t at = 0;
    while (at < command.length && is_blank_or_tab(command.bytes[at])) ++at;
    bool quoted = at < command.length && command.bytes[at] == '"';
    if (quoted) ++at;
    uint16_t start = at, end = at;
    for (; end < command.length; ++end) {
        uint8_t byte = command.bytes[end];
        if (quoted ? byte == '"' : is_blank_or_tab(byte)) break;
        // Each separator moves the start past itself, leaving the path's last part: C:\W\TOOL.EXE
        // gives start 5 and end 13, then end 9 without its extension.
        if (byte == '\\' || byte == '/' || byte == ':') start = static_cast<uint16_t>(end + 1);
    }
    constexpr uint16_t exe_length = sizeof(kProgramFileExtension) - 1;
    if (end - start >= exe_length &&
        bytes_equal_upper(command.bytes + end - exe_length, kProgramFileExtension, exe_length))
        end = static_cast<uint16_t>(end - exe_length);
    return {command.bytes + start, static_cast<uint16_t>(end - start)};
}

// The command and the options as cmd.exe will run them, %NAME% expanded: what the table reads.
TOOL_STATE StringValue expanded_command;
TOOL_STATE StringValue expanded_options;

}  // namespace

const char* script_file_extension(const StringValue& command, const StringValue& options) {
    environment_expand(expanded_command, command);
    environment_expand(expanded_options, options);
    const Span name = program_name(expanded_command);
    const char* extension = kOwnScriptFileExtension;
    // The first rule that fits wins, so one with an engine option must stand before one for the
    // same program without.
    for (const ScriptExtensionRule& rule : kScriptExtensionRules) {
        if (text_length(rule.program) != name.length || !bytes_equal_upper(name.bytes, rule.program, name.length))
            continue;
        if (rule.engine_option && !holds_in_any_case(expanded_command, rule.engine_option) &&
            !holds_in_any_case(expanded_options, rule.engine_option))
            continue;
        extension = rule.extension;
        break;
    }
    string_clear(expanded_command);
    string_clear(expanded_options);
    return extension;
}
