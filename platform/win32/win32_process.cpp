// The process: its entry, the argument text, the PSP and the environment block the tool reads,
// DOS's version, Ctrl-Break, memory blocks and the ends.
#include <string.h>

#include "platform/hosted/program_segment_prefix.h"
#include "platform/machine.h"
#include "platform/win32/win32_internal.h"

#include <shellapi.h>

namespace {

// --- the argument text -------------------------------------------------------------------------

// The arguments as Windows splits them (CommandLineToArgvW), joined by one blank, in UTF-8:
// made once, kept for the program's life.
char argument_text[win32::kCommandLineBytes + 1];
int argument_length = -1;
// The command line after the program's name, as written, in UTF-8.
char command_line_text[win32::kCommandLineBytes + 1];
int command_line_length = 0;

// Past the program's own name: at its closing quote, or at its first blank or tab.
const wchar_t* after_program_name(const wchar_t* line) {
    const wchar_t* p = line;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    return p;
}

void make_argument_text() {
    argument_length = 0;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return;
    for (int n = 1; n < count; ++n) {
        int room = int(sizeof argument_text) - argument_length;
        if (n > 1 && room > 0) {
            argument_text[argument_length++] = ' ';
            --room;
        }
        argument_length += win32::wide_to_utf8(arguments[n], static_cast<int>(wcslen(arguments[n])),
                                               argument_text + argument_length, room);
    }
    LocalFree(arguments);
    const wchar_t* rest = after_program_name(GetCommandLineW());
    const int units = static_cast<int>(wcslen(rest));
    const int n = units ? win32::wide_to_utf8(rest, units, command_line_text, int(sizeof command_line_text)) : 0;
    command_line_length = n > 0 ? n : 0;
}

// --- Ctrl-Break ----------------------------------------------------------------------------------

// DOS's Ctrl-Break checking state. Windows has no such state; what it has is whether a Ctrl+C
// or Ctrl+Break ends the process. State 0 (the tool's own while it runs, and DOS's default)
// ignores both; state 1 lets Windows end the process as it ends any console program. A child
// never inherits a handler routine, so it handles both normally whatever the state.
uint8_t break_state = 0;

BOOL WINAPI ignore_break(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// --- the divide trap ------------------------------------------------------------------------------

// A divide error reaches the tool's trap entry while vector 00h holds it, as on DOS.
LONG CALLBACK divide_error(EXCEPTION_POINTERS* info) {
    DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_INT_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
    machine::FarPtr vector = win32::real_mode().vector(code == EXCEPTION_INT_OVERFLOW ? 0x04 : 0x00);
    if (code == EXCEPTION_INT_OVERFLOW && vector == machine::handler_address(machine::Handler::overflow_trap))
        tool::overflow_trap();
    if (code == EXCEPTION_INT_DIVIDE_BY_ZERO && vector == machine::handler_address(machine::Handler::divide_trap))
        tool::divide_trap();
    return EXCEPTION_CONTINUE_SEARCH;
}

void build_bios_areas() {
    win32::real_mode().fill_vector_table();
    win32::real_mode().byte(hosted::kModelByte) = 0xFF;  // the model byte of a PC
}

}  // namespace

namespace win32 {

// The core reads the arguments as Windows splits them (windows_argument_text) and the command
// line as written (windows_command_line_text), never the PSP's tail, which stays empty.
void build_psp() { hosted::build_psp(real_mode(), kPspSegment, kMemoryTop, kEnvironmentSegment); }

// The environment block as DOS lays it: Windows' strings as Windows gives them, each whole in
// UTF-8 (the encoding of the arguments and names the tool reads), an empty one, the count 1 and
// the program's name. The block may run past a segment, up to the top of conventional memory
// (kEnvironmentLimit): a string that no longer fits there is left out, with the name still
// laid. How a name is found in them is the tool's rule (services/rules/system_rules.h).
void build_environment() {
    uint8_t* block = linear({0, kEnvironmentSegment});
    static wchar_t module[kCommandLineLimit];
    DWORD module_length = GetModuleFileNameW(nullptr, module, kCommandLineLimit);
    if (module_length >= static_cast<DWORD>(kCommandLineLimit)) module_length = 0;
    const uint32_t name_room = 3 * module_length + 4;  // the empty string, the count, the NUL
    const uint32_t room = kEnvironmentLimit - name_room;
    uint32_t at = 0;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* s = strings; s && *s; s += wcslen(s) + 1) {
        const int units = static_cast<int>(wcslen(s));
        // Past its bytes the string needs its NUL.
        const int left = at + 1 < room ? static_cast<int>(room - at - 1) : 0;
        int n = wide_to_utf8(s, units, reinterpret_cast<char*>(block + at), left);
        if (n <= 0) continue;
        block[at + n] = 0;
        at += n + 1;
    }
    if (strings) FreeEnvironmentStringsW(strings);
    block[at++] = 0;
    block[at++] = 1;  // the count of strings after the block: the program's name
    block[at++] = 0;
    int n = wide_to_utf8(module, static_cast<int>(module_length), reinterpret_cast<char*>(block + at),
                         static_cast<int>(name_room));
    block[at + (n > 0 ? n : 0)] = 0;
}

int oem_to_wide(const char* bytes, int count, wchar_t* wide, int room) {
    int n = count ? MultiByteToWideChar(CP_OEMCP, 0, bytes, count, wide, room - 1) : 0;
    wide[n > 0 ? n : 0] = 0;
    return n;
}

}  // namespace win32

int main() {
    SetConsoleCtrlHandler(ignore_break, TRUE);
    AddVectoredExceptionHandler(1, divide_error);
    build_bios_areas();
    win32::build_psp();
    win32::build_environment();
    win32::files_setup();
    win32::console_setup();
    tool::tool_entry();
}

namespace machine {

const uint8_t* windows_argument_text(uint16_t* length) {
    if (argument_length < 0) make_argument_text();
    *length = static_cast<uint16_t>(argument_length > 0xFFFF ? 0xFFFF : argument_length);
    return reinterpret_cast<const uint8_t*>(argument_text);
}

const uint8_t* windows_command_line_text(uint32_t* length) {
    if (argument_length < 0) make_argument_text();
    *length = static_cast<uint32_t>(command_line_length);
    return reinterpret_cast<const uint8_t*>(command_line_text);
}

// A fixed 5.00: the tool's behaviour follows the DOS version, and Windows is no DOS version.
DosVersion dos_version() { return {5, 0}; }

uint8_t dos_get_break() { return break_state; }

void dos_set_break(uint8_t state) {
    uint8_t wanted = state ? 1 : 0;
    if (wanted == break_state) return;
    break_state = wanted;
    SetConsoleCtrlHandler(ignore_break, wanted == 0);
}

// Memory blocks: the process's memory is Windows' to manage. A block is answered as DOS answers
// for a program loaded at the PSP with conventional memory up to kMemoryTop and nothing above
// it: any size that fits succeeds, a larger one fails with 8 and the largest size.
ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    if (segment != win32::kPspSegment) {
        win32::set_extended_error(dos_error::invalid_block);
        return {true, dos_error::invalid_block, 0};
    }
    uint16_t largest = static_cast<uint16_t>(win32::kMemoryTop - win32::kPspSegment);
    if (paragraphs > largest) {
        win32::set_extended_error(dos_error::not_enough_memory);
        return {true, dos_error::not_enough_memory, largest};
    }
    return {false, 0, 0};
}

// 0Dh: every write went to Windows at once, there is nothing to drop.
void dos_disk_reset() {}
void dos_fail_critical_errors(bool) {}

[[noreturn]] void dos_terminate(ExitCode exit_code) { ExitProcess(exit_code); }

// Never reached with the version fixed at 5.00; ends as DOS 1 would, without an exit code.
[[noreturn]] void dos1_terminate() { ExitProcess(0); }

}  // namespace machine
