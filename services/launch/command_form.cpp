#include "services/launch/command_form.h"

#include "services/invocation/environment.h"
#include "services/strings/bytes.h"

const CommandForm& command_form_for(machine::FarPtr path) {
    // The file name: what follows the last folder separator or drive colon.
    uint16_t name = 0, end = 0;
    for (; end < kEnvironmentLimit; ++end) {
        uint8_t byte = machine::peek8({static_cast<uint16_t>(path.offset + end), path.segment});
        if (byte == 0) break;
        // For C:\WINDOWS\CMD.EXE `name` moves to 2, 3 and then 11; with `end` at 18, seven bytes
        // are compared.
        if (byte == '\\' || byte == '/' || byte == ':') name = static_cast<uint16_t>(end + 1);
    }
    constexpr uint16_t cmd_length = sizeof(kCmdFileName) - 1;
    // Equal lengths come first, so a longer name that merely begins alike gets the plain form.
    if (end - name != cmd_length) return kPlainForm;
    for (uint16_t k = 0; k < cmd_length; ++k) {
        uint8_t byte = machine::peek8({static_cast<uint16_t>(path.offset + name + k), path.segment});
        if (upper_byte(byte) != static_cast<uint8_t>(kCmdFileName[k])) return kPlainForm;
    }
    return kCmdForm;
}

namespace {

constexpr char kBatchScriptExtension[] = ".CMD";

bool is_cmd_special(uint8_t byte) { return bytes_has(kCmdSpecialCharacters, byte, sizeof kCmdSpecialCharacters - 1); }

// Without COMSPEC the interpreter is the built-in \COMMAND.COM, no cmd.exe.
bool comspec_is_cmd() {
    machine::FarPtr comspec = environment_value(EnvironmentVariable::comspec);
    return comspec.segment != 0 && &command_form_for(comspec) == &kCmdForm;
}

// Whether the text so far ends with "/C" or "/K" (any case) before its trailing blanks.
bool ends_with_run_switch(const StringValue& text) {
    uint16_t end = text.length;
    while (end != 0 && text.bytes[end - 1] == ' ') --end;
    if (end < 2 || text.bytes[end - 2] != '/') return false;
    const uint8_t letter = upper_byte(text.bytes[end - 1]);
    return letter == 'C' || letter == 'K';
}

bool ends_with_batch_extension(const StringValue& name) {
    constexpr uint16_t length = sizeof kBatchScriptExtension - 1;
    return name.length >= length && bytes_equal_upper(name.bytes + name.length - length, kBatchScriptExtension, length);
}

}  // namespace

void append_script_file_argument(StringValue& command_text, const StringValue& name) {
    bool special = false;
    for (uint16_t k = 0; k < name.length; ++k) special = special || is_cmd_special(name.bytes[k]);
    if (!special) {
        string_append_text(command_text, " ");
        string_append_value(command_text, name);
        return;
    }
    const bool through_cmd = comspec_is_cmd();
    const bool second_pair = through_cmd && ends_with_batch_extension(name) && ends_with_run_switch(command_text);
    string_append_text(command_text, second_pair ? " ^\"\"" : " \"");
    // The name in pieces: up to a run of "%", the run outside the quotes, and on. The string
    // area may move while it grows, so the name is read by position.
    uint16_t from = 0;
    for (uint16_t at = 0; at < name.length; ++at) {
        if (!through_cmd || name.bytes[at] != '%' || (at != 0 && name.bytes[at - 1] == '%')) continue;
        string_append(command_text, name.bytes + from, static_cast<uint16_t>(at - from));
        from = at;
        while (from < name.length && name.bytes[from] == '%') ++from;
        string_append_text(command_text, "\"");
        string_append(command_text, name.bytes + at, static_cast<uint16_t>(from - at));
        string_append_text(command_text, "\"");
    }
    string_append(command_text, name.bytes + from, static_cast<uint16_t>(name.length - from));
    string_append_text(command_text, second_pair ? "\"^\"" : "\"");
}
