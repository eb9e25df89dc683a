// Load and execute (4B00h) and the child's result (4Dh) with CreateProcess.
//
// The program is the one the tool names (COMSPEC: cmd.exe on Windows); its command line is the
// program's name, quoted, a blank and the command tail of the parameter block: its bytes up to
// the CR (the tool's long tails say 127 in the count byte and run on), in UTF-8 or the
// console's code page (text_to_wide). Windows' own limit for the line is checked here, so that
// a line it would refuse fails as a refused start. The child shares the console and inherits
// the standard handles; the tool waits for it.
#include <string.h>

#include "platform/machine.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr int kProgramNameLimit = 4096;  // bytes of the program's name, a long path's too
constexpr uint8_t kTailLimit = 127;
constexpr DWORD kEndedByBreak = 0xC000013A;  // STATUS_CONTROL_C_EXIT

uint16_t child_result = 0;
DWORD child_exit_code = 0;

// The bytes of a far ASCIIZ string, at most `limit`.
int far_string(machine::FarPtr from, char* bytes, int limit) {
    int n = 0;
    while (n < limit) {
        uint8_t byte = machine::peek8({static_cast<uint16_t>(from.offset + n), from.segment});
        if (byte == 0) break;
        bytes[n++] = static_cast<char>(byte);
    }
    return n;
}

}  // namespace

namespace machine {

DosResult dos_exec(FarPtr program, const ExecBlock* block) {
    // The name is the tool's text, as the environment gave it (COMSPEC) or its own.
    static char name[kProgramNameLimit + 1];
    int name_length = far_string(program, name, kProgramNameLimit);
    if (name_length == 0) return win32::fail_dos(machine::dos_error::file_not_found);
    static wchar_t application[kProgramNameLimit + 1];
    if (win32::text_to_wide(name, name_length, application, kProgramNameLimit + 1) < 0)
        return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);

    // The tail runs from after its count byte to its CR: a count of 127 says no more than that
    // the tail may be longer than DOS's.
    static char tail[win32::kCommandLineBytes];
    uint8_t count = peek8(block->command_tail);
    int tail_length = 0;
    while (tail_length < win32::kCommandLineBytes) {
        uint8_t byte =
            peek8({static_cast<uint16_t>(block->command_tail.offset + 1 + tail_length), block->command_tail.segment});
        if (byte == 0x0D || (count < kTailLimit && tail_length == count)) break;
        tail[tail_length++] = static_cast<char>(byte);
    }

    // "program" tail: the child parses its own name off the front, as every Windows program does.
    // Windows takes at most 32,767 characters for the whole line, its closing NUL included.
    static wchar_t line[win32::kCommandLineLimit + 1];
    int at = 0;
    line[at++] = L'"';
    wcscpy(line + at, application);
    at += static_cast<int>(wcslen(application));
    line[at++] = L'"';
    line[at++] = L' ';
    int converted = win32::text_to_wide(tail, tail_length, line + at, win32::kCommandLineLimit - at);
    if (converted < 0) return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);
    at += converted;
    line[at] = 0;

    // The tool hands over no environment of its own (block->environment is 0): the child gets
    // the process's own, as DOS gives it a copy of the parent's.

    // The standard handles go to the child as they are.
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE* slots[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
    for (int i = 0; i < 3; ++i) {
        HANDLE h = GetStdHandle(standard[i]);
        if (h != nullptr && h != INVALID_HANDLE_VALUE)
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        *slots[i] = h;
    }

    PROCESS_INFORMATION child;
    if (!CreateProcessW(application, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return win32::fail_with(GetLastError(), false);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // AH 0: a normal end; a child that Ctrl+C or Ctrl+Break ended is AH 1, as DOS tells it.
    child_result = code == kEndedByBreak ? 0x0100 : static_cast<uint16_t>(code & 0xFF);
    child_exit_code = code;
    return {false, 0};
}

uint16_t dos_child_result() { return child_result; }

uint32_t windows_child_exit_code() { return child_exit_code; }

}  // namespace machine
