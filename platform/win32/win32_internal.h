// Shared by the files of the Win32 platform: the small DOS it plays for the tool.
//
// The tool is DOS-shaped: it reads its command tail from a PSP, its environment from a segment,
// writes cells into display memory and hands DOS far pointers. The Win32 platform keeps a fake
// 1 MB real-mode memory for all of that and answers every DOS and BIOS call from Windows. What
// it shares with the simulated machine (the memory and its layout, the windows onto host
// objects, the PSP and environment builders, the devices, the ports, the step address, the
// filename parse, DOS's rules on the handle calls) is in platform/hosted/; the layout:
//   segment 0000h   the vector table (values only: nothing ever jumps through it), and the
//                   doubleword at 0000:0512h;
//   segment 0040h   the BIOS data area, kept in step with the console (mode, columns, rows,
//                   page size; the cursor record of page 0 moves the console cursor);
//   segment 1000h   the PSP: top of memory at 02h, environment segment at 2Ch, an empty command
//                   tail at 80h (the arguments come as Windows splits them);
//   segment 1100h   the data segment: near_pointer and near_offset over a 64 KB window, with the
//                   tool's own static objects seen through small windows
//                   (platform/hosted/host_object_windows.h);
//   segment 2200h   the environment block, built from the process environment, up to A000h;
//   B800h, B000h    display memory: every store is also written to the console screen buffer;
//   F000h:FFFEh     the model byte (FFh, a PC).
// Answered without any effect on Windows (each answer made in the file of its call):
//   vectors (25h, 35h)       values in the fake table only; a divide or overflow exception
//                            reaches the tool's trap while vector 00h / 04h holds it;
//   memory blocks (4Ah)      as DOS answers for the PSP's block below kMemoryTop: a size that
//                            fits succeeds, a larger one fails with 8 and the largest size;
//   ports, CLI/STI           the interrupt controller's mask is kept, the CGA status port
//                            toggles, other ports read FFh; the interrupt flag does nothing;
//   DOS version (30h)        a fixed 5.00; disk reset (0Dh) does nothing.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/real_mode_layout.h"
#include "platform/hosted/real_mode_memory.h"
#include "platform/machine.h"

namespace win32 {

// The host machines' layout (platform/hosted/real_mode_layout.h), and the environment block,
// which is the Windows program's own.
using hosted::kBiosDataSegment;
using hosted::kColourSegment;
using hosted::kDataSegment;
using hosted::kMemoryTop;
using hosted::kMonoSegment;
using hosted::kPspSegment;
constexpr uint16_t kEnvironmentSegment = 0x2200;
// Windows' strings whole, in UTF-8: the block runs to the top of conventional memory, as the
// tool's rule for Windows reads it (services/rules/system_rules.h).
constexpr uint32_t kEnvironmentLimit = uint32_t(kMemoryTop - kEnvironmentSegment) << 4;

// The fake real-mode memory (platform/hosted/real_mode_memory.h).
hosted::RealModeMemory real_mode();
uint8_t* linear(machine::FarPtr at);

// Set-up of the fake DOS before the tool's entry (win32_process.cpp, win32_files.cpp,
// win32_console.cpp).
void build_psp();
void build_environment();
void files_setup();
void console_setup();

// --- errors (win32_errors.cpp) ----------------------------------------------------------------

// What a failed Win32 call means to DOS: a DOS error (and the extended error 59h reports), a
// critical error (int 24h: the tool's critical-error entry, which does not return), or, for a
// write, a disk that is full (a short write, no error).
enum class Meaning : uint8_t { dos_error, critical_error, disk_full };

struct ErrorMeaning {
    Meaning meaning;
    uint16_t dos_error;  // for dos_error
    uint16_t extended;   // 59h's answer afterwards
    uint8_t critical;    // for critical_error: the code in DI
};

ErrorMeaning meaning_of(DWORD win32_error);

// Records the extended error of a failed call and gives the DOS result; a critical error calls
// tool::critical_error(code, character_device) instead and never returns.
machine::DosResult fail_with(DWORD win32_error, bool character_device);
// A failure DOS itself decides (bad handle, bad function): recorded as the extended error too.
machine::DosResult fail_dos(uint16_t dos_error);
void set_extended_error(uint16_t extended);

// --- console (win32_console.cpp) --------------------------------------------------------------

// The console screen buffer (CONOUT$), or INVALID_HANDLE_VALUE when the process has none.
HANDLE console_output();
// A store into display memory at this offset of its segment: the cell goes to the console.
void display_memory_stored(uint16_t offset, uint8_t character, uint8_t attribute);
// A store into the BIOS cursor record of page 0: the console cursor follows it.
void cursor_record_stored(uint16_t record);

// --- text ------------------------------------------------------------------------------------

// Windows' limit for a whole command line, in UTF-16 units with the closing NUL; a unit takes
// at most three bytes of UTF-8.
constexpr int kCommandLineLimit = 32767;
constexpr int kCommandLineBytes = 3 * kCommandLineLimit;

// The tool's text (names, the command tail) to UTF-16: UTF-8, where a byte that does not begin
// a well-formed UTF-8 sequence is taken in the console's code page (the OEM code page without a
// console). `wide` gets a closing NUL; the count excludes it, and is -1 when `room` is short.
int text_to_wide(const char* bytes, int count, wchar_t* wide, int room);
// UTF-16 to the bytes of `code_page`; 0 when `room` is short.
int wide_to_code_page(UINT code_page, const wchar_t* wide, int count, char* bytes, int room);
inline int wide_to_utf8(const wchar_t* wide, int count, char* bytes, int room) {
    return wide_to_code_page(CP_UTF8, wide, count, bytes, room);
}
inline int wide_to_oem(const wchar_t* wide, int count, char* bytes, int room) {
    return wide_to_code_page(CP_OEMCP, wide, count, bytes, room);
}

// OEM code page bytes to UTF-16; `wide` must hold count + 1 characters.
int oem_to_wide(const char* bytes, int count, wchar_t* wide, int room);

}  // namespace win32
