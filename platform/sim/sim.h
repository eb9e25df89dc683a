// The simulated DOS machine: the state behind every machine:: call on the host.
//
// One Machine exists per process (sim::machine()). sim::reset() loads a fresh machine: 1 MB of
// memory with the vector table, the BIOS data area, display memory and the model byte; a DOS
// arena with the tool's environment block and its program block; the tool's PSP, code segment
// and data segment; standard handles on the console; drive C: empty. A test then changes what
// it needs (members below, or the helpers that also lay bytes into memory) and runs the tool
// with sim::run_tool() (or sim::run_body(), which the test harness's sim::run_in_tool() uses).
// Everything stays readable after the run.
//
// The machine answers as a real DOS does. Where DOSBox answers differently, a flag in
// DosboxQuirks selects its answer instead.
#pragma once

#include <setjmp.h>
#include <stdint.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosted/port_stubs.h"
#include "platform/hosted/real_mode_layout.h"
#include "platform/hosted/real_mode_memory.h"
#include "platform/machine.h"

namespace sim {

// --- layout of the tool in memory ------------------------------------------------------------

// The host machines' layout (platform/hosted/real_mode_layout.h); the environment block below the
// PSP is the simulated machine's own.
constexpr uint16_t kEnvironmentSegment = 0x0F00;  // its block runs up to the PSP's arena header
constexpr uint16_t kEnvironmentParagraphs = 0x00FF;
constexpr uint16_t kPspSegment = hosted::kPspSegment;
constexpr uint16_t kCodeSegment = hosted::kCodeSegment;
constexpr uint16_t kDataSegment = hosted::kDataSegment;
constexpr uint16_t kMemoryTop = hosted::kMemoryTop;

// --- calls, the call log and fault injection -------------------------------------------------

// Every logged platform call, listed once: the enum and the names (call_name) both come from
// here. Memory accesses (near_pointer, peek, poke) are not logged.
// clang-format off
#define SIM_CALLS(X)                                                                              \
    X(dos_version) X(get_vector) X(set_vector) X(get_break) X(set_break) X(resize_block)          \
    X(device_info) X(set_device_info) X(create) X(open) X(close) X(read) X(write) X(seek)         \
    X(extended_error) X(disk_reset) X(current_drive) X(current_directory) X(direct_output)        \
    X(flush_and_read_key) X(parse_filename) X(exec) X(child_result) X(terminate)                  \
    X(dos1_terminate) X(video_state) X(set_mode) X(set_cursor_shape) X(set_cursor_position)       \
    X(cursor) X(scroll_up) X(write_character) X(font_rows_less_one) X(port_in) X(port_out)        \
    X(interrupts_disable) X(interrupts_enable)
// clang-format on
#define SIM_CALL_ENUMERATOR(name) name,
enum class Call : uint8_t {
    SIM_CALLS(SIM_CALL_ENUMERATOR) count_  // not a call
};
#undef SIM_CALL_ENUMERATOR
const char* call_name(Call call);

// Whether a fault can be injected into a call of this kind: DOS calls that report an error
// (DOS error, short write) or that reach a disk or device (critical error).
bool call_can_fail(Call call);

// What a call referred to when it was made, as DOS saw it then.
struct CallTarget {
    uint8_t access = 0;    // handle calls: the access it was opened with (0 read, 1 write, 2 both:
                           // a create's handle)
    bool exists = false;   // open, create: the name names a file that exists
    bool program = false;  // open, and calls on its handle: the file of a program in `programs`
    uint16_t block = 0;    // resize_block: the block's size in paragraphs, 0 for no block
};

struct CallRecord {
    Call call;
    uint32_t args[4];  // the call's numeric arguments in the order of machine.h
    std::string text;  // a name or the bytes handed over (file name, written bytes, program)
    // Where in the tool the call was made: the return address into the tool, as its distance
    // from a fixed anchor of this binary. The same call site has the same tag on every run.
    uint32_t site = 0;
    CallTarget target;
    bool result_ignored = false;  // the tool marked the call's result as passed over
};

enum class FaultKind : uint8_t {
    dos_error,       // the call fails with carry set, AX = dos_error
    critical_error,  // the call invokes tool::critical_error(critical_code, character_device)
    short_write,     // a write (40h, count > 0) writes only short_count bytes, no error
};

struct Fault {
    std::optional<Call> call;  // the kind of call counted; none: every call that can fail
    uint32_t at = 1;           // the 1-based number of the counted call that fails first
    bool persistent = false;   // every later counted call fails too
    FaultKind kind = FaultKind::dos_error;
    uint16_t dos_error = 5;
    uint16_t extended_error = 0;  // 0: the DOS error itself (critical: 13h + the code)
    uint8_t critical_code = 2;    // 0 write-protected, 2 not ready, 9 out of paper, ...
    bool character_device = false;
    uint16_t short_count = 0;
    // Read by the test afterwards.
    uint32_t counted = 0;  // calls counted so far
    uint32_t fired = 0;    // faults injected
};

// --- drives and files ------------------------------------------------------------------------

struct FileNode {
    bool folder = false;
    std::string bytes;
    bool read_only = false;
    bool sharing_violation = false;  // opens fail: DOS error 5, extended error 20h
    bool lock_violation = false;     // reads and writes fail: DOS error 5, extended error 21h
};

struct Drive {
    bool exists = false;
    // Every file and folder, by path from the root in upper case without a leading "\":
    // "MYBAT.BAT", "DIR", "DIR\\X.BAT".
    std::map<std::string, FileNode> nodes;
    std::string current_dir;           // "" for the root, else "DIR\\SUB"
    uint32_t free_bytes = 0xFFFFFFFF;  // room left for data written to files
    // A drive that cannot be read (an empty floppy drive): every open on it meets
    // this critical error on a disk (02h not ready; some DOS give 0Ch, general failure).
    std::optional<uint8_t> critical_error;
};

// What an open handle refers to (one entry of DOS's system file table).
enum class OpenKind : uint8_t {
    file,         // a file on a drive
    con,          // the console: keyboard in, screen out
    nul,          // the null device
    aux,          // AUX, COM1: serial port
    prn,          // PRN, LPT1: printer
    stdout_file,  // the file standard output is redirected into (bytes in Machine::stdout_bytes)
    stdin_file,   // the file standard input is redirected from (Machine::stdin_bytes)
};

struct OpenFile {
    OpenKind kind = OpenKind::con;
    uint8_t drive = 2;   // for files: 0 A, 1 B, 2 C, ...
    std::string path;    // for files: the node's key; for devices: the device name
    uint8_t access = 2;  // 0 read, 1 write, 2 both
    uint32_t position = 0;
    uint16_t info = 0;   // device information word (files: drive; bit 6 while unwritten)
    int references = 0;  // handles referring to it
    // Transfers through this open, for the tests.
    uint32_t reads = 0, writes = 0, bytes_read = 0, bytes_written = 0;
};

// --- launch ------------------------------------------------------------------------------------

// What a child program sees when it starts, and what it may do.
struct ChildContext {
    std::string program;     // the resolved full path, "C:\\COMMAND.COM"
    std::string psp_tail;    // the 128 bytes DOS copied to the child's PSP at 80h
    std::string tail;        // the bytes the count byte counts (no CR)
    uint8_t tail_count = 0;  // the count byte
    std::array<uint8_t, 16> fcb1{}, fcb2{};
    std::vector<std::string> environment;  // the copy of the tool's environment strings
    // 48h BX=FFFFh, in paragraphs, once the child has shrunk its block to child_paragraphs.
    uint16_t largest_free = 0;
    uint8_t cursor_row = 0, cursor_column = 0;  // the BIOS cursor on the active page
    uint16_t cursor_shape = 0;
    std::array<machine::FarPtr, 256> vectors{};
    uint8_t break_state = 0;
    // Set by a child that ends staying resident (31h, or 27h): the paragraphs of its program
    // block that DOS keeps, as it keeps the environment's copy; they stay allocated after it.
    uint16_t resident_paragraphs = 0;
};
using ChildProgram = std::function<uint8_t(ChildContext&)>;

struct ChildRun {
    ChildContext context;
    uint8_t exit_code = 0;
};

// --- the machine -------------------------------------------------------------------------------

enum class Adapter : uint8_t { cga, ega, vga, mda };

// DOSBox's answers where they differ from a real DOS.
struct DosboxQuirks {
    bool missing_drive_is_path_not_found = false;  // open/create on a missing drive: 3, not 15
    bool nul_read_returns_count = false;           // reading NUL gives the bytes asked for
    bool no_unwritten_bit = false;                 // 4400h on a file never sets bit 6
};

struct VectorChange {
    uint8_t number;
    machine::FarPtr old_value, new_value;
    bool interrupts_enabled;  // a change made while interrupts were enabled: a fault of the tool
};

// How a run ended.
enum class End : uint8_t {
    none,             // still running, or never started
    terminated,       // 4Ch
    dos1_terminated,  // interrupt 20h
    returned,         // the body given to run_body returned without terminating
    hang,             // the bound on platform calls was reached
    failure,          // the sim refused to go on (e.g. a key read on an empty keyboard)
};

struct RunResult {
    End end = End::none;
    uint8_t exit_code = 0;  // for End::terminated
    std::string failure;    // for End::hang and End::failure: what happened
};

struct Machine {
    // Memory: 1 MB, addressed as segment * 16 + offset, wrapping at 1 MB.
    std::vector<uint8_t> memory;
    hosted::RealModeMemory real_mode() const { return hosted::RealModeMemory(const_cast<uint8_t*>(memory.data())); }

    // DOS.
    machine::DosVersion version{5, 0};
    uint8_t break_state = 0;
    bool interrupts_enabled = true;
    std::vector<VectorChange> vector_changes;
    uint16_t last_error = 0;            // extended error (59h)
    bool critical_errors_fail = false;  // dos_fail_critical_errors: answer Fail where DOS lets
    uint32_t disk_resets = 0;
    uint16_t environment_segment = kEnvironmentSegment;  // 0: the tool has no environment
    DosboxQuirks dosbox;

    // Arena: blocks from the environment block to the top of memory. Owner 0 is free.
    struct Block {
        uint16_t segment;  // first paragraph of the block's data
        uint16_t paragraphs;
        uint16_t owner;
    };
    std::vector<Block> arena;
    uint16_t arena_top = kMemoryTop;
    bool arena_damaged = false;

    // Drives A..Z; C: exists at reset.
    std::array<Drive, 26> drives;
    uint8_t current_drive = 2;
    uint16_t max_open_files = 20;  // system file table entries (FILES=)

    // Handles (the PSP's job file table, 20 entries) and the open files they refer to.
    std::array<int, 20> handles;  // index into opens, -1 when closed
    std::vector<OpenFile> opens;  // every open made, kept after the close for the tests
    std::string stdout_bytes;     // standard output's bytes when it is redirected to a file
    std::string console_bytes;    // the bytes written to the console device through DOS
    std::string stdin_bytes;      // standard input's bytes when it is redirected from a file
    std::string aux_input, aux_output, printer_output;
    int handles_left_open = -1;  // handles above 4 that DOS closed at the tool's end

    // Keyboard: type_ahead holds keys typed before a read (0Ch empties it), keys those that the
    // user types while the tool waits (one per read).
    std::deque<uint8_t> type_ahead;
    std::deque<uint8_t> keys;

    // Screen and BIOS. The BIOS keeps its video state in the BIOS data area (40:49h mode,
    // 40:4Ah columns, 40:4Ch page size, 40:50h cursor positions, 40:60h shape, 40:62h page,
    // 40:84h rows less one); these are the parts the BIOS data area does not hold.
    Adapter adapter = Adapter::vga;
    uint32_t beeps = 0;
    std::vector<uint16_t> drawn;               // characters drawn by 09h in a graphics mode, rows x columns
    uint8_t port_21 = hosted::kPicMaskAtLoad;  // interrupt controller mask
    std::vector<std::pair<uint16_t, uint8_t>> port_writes;  // (port, value), with port_21 too
    uint32_t retrace_reads = 0;                             // reads of 3DAh

    // Launch.
    std::map<std::string, ChildProgram> programs;  // by full path, "C:\\CHILD.COM"
    uint16_t child_paragraphs = 0x0400;            // what a child needs to load
    std::vector<ChildRun> children;                // every child that ran, a program run by
                                                   // COMMAND.COM before COMMAND.COM itself
    uint16_t child_result = 0;                     // 4Dh: AH 3 after a child that stayed resident

    // Calls.
    std::vector<CallRecord> log;
    bool log_calls = true;
    uint64_t calls = 0;             // logged platform calls so far
    uint64_t call_bound = 2000000;  // a run reaching it ends as End::hang
    uint64_t steps = 0;             // near_pointer/peek/poke and the like
    uint64_t step_bound = 400000000;
    std::vector<Fault> faults;

    // Instead of tool::critical_error, for tests of the machine itself. It must not return.
    std::function<void(uint8_t code, bool character_device)> critical_error_hook;

    // The current run.
    RunResult result;
    jmp_buf* exit_jump = nullptr;
    bool in_tool = false;

    // --- helpers for tests -------------------------------------------------------------------
    uint8_t& byte_at(uint16_t segment, uint16_t offset);
    uint16_t word_at(uint16_t segment, uint16_t offset) const;
    void set_word(uint16_t segment, uint16_t offset, uint16_t value);
    machine::FarPtr vector(uint8_t number) const;
    void set_vector(uint8_t number, machine::FarPtr value);  // not logged, no IF check

    void set_command_tail(const std::string& tail);  // PSP 80h/81h, CR added
    std::string command_tail() const;
    void set_environment(const std::vector<std::string>& strings);  // rebuilds the block
    std::vector<std::string> environment() const;
    void drop_environment();                // PSP 2Ch = 0: the tool has no environment block
    void set_memory_top(uint16_t segment);  // the end of the arena, and PSP offset 2

    // Standard handles. Redirected output starts empty; redirected input holds `bytes`.
    void stdout_to_console();
    void stdout_to_file();
    void stdout_to_nul();
    void stdin_to_console();
    void stdin_from_file(const std::string& bytes);
    void stdin_from_nul();

    // Files on drives, by a path such as "C:\\DIR\\X.BAT" or "DIR\\X.BAT" (drive C:).
    void add_drive(uint8_t drive);
    void add_folder(const std::string& path);
    void add_file(const std::string& path, const std::string& bytes, bool read_only = false);
    FileNode* node(const std::string& path);
    std::map<std::string, std::string> files_on(uint8_t drive) const;  // path -> bytes
    int open_handles() const;                                          // handles above 4 still open

    // Screen: mode set through the BIOS with the geometry given; then fill, text, cells.
    void set_screen(uint8_t mode, uint8_t columns, uint8_t rows, Adapter adapter);
    void fill_screen(uint8_t attribute, uint8_t character = ' ');
    void put_text(uint8_t row, uint8_t column, const std::string& text, uint8_t attribute);
    uint16_t cell(uint8_t row, uint8_t column) const;  // on the active page
    std::string row_text(uint8_t row) const;           // characters only, right blanks cut
    std::vector<uint16_t> screen_cells() const;        // rows x columns of the active page
    uint8_t video_mode() const;
    uint8_t columns() const;
    uint8_t rows() const;
    uint8_t active_page() const;
    void set_cursor(uint8_t page, uint8_t row, uint8_t column);
    uint8_t cursor_row(uint8_t page) const;
    uint8_t cursor_column(uint8_t page) const;
    uint16_t cursor_shape() const;
    void set_cursor_shape(uint16_t shape);
    uint16_t display_segment() const;
    uint16_t page_size() const;

    // Calls in the log, for tests: how many of a kind.
    size_t count(Call call) const;
};

Machine& machine();

// A fresh machine, as DOS has just loaded the tool (see the top of this file).
void reset();

// Runs body under the machine's exit point: 4Ch and interrupt 20h end it, as do the bound on
// calls and the sim's refusals. The body may be anything that uses machine:: calls.
RunResult run_body(const std::function<void()>& body);

// Runs the tool from its entry, tool::tool_entry().
RunResult run_tool();

// Ends the current run from inside a platform call: End::failure with the reason.
// A literal: nothing built for it would be freed, as the run is left by a long jump.
[[noreturn]] void refuse(const char* why);

}  // namespace sim
