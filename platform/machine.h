// The machine as the tool sees it: the DOS and BIOS operations it needs, as C++ calls.
//
// The core (runner/ and services/) reaches the machine only through this header. Each
// implementation under platform/ (dos: the real thing; sim: a simulated DOS machine for the
// host tests; win32: the Windows console program) defines every function declared here (the
// Windows-only calls at the end: the Windows program alone), and nothing in an implementation
// decides a rule of the tool: it carries out the call and reports what the machine answered.
// sim and win32 play DOS on a host and share what that takes in platform/hosted/ (the fake real-mode memory, the PSP and environment, the devices, ...).
//
// Register comments name the real interface each call stands for. A DOS call that fails
// returns with carry set and the DOS error in AX; that is DosResult::failed and ::value.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/dos_error_numbers.h"
#include "platform/pc_memory.h"
#include "platform/pc_ports.h"

namespace machine {

// A real-mode address, laid out as an interrupt vector is: offset first.
struct FarPtr {
    uint16_t offset;
    uint16_t segment;
};

inline bool operator==(FarPtr a, FarPtr b) { return a.offset == b.offset && a.segment == b.segment; }

// Outcome of a DOS call: carry flag and AX (the DOS error number when carry is set).
struct DosResult {
    bool failed;
    uint16_t value;
};

// ---------------------------------------------------------------------------------------------
// The program in memory
// ---------------------------------------------------------------------------------------------

// Segment of the program segment prefix, as DOS gave it at entry.
uint16_t psp_segment();

// Segment of the tool's single data segment: static data, the 2,048-byte stack, the string area.
uint16_t data_segment();

// Offset in the data segment just above the stack, that is where the string area may begin.
// The stack was placed there before tool_entry() ran; the value is even.
uint16_t stack_top();

// Offset in the data segment up to which the program must stay in memory while a child runs:
// what can run after the child and the kept stack it runs on, whose top this is (even). A
// machine that keeps its whole program answers stack_top().
uint16_t kept_end();

// Moves to the kept stack, at its top, and calls `then` there; whatever was on the stack before
// is abandoned. `then` must never return. Where the machine keeps its whole program, `then` runs
// on the stack as it is.
[[noreturn]] void continue_on_kept_stack(void (*then)());

// A near pointer for an offset of the data segment, and back. Near data is reached only through
// these two where an offset must be handed to DOS or kept in a table.
uint8_t* near_pointer(uint16_t offset);
uint16_t near_offset(const void* pointer);

// Clears the tool's uninitialised data (every object marked TOOL_STATE, platform/tool_state.h)
// to zero; the scratch (TOOL_SCRATCH) is written before it is read and not cleared.
void clear_uninitialised_data();

// The step address for a return address taken in the tool's own code: the code segment and the
// offset just past the call. The same call site gives the same address on every run.
FarPtr step_address(const void* return_address);

// ---------------------------------------------------------------------------------------------
// Byte primitives
// ---------------------------------------------------------------------------------------------

// The core's loops over bytes of the data segment, done the machine's fastest way (the string
// instructions on DOS, the C library on a host). They know nothing of what the bytes mean.

// Offset of the first `byte` among the `count` bytes at `bytes`; `count` when there is none.
uint16_t find_byte(const void* bytes, uint8_t byte, uint16_t count);
// The ranges do not overlap.
void copy_bytes(void* to, const void* from, uint16_t count);
// The ranges may overlap.
void move_bytes(void* to, const void* from, uint16_t count);
void fill_bytes(void* to, uint8_t value, uint16_t count);
bool equal_bytes(const void* a, const void* b, uint16_t count);

// ---------------------------------------------------------------------------------------------
// Memory outside the data segment, ports, the interrupt flag
// ---------------------------------------------------------------------------------------------

uint8_t peek8(FarPtr at);
uint16_t peek16(FarPtr at);
// Offset from `at` of the first `byte` among the `count` bytes there; `count` when there is none.
uint16_t far_find_byte(FarPtr at, uint8_t byte, uint16_t count);
// Whether the `count` bytes at `at` are the `count` bytes at `bytes` (in the data segment); the
// bytes after the first that differs are not read.
bool far_equal_bytes(FarPtr at, const void* bytes, uint16_t count);
// The `count` bytes at `from` into the data segment at `to`.
void far_copy_bytes(void* to, FarPtr from, uint16_t count);
void poke16(FarPtr at, uint16_t value);

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

void interrupts_disable();  // CLI
void interrupts_enable();   // STI

// ---------------------------------------------------------------------------------------------
// DOS, interrupt 21h
// ---------------------------------------------------------------------------------------------

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};

// 30h: AL major, AH minor.
DosVersion dos_version();

// A list of 35h and 25h calls, for the vectors moved as a whole: for each of the first `reads`
// rows, 35h for vector `number` into slots[slot]; then for each of the `sets` rows that follow,
// 25h for vector `number` from slots[slot]. Interrupts are disabled from the first call to the
// last, and left after it as the move found them.
struct VectorSlot {
    uint8_t number;
    uint8_t slot;
};
void dos_move_vectors(const VectorSlot* rows, uint8_t reads, uint8_t sets, FarPtr* slots);

// 33h AL=00h: DL the Ctrl-Break checking state (0 off, 1 on).   33h AL=01h DL: sets it.
uint8_t dos_get_break();
void dos_set_break(uint8_t state);

// 4Ah ES=segment BX=paragraphs: resize a memory block. On failure AX the error (7 chain
// damaged, 8 not enough memory, 9 bad block) and BX the largest size available.
struct ResizeResult {
    bool failed;
    uint8_t error;  // DOS's error numbers fit a byte: so the result fits a register
    uint16_t largest;
};
ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs);

// 4400h BX=handle: DX the device information.   4401h BX=handle DX=info (DH must be 0).
namespace device_info {
constexpr uint16_t console_output = 0x0002;
constexpr uint16_t raw_mode = 0x0020;
constexpr uint16_t character_device = 0x0080;
}  // namespace device_info
DosResult dos_device_info(uint16_t handle);
DosResult dos_set_device_info(uint16_t handle, uint16_t info);

// 3Ch DS:DX=ASCIIZ CX=attribute: AX the handle.
DosResult dos_create(const char* name, uint16_t attribute);
// 3Dh DS:DX=ASCIIZ AL=access (no sharing bits): AX the handle.
namespace dos_access {
constexpr uint8_t read = 0x00;
constexpr uint8_t write = 0x01;
}  // namespace dos_access
DosResult dos_open(const char* name, uint8_t access);
// 3Eh BX=handle.
DosResult dos_close(uint16_t handle);
// 3Fh BX=handle CX=count DS:DX=buffer: AX the bytes read (0 at the end of the data).
DosResult dos_read(uint16_t handle, void* buffer, uint16_t count);
// 40h BX=handle CX=count DS:DX=buffer: AX the bytes written. A count of 0 cuts the file at the
// current position.
DosResult dos_write(uint16_t handle, const void* buffer, uint16_t count);
// 42h BX=handle AL=method CX:DX=offset: DX:AX the new position (only the low word is kept).
DosResult dos_seek(uint16_t handle, uint8_t method, int32_t offset);
// 41h DS:DX=ASCIIZ: deletes a file. Only the Windows program removes a file (its own script
// file), so only it defines this call so far.
DosResult dos_delete(const char* name);
// 4301h DS:DX=ASCIIZ CX=attribute (01h read-only, 02h hidden, 04h system, 20h archive): sets a
// file's attributes. Only the Windows program defines it so far (to remove its script file).
DosResult dos_set_attributes(const char* name, uint16_t attribute);

// 59h BX=0: AX the extended error of the last failed call (DOS 3.0 and later only).
uint16_t dos_extended_error();
// 0Dh: disk reset.
void dos_disk_reset();

// A call whose failure the tool passes over on purpose, marked where it is made:
// `machine::result_ignored(machine::dos_close(handle))`. The simulated machine notes it on the
// call's record, so that its tests read such sites from the code; elsewhere it is the call alone.
#if defined(VORDAXIL_DOS) || defined(VORDAXIL_WIN32)
template <class Result>
inline void result_ignored(const Result&) {}
#else
void note_result_ignored();
template <class Result>
inline void result_ignored(const Result&) {
    note_result_ignored();
}
#endif
// While `on`, a critical error of a call that DOS lets the program fail (AH bit 3 of interrupt
// 24h, DOS 3.1 and later) is answered Fail there: the call returns DOS error 83 and the tool's
// handler is not entered. Off at start. (Windows raises no critical errors.)
void dos_fail_critical_errors(bool on);

// 19h: AL the current drive, 0 for A.
uint8_t dos_current_drive();
// 47h DL=drive (0 current, 1 A, ...) DS:SI=64-byte buffer: the current directory, ASCIIZ,
// without drive and leading backslash. Fails (AX=15) for a drive that does not exist.
DosResult dos_current_directory(uint8_t drive, char* buffer64);

// 06h DL=byte: direct console output, no break check; follows a redirection of handle 1.
void dos_direct_output(uint8_t byte);
// 0Ch AL=07h: empties the type-ahead buffer, then reads one key without echo or break check.
uint8_t dos_flush_and_read_key();

// 29h DS:SI=text ES:DI=FCB AL=option: parses one file name into an unopened FCB.
// AL the status byte; SI is left after the parsed characters.
struct ParseResult {
    uint8_t status;
    const uint8_t* next;
};
ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option);

// The parameter block of 4B00h, in its byte layout.
struct ExecBlock {
    uint16_t environment;  // 0: the child gets a copy of the parent's environment
    FarPtr command_tail;
    FarPtr fcb1;
    FarPtr fcb2;
};
static_assert(sizeof(ExecBlock) == 14, "exec parameter block layout");

// 4B00h DS:DX=program ES:BX=parameter block: load and execute; returns when the child ended.
// The implementation keeps SS:SP where the code segment alone reaches it and sets them again,
// with interrupts disabled, as soon as DOS returns.
DosResult dos_exec(FarPtr program, const ExecBlock* block);
// 4Dh: AL the child's exit code, AH how it ended.
uint16_t dos_child_result();

// Interrupt 20h with CS at the PSP, for DOS 1. Never returns.
[[noreturn]] void dos1_terminate();

// ---------------------------------------------------------------------------------------------
// The kind of system
// ---------------------------------------------------------------------------------------------

// DOS (the real machine and the simulated one) or Windows. The tool keeps one set of rules for
// each (services/rules/system_rules.h) and takes the set of the system it was built for.
enum class SystemKind : uint8_t { dos, windows };
#if defined(VORDAXIL_WIN32)
inline constexpr SystemKind kSystemKind = SystemKind::windows;
#else
inline constexpr SystemKind kSystemKind = SystemKind::dos;
#endif

// An exit code as the system carries it: DOS's terminate takes a byte (AL), Windows' ExitProcess
// and GetExitCodeProcess 32 bits.
template <SystemKind>
struct ExitCodeOf {
    using type = uint8_t;
};
template <>
struct ExitCodeOf<SystemKind::windows> {
    using type = uint32_t;
};
using ExitCode = ExitCodeOf<kSystemKind>::type;

// 4Ch AL=code (Windows: ExitProcess with all 32 bits). Never returns.
[[noreturn]] void dos_terminate(ExitCode exit_code);

// Windows only: defined by the Windows platform alone and called only where kSystemKind is
// windows.

// The program's arguments as Windows splits and unquotes its command line (the rules of
// CommandLineToArgvW), without the program's own name, joined by one blank, in UTF-8. The bytes
// stay in place until the program ends; *length gets their count (at most 65,535).
const uint8_t* windows_argument_text(uint16_t* length);
// The command line as Windows gave it (GetCommandLineW), after the program's own name (which ends
// at its closing quote, or at its first blank or tab), in UTF-8: blanks, tabs, quotes and
// backslashes as written. The bytes stay in place until the program ends; *length gets their
// count (0 where the text does not convert).
const uint8_t* windows_command_line_text(uint32_t* length);

// Creates a new, empty file in the user's temporary folder, named `prefix`, a part no other run
// uses at the same time, and `extension`; it never opens or replaces a file that exists. `name`
// gets its full name, UTF-8 and NUL-terminated, within `room` bytes. Fails as 3Ch does.
DosResult windows_create_unique_file(const char* prefix, const char* extension, char* name, uint16_t room);

// The exit code of the child the last dos_exec ended, all 32 bits as GetExitCodeProcess gives it.
uint32_t windows_child_exit_code();

// The UTF-8 text in the code page cmd reads a batch file in (the console's input code page; the
// OEM code page without a console): its bytes, which stay in place until the next call, and
// *length their count; null when the text is no UTF-8 or a character of it has no form in that
// code page.
const uint8_t* windows_text_in_batch_code_page(const uint8_t* text, uint16_t length, uint16_t* converted_length);

// The UTF-16 units the text becomes where the platform hands text to Windows (names, the command
// line: UTF-8, a byte that is not UTF-8 in the console's code page).
uint16_t windows_text_units(const uint8_t* text, uint16_t length);

// Writes the bytes to standard error (handle 2), wherever it leads: on the console as the text
// the tool hands Windows (UTF-8, a byte that is not UTF-8 in the console's code page), elsewhere
// byte for byte. A failure is not reported: this is where reports go.
void windows_error_output(const uint8_t* bytes, uint16_t count);

// ---------------------------------------------------------------------------------------------
// BIOS
// ---------------------------------------------------------------------------------------------

// Interrupt 10h.
struct VideoState {
    uint8_t mode;
    uint8_t columns;
    uint8_t page;
};
VideoState bios_video_state();                                             // 0Fh: AL mode, AH columns, BH active page
void bios_set_mode(uint8_t mode);                                          // 00h AL=mode
void bios_set_cursor_shape(uint16_t shape);                                // 01h CH=start line, CL=end line
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);  // 02h, 0-based
struct CursorState {
    uint8_t row;     // 0-based
    uint8_t column;  // 0-based
    uint16_t shape;  // CH start line, CL end line
};
CursorState bios_cursor(uint8_t page);  // 03h BH=page
// 06h AL=lines BH=attribute CH,CL=top row,left column DH,DL=bottom row,right column (0-based).
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
// 09h AL=character BH=page BL=attribute CX=count: writes at the cursor, which does not move.
void bios_write_character(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count);
// 1130h BH=00h: DL the number of screen rows less one. DL is 0 before the call, so a BIOS that
// does not know the function (CGA, MDA) answers 0.
uint8_t bios_font_rows_less_one();

// ---------------------------------------------------------------------------------------------
// Interrupt entries
// ---------------------------------------------------------------------------------------------

// The handlers the tool installs. Each implementation supplies their addresses; the divide and
// overflow traps and the critical-error handler call into the tool (below).
enum class Handler : uint8_t {
    startup_divide,  // in place around the divide trap; no step of the tool divides under it
    divide_trap,
    overflow_trap,
    critical_error,
};
FarPtr handler_address(Handler which);

}  // namespace machine

// Entries of the tool that the platform calls. They are defined in the core: tool_entry in runner/,
// the others in services/.
namespace tool {

// Entered once from the platform's program entry, with DS=ES=SS on the data segment and the
// stack in place. Never returns: every way out ends in dos_terminate or dos1_terminate.
[[noreturn]] void tool_entry();

// From the start-up divide handler, on the tool's own stack: a divide error where no step of the
// tool divides.
[[noreturn]] void startup_divide_fault();

// From the interrupt 00h and 04h handlers, on the tool's own stack.
[[noreturn]] void divide_trap();
[[noreturn]] void overflow_trap();

// From the interrupt 24h handler, on the tool's own stack, with DOS's call abandoned.
// code: the low byte of DI; character_device: the failing unit is a character device (AH
// bit 7 set and bit 15 of the device header's attribute word).
[[noreturn]] void critical_error(uint8_t code, bool character_device);

// Windows only: how the tool's text reads where the Windows program hands it to Windows. The
// length of the well-formed UTF-8 sequence at `text` (of `left` bytes, at least 1), with its
// code point in *code; 0 when none begins there: that byte is one character of the console's
// code page.
int windows_text_sequence(const uint8_t* text, int left, uint32_t* code);

}  // namespace tool
