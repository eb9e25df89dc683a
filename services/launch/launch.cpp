// The launch: the command tail, the interpreter path and its check, the move to the kept stack,
// the give-back before the child, the DOS execution call, the take-back after it and the end, in
// that order. From the execution call on, only what is kept while the child runs may run
// (AFTER_CHILD).
#include "services/launch/launch.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/console/console.h"
#include "services/ends/termination.h"
#include "services/errors/message_catalogue.h"
#include "services/errors/raise_error.h"
#include "services/invocation/environment.h"
#include "services/launch/command_form.h"
#include "services/launch/interpreter_check.h"
#include "services/rules/system_rules.h"
#include "services/startup/memory_block.h"
#include "services/startup/no87_print.h"
#include "services/startup/program_state.h"
#include "services/startup/taken_over_state.h"
#include "services/strings/bytes.h"

namespace {

constexpr uint16_t kMaxCommandText = 124;  // "/C " and the text fill the 127 bytes DOS allows
static_assert(kRules.command_text_limit >= kMaxCommandText, "a system allows at least DOS's command text");
constexpr uint8_t kFcbSize = 16;
constexpr uint8_t kParseSkipSeparators = 0x01;

// The built-in interpreter: the tail of its own environment string. DOS reads it as it loads.
AFTER_CHILD_DATA constexpr char kBuiltInComspec[] = "COMSPEC=\\COMMAND.COM";
constexpr uint8_t kComspecNameLength = 8;

// What DOS reads while it loads the child, and what the take-back after it needs: kept.
struct LaunchAreas {
    uint8_t command_tail[129];
    uint8_t fcb1[kFcbSize];
    uint8_t fcb2[kFcbSize];
    machine::ExecBlock block;
    machine::FarPtr program_path;
};

AFTER_CHILD_STATE LaunchAreas areas;
// Where a command text may pass the 127 bytes of a DOS command tail, the tail is a string value
// laid out as one: a count byte (127 at most: the tail runs to its carriage return), "/C " and
// the text (cmd.exe: "/S /C", the text in quotes), the carriage return.
TOOL_STATE StringValue long_tail;

machine::FarPtr near_far(const void* pointer) { return {machine::near_offset(pointer), machine::data_segment()}; }

void build_command_tail(const StringValue& text) {
    uint8_t* tail = areas.command_tail;
    if (text.length == 0) {
        tail[0] = 0;
        tail[1] = 0x0D;
        return;
    }
    tail[1] = '/';
    tail[2] = 'C';
    tail[3] = ' ';
    bytes_copy(tail + 4, text.bytes, text.length);
    tail[0] = static_cast<uint8_t>(text.length + 3);
    tail[text.length + 4] = 0x0D;
}

machine::FarPtr interpreter_path();

// In the form the interpreter takes (command_form.h); a text longer than it takes is refused
// here, before anything of the launch has happened.
void build_long_tail(const StringValue& text) {
    const CommandForm& form = command_form_for(interpreter_path());
    if (form.character_limit != 0 && machine::windows_text_units(text.bytes, text.length) > form.character_limit)
        raise_error(error::illegal_function_call);
    uint16_t length = static_cast<uint16_t>(text_length(form.before) + text.length + text_length(form.after));
    uint8_t count = static_cast<uint8_t>(text.length == 0 ? 0 : length > 0x7F ? 0x7F : length);
    string_set(long_tail, &count, 1);
    if (text.length != 0) string_append_text(long_tail, form.before);
    string_append_value(long_tail, text);
    if (text.length != 0) string_append_text(long_tail, form.after);
    string_append_text(long_tail, "\r");
}

// The tail as it stands now: the string area may have moved the long one.
uint8_t* command_tail() {
    if constexpr (kRules.command_text_limit > kMaxCommandText) return long_tail.bytes;
    return areas.command_tail;
}

machine::FarPtr interpreter_path() {
    machine::FarPtr found = environment_value(EnvironmentVariable::comspec);
    if (found.segment != 0) return found;
    return near_far(kBuiltInComspec + kComspecNameLength);
}

// The block shrunk to end at the cut: the command tail, the FCBs and the interpreter's name lie
// below it, and no string value is read while the child runs or after it. A system that hands
// the child a tail longer than DOS's keeps that string value, compacted below the new end.
void give_back_memory() {
    uint16_t top = machine::kept_end();
    if constexpr (kRules.command_text_limit > kMaxCommandText) {
        top = string_area_compact();
        string_area_set_end(top);
    }
    give_back_memory_before_child(top);
}

// Three parses over the tail: the first names the interpreter's own first word in FCB1, the
// second overwrites it with what follows, the third fills FCB2. The FCBs' other bytes stay zero
// as the start cleared them: the parses write only the drive, name and extension, and a run
// launches once. The tail is all they read: its count is 0 only for an empty command text, and a
// tail with text has its switch in its first three bytes.
void fill_fcbs() {
    const uint8_t* at = command_tail()[0] != 0 ? command_tail() + 4 : command_tail();
    machine::ParseResult first = machine::dos_parse_filename(at, areas.fcb1, kParseSkipSeparators);
    machine::ParseResult second = machine::dos_parse_filename(first.next, areas.fcb1, first.status);
    machine::dos_parse_filename(second.next, areas.fcb2, second.status);
}

// The child and everything after it, on the kept stack: nothing above the cut is left once the
// child has run, so the program ends from here. Out of line: inlined into its caller, which lies
// above the cut, it would lie there too.
[[noreturn]] AFTER_CHILD __attribute__((noinline)) void run_child_and_end() {
    machine::DosResult started = machine::dos_exec(areas.program_path, &areas.block);

    startup::take_startup_divide();
    startup::print_no87_value();
    take_back_vectors_after_child();
    console_after_child();
    take_back_traps_and_break();

    if (started.failed)
        raise_error(started.value == machine::dos_error::not_enough_memory ? error::out_of_memory
                                                                           : error::illegal_function_call);
    if constexpr (machine::kSystemKind == machine::SystemKind::windows)
        end_program(machine::windows_child_exit_code());
    else
        end_program(static_cast<uint8_t>(machine::dos_child_result() & 0xFF));
}

// On the kept stack already, as the block is about to end at the cut. Nothing crosses the move
// but the launch areas and the long tail, which hold all that the child is started with.
[[noreturn]] void give_back_and_run_child() {
    // A report after the child reads the catalogue entries it may print from their copy below
    // the cut, made while the catalogue above it is still there.
    message_catalogue_before_child();
    give_back_memory();
    give_back_before_child();
    console_before_child();

    fill_fcbs();
    areas.block = {0, near_far(command_tail()), near_far(areas.fcb1), near_far(areas.fcb2)};
    run_child_and_end();
}

}  // namespace

SERVICE_ENTRY void launch_and_end(const StringValue& command_text) {
    NOTE_STEP();
    if (command_text.length > kRules.command_text_limit) raise_error(error::illegal_function_call);
    if constexpr (kRules.command_text_limit > kMaxCommandText)
        build_long_tail(command_text);
    else
        build_command_tail(command_text);
    areas.program_path = interpreter_path();
    if constexpr (kRules.comspec_checked) check_interpreter(areas.program_path);
    machine::continue_on_kept_stack(give_back_and_run_child);
}
