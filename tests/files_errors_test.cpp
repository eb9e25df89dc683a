// Every failure of the text channels and the error number it ends the tool with: the checks of
// the channels themselves, every DOS error the open, create, read, write, seek and close can
// meet, and the critical errors.
#include <functional>
#include <string>
#include <vector>

#include "services/strings/string_value.h"
#include "tests/harness/sim_channels.h"

namespace {

using namespace files_test;
using sim::Call;

// One row of the table. The steps run inside run() on a machine that setup has prepared, and the
// number run() returns is compared with exit_code. In a row with several steps the number belongs
// to the step that fails, so the steps before it have to succeed.
struct ErrorCase {
    std::string name;
    // Called after IN.TXT exists and before the steps start, so it may look up that file's node
    // and mark it.
    std::function<void(sim::Machine&)> setup;  // files and faults, on top of IN.TXT
    std::function<void()> steps;
    int exit_code;  // the error number; 0 where the steps succeed
};

// Makes one DOS call fail with a plain error code. The at argument counts calls of the same kind
// from 1: an open fault with at = 2 lets the first open of OUT.TXT go its normal way and strikes
// the one that follows the create. The extended error is the finer reason behind the code: 5 alone
// on an open gives 75, while 5 with kSharing or kLock gives 70.
sim::Fault dos_fault(Call call, uint16_t dos_error, uint16_t extended = 0, uint32_t at = 1) {
    sim::Fault f;
    f.call = call;
    f.at = at;
    f.dos_error = dos_error;
    f.extended_error = extended;
    return f;
}

// Raises a critical error at an open; a caller that wants another call changes f.call afterwards.
// The device flag matters because one code can end in two numbers: code 2 gives 71 for a disk and
// 24 for a character device. An extended error of kSharing or kLock outranks the code and gives
// 70, except on DOS 2.
sim::Fault critical(uint8_t code, bool character_device, uint16_t extended = 0) {
    sim::Fault f;
    f.call = Call::open;
    f.kind = sim::FaultKind::critical_error;
    f.critical_code = code;
    f.character_device = character_device;
    f.extended_error = extended;
    return f;
}

// DOS reports no error here, it only takes fewer bytes than asked, so the channel has to notice by
// comparing counts. The expected number depends on the target: 61 for a disk file, 57 for LPT1:,
// and none for SCRN:.
sim::Fault short_write(uint16_t count, uint32_t at = 1) {
    sim::Fault f;
    f.call = Call::write;
    f.at = at;
    f.kind = sim::FaultKind::short_write;
    f.short_count = count;
    return f;
}

// Turns a fault into a setup. The fault is captured by value because the argument is gone by the
// time the test calls the setup.
auto with(sim::Fault fault) {
    return [fault](sim::Machine& m) { m.faults.push_back(fault); };
}
// The same as with(), on a machine whose DOS has no extended error to ask for. Pairs of rows show
// the difference: an open refused with 5 and kSharing gives 70 through with() and 75 through this
// one.
auto on_dos_2(sim::Fault fault) {
    return [fault](sim::Machine& m) {
        m.version = {2, 10};
        m.faults.push_back(fault);
    };
}
// For rows that need no more than the IN.TXT each machine starts with.
void nothing(sim::Machine&) {}

// Stops after the open, so the row's number comes from the open itself. The channel stays 1
// because rows go on with calls such as next_line(1).
void read_in() { open_read("IN.TXT", 1); }
// OUT.TXT does not exist unless the setup adds it, so this normally takes three DOS calls: an open
// that finds nothing, a create and a second open. The create and reopen rows depend on that
// sequence.
void write_out() { open_write("OUT.TXT", 2); }
// Reads to the end, which brings out read faults and overlong lines. Channel 1 is left open at the
// end of the file, so a row can ask for one line more.
void read_in_lines() {
    open_read("IN.TXT", 1);
    read_all(1);
}
// The line makes three bytes, A, CR and LF, which wait in the buffer until the close all. The
// writes then come in a fixed order: the first cuts the file, the second carries the data. Faults
// with at = 2 therefore hit the data, and a disk with 2 free bytes is one byte too small and gives
// 61.
void write_out_lines() {
    open_write("OUT.TXT", 2);
    write_line(2, "A");
    channels_close_all();
}

// Extended errors, passed beside DOS error 5 or a critical code. They separate failures that share
// one code: a create refused with 5 gives 67 with kNoDirectoryEntry and 75 without it.
constexpr uint16_t kSharing = 0x20, kLock = 0x21, kNoDirectoryEntry = 0x52;
// Plain DOS errors that stand for "any other code" and so reach the fallback of each operation: 53
// for an open for reading, 67 for an open for writing or a create, 75 for a read, write or seek on
// a disk file.
constexpr uint16_t kTooManyOpen = 4, kInvalidHandle = 6;

// Rows do not depend on each other or on their order, since each runs on a fresh machine. The
// lambdas hold no references to locals of this function, so they stay valid after it returns.
std::vector<ErrorCase> error_cases() {
    // clang-format off
    return {
        // The channels' own checks.
        {"empty name", nothing, [] { open_read("", 1); }, 52},
        {"channel 0", nothing, [] { open_read("IN.TXT", 0); }, 52},
        {"channel 256", nothing, [] { open_read("IN.TXT", 256); }, 52},
        {"channel 255 is valid", nothing, [] { open_read("IN.TXT", 255); }, 0},
        {"channel already open", nothing, [] { read_in(); open_read("OTHER.TXT", 1); }, 55},
        {"file open for reading, opened for writing", nothing,
         [] { open_read("in.txt", 201); open_write("C:\\IN.TXT", 202); }, 55},
        {"file open for writing, opened again for writing", nothing,
         [] { open_write("OUT.TXT", 1); open_write("\\out.txt", 2); }, 55},
        {"file open for writing, opened for reading", nothing,
         [] { open_write("IN.TXT", 1); open_read("IN.TXT", 2); }, 0},
        {"a file read on two channels", nothing,
         [] { open_read("IN.TXT", 1); open_read("in.txt", 2); }, 0},
        {"unknown mode", nothing, [] { open("IN.TXT", 1, 3); }, 54},
        {"read line, channel not open", nothing, [] { next_line(1); }, 52},
        {"read line, channel 0", nothing, [] { next_line(0); }, 52},
        {"read line on a channel for writing", nothing, [] { write_out(); next_line(2); }, 54},
        {"read line past the end finds the end again", nothing, [] { read_in_lines(); next_line(1); }, 0},
        {"write line, channel not open", nothing, [] { write_line(2, "A"); }, 52},
        {"write line on a channel for reading", nothing, [] { read_in(); write_line(1, "A"); }, 54},
        {"channel closed by close all", nothing, [] { read_in(); channels_close_all(); next_line(1); }, 52},
        {"numbers free again after close all", nothing,
         [] { read_in(); channels_close_all(); read_in(); open_write("IN.TXT", 2); }, 55},
        // Named devices.
        {"KYBD: for writing", nothing, [] { open_write("KYBD:", 1); }, 54},
        {"SCRN: for reading", nothing, [] { open_read("SCRN:", 1); }, 54},
        {"CONS: for reading", nothing, [] { open_read("cons:", 1); }, 54},
        {"LPT1: for reading", nothing, [] { open_read("LPT1:", 1); }, 54},
        {"LPT3: for reading", nothing, [] { open_read("LPT3:X", 1); }, 54},
        {"PIPE: for reading", nothing, [] { open_read("PIPE:", 1); }, 68},
        {"PIPE: for writing", nothing, [] { open_write("pipe:X", 1); }, 68},
        {"named device, bad channel number", nothing, [] { open_write("LPT1:", 0); }, 52},
        {"LPT2: and COM2: for writing", nothing, [] { open_write("LPT2:", 1); open_write("COM2:", 2); }, 0},
        // No room for a channel record.
        {"no memory for the record", nothing,
         [] {
             // The name's value is made first: only the record must find no room.
             StringValue name{};
             set_value(name, "IN.TXT");
             // Uses up the string area in falling sizes: the large blocks take most of it in few
             // calls, the small ones fill what is left. Once even 8 bytes are refused, the channel
             // record cannot be placed.
             for (uint16_t size : {1024, 64, 8})
                 while (string_area_take_block(size) != nullptr) {
                 }
             // Passes the finished name straight to the channel, so that error 7 can be put down
             // to the record.
             channel_open(name, 1, kOpenForReading);
         },
         7},
        // Lines longer than a string value can be.
        {"line of 32,767 bytes", [](sim::Machine& m) { m.add_file("IN.TXT", std::string(32767, 'L')); },
         read_in_lines, 0},
        {"line of 32,768 bytes", [](sim::Machine& m) { m.add_file("IN.TXT", std::string(32768, 'L')); },
         read_in_lines, 5},
        // Open for reading (3Dh).
        {"read: file not found", nothing, [] { open_read("NONE.TXT", 1); }, 53},
        {"read: path not found", nothing, [] { open_read("NODIR\\IN.TXT", 1); }, 76},
        {"read: sharing violation", [](sim::Machine& m) { m.node("IN.TXT")->sharing_violation = true; }, read_in, 70},
        {"read: access denied, lock violation", with(dos_fault(Call::open, 5, kLock)), read_in, 70},
        {"read: access denied", with(dos_fault(Call::open, 5)), read_in, 75},
        {"read: access denied, DOS 2", on_dos_2(dos_fault(Call::open, 5, kSharing)), read_in, 75},
        {"read: other DOS error", with(dos_fault(Call::open, kTooManyOpen)), read_in, 53},
        {"read: drive does not exist", nothing, [] { open_read("Q:\\IN.TXT", 1); }, 53},
        // Open for writing (3Dh).
        {"write: path not found", nothing, [] { open_write("NODIR\\OUT.TXT", 2); }, 76},
        {"write: read-only file", [](sim::Machine& m) { m.add_file("OUT.TXT", "x", true); }, write_out, 75},
        {"write: sharing violation", with(dos_fault(Call::open, 5, kSharing)), write_out, 70},
        {"write: access denied, DOS 2", on_dos_2(dos_fault(Call::open, 5, kSharing)), write_out, 75},
        {"write: other DOS error", with(dos_fault(Call::open, kTooManyOpen)), write_out, 67},
        // Create (3Ch), after the open found no file.
        {"create: no directory entry left", with(dos_fault(Call::create, 5, kNoDirectoryEntry)), write_out, 67},
        {"create: access denied", with(dos_fault(Call::create, 5)), write_out, 75},
        {"create: access denied, DOS 2", on_dos_2(dos_fault(Call::create, 5)), write_out, 67},
        {"create: file not found", with(dos_fault(Call::create, 2)), write_out, 53},
        {"create: other DOS error", with(dos_fault(Call::create, kTooManyOpen)), write_out, 67},
        // The open after the create.
        {"reopen: access denied", with(dos_fault(Call::open, 5, 0, 2)), write_out, 75},
        {"reopen: sharing violation", with(dos_fault(Call::open, 5, kSharing, 2)), write_out, 70},
        {"reopen: file not found", with(dos_fault(Call::open, 2, 0, 2)), write_out, 53},
        {"reopen: other DOS error", with(dos_fault(Call::open, kTooManyOpen, 0, 2)), write_out, 67},
        // Reading (3Fh).
        {"read: lock violation", [](sim::Machine& m) { m.node("IN.TXT")->lock_violation = true; }, read_in_lines, 70},
        {"read: DOS error", with(dos_fault(Call::read, kInvalidHandle)), read_in_lines, 75},
        {"read: lock violation, DOS 2", on_dos_2(dos_fault(Call::read, 5, kLock)), read_in_lines, 75},
        {"read: character device", with(dos_fault(Call::read, 5)), [] { open_read("COM1:", 1); next_line(1); }, 57},
        // Writing (40h).
        {"write: lock violation", with(dos_fault(Call::write, 5, kLock, 2)), write_out_lines, 70},
        {"write: DOS error", with(dos_fault(Call::write, kInvalidHandle, 0, 2)), write_out_lines, 75},
        {"write: the cut fails", with(dos_fault(Call::write, kInvalidHandle, 0, 1)), write_out_lines, 75},
        {"write: short", with(short_write(1, 2)), write_out_lines, 61},
        {"write: disk full", [](sim::Machine& m) { m.drives[kDriveC].free_bytes = 2; }, write_out_lines, 61},
        {"write: character device", with(dos_fault(Call::write, 5)),
         [] { open_write("COM1:", 2); write_line(2, "A"); }, 57},
        {"write: character device, short", with(short_write(0)),
         [] { open_write("LPT1:", 2); write_line(2, "A"); }, 57},
        {"write: console device one byte short", with(short_write(0)),
         [] { open_write("SCRN:", 2); write_line(2, "A"); }, 0},
        {"write: character device through a file name", with(dos_fault(Call::write, 5)),
         [] { open_write("C:\\NUL", 2); write_line(2, "A"); }, 57},
        // Raw mode (4401h), the move to the end (42h) and the close (3Eh).
        {"raw mode refused", with(dos_fault(Call::set_device_info, 1)), [] { open_read("KYBD:", 1); }, 57},
        {"seek at close all", with(dos_fault(Call::seek, kInvalidHandle)), write_out_lines, 75},
        {"close of a disk file", with(dos_fault(Call::close, kInvalidHandle)),
         [] { read_in(); channels_close_all(); }, 75},
        {"close of a character device", with(dos_fault(Call::close, kInvalidHandle)),
         [] { open_write("LPT1:", 1); channels_close_all(); }, 57},
        // Critical errors.
        {"critical: write-protected disk", with(critical(0, false)), read_in, 70},
        {"critical: bad unit", with(critical(1, false)), read_in, 68},
        {"critical: not ready, disk", with(critical(2, false)), read_in, 71},
        {"critical: not ready, character device", with(critical(2, true)), read_in, 24},
        {"critical: unknown media, disk", with(critical(7, false)), read_in, 72},
        {"critical: unknown media, character device", with(critical(7, true)), read_in, 57},
        {"critical: out of paper", with(critical(9, true)), read_in, 27},
        {"critical: write fault", with(critical(0x0A, true)), read_in, 25},
        {"critical: general failure", with(critical(0x0C, false)), read_in, 57},
        {"critical: sharing violation", with(critical(2, false, kSharing)), read_in, 70},
        {"critical: lock violation", with(critical(0x0C, true, kLock)), read_in, 70},
        {"critical: sharing violation, DOS 2", on_dos_2(critical(2, false, kSharing)), read_in, 71},
    };
    // clang-format on
}

// Besides the error number, each row checks that the end of the tool leaves no DOS handle behind,
// whether the steps failed or not.
TEST(FilesErrors, EveryFailureEndsWithItsErrorNumber) {
    for (const ErrorCase& c : error_cases()) {
        SCOPED_TRACE(c.name);
        fresh_machine();
        // Has to come before the setup: some setups use the node of IN.TXT without testing it for
        // null.
        sim::machine().add_file("IN.TXT", "A\r\nB\r\n");
        c.setup(sim::machine());
        EXPECT_EQ(run(c.steps), c.exit_code);
        // Rows that make the close itself fail are left out of the handle check, because the call
        // that would give the handle back is the one refused.
        bool close_fails = false;
        for (const sim::Fault& f : sim::machine().faults) close_fails |= f.call == Call::close;
        if (!close_fails) EXPECT_EQ(sim::machine().handles_left_open, 0);
    }
}

// The disks are reset for a write-protected disk, the extended error is read first (DOS 3 and
// later), and DOS is called once more before the report.
TEST(FilesErrors, CriticalErrorTalksToDosInOrder) {
    // One version on each side of DOS 3, where the extended error becomes available.
    for (uint8_t major : {uint8_t(2), uint8_t(5)}) {
        SCOPED_TRACE(major);
        fresh_machine();
        sim::Machine& m = sim::machine();
        m.version = {major, 10};
        // The content does not matter, because the open already fails.
        m.add_file("IN.TXT", "");
        // Code 0 is the write-protected disk, the case in which the disks are reset.
        m.faults.push_back(critical(0, false));
        EXPECT_EQ(run([] { read_in(); }), 70);
        EXPECT_EQ(m.disk_resets, 1u);
        // Collects the first three calls logged after the open, enough for the longer of the two
        // expected lists. Further opens are passed over and not collected.
        std::vector<Call> after_open;
        bool seen = false;
        for (const sim::CallRecord& record : m.log) {
            if (record.call == Call::open)
                seen = true;
            else if (seen && after_open.size() < 3)
                after_open.push_back(record.call);
        }
        // DOS 2 must show the version call and then the disk reset; DOS 5 shows the extended error
        // call ahead of these two.
        std::vector<Call> expected = {Call::dos_version, Call::disk_reset};
        if (major >= 3) expected.insert(expected.begin(), Call::extended_error);
        // On DOS 2 this drops a third collected call, which is not part of the check. A list that
        // is too short is filled up with zero-valued calls instead, so a missing call shows as a
        // wrong entry and not as a wrong length.
        after_open.resize(expected.size());
        EXPECT_EQ(after_open, expected);
    }
}

// A critical error while close all writes: the channel is out of the table, so the end of the
// tool reports once and does not come back to it.
TEST(FilesErrors, CriticalErrorDuringCloseAllEndsOnce) {
    fresh_machine();
    sim::Machine& m = sim::machine();
    // critical() aims at the open, so the fault is moved to the write. The open and the create
    // then succeed, and the error first appears inside close all.
    sim::Fault f = critical(2, false);
    f.call = Call::write;
    // The fault stays in force after its first hit, so a second attempt to write would meet the
    // error again.
    f.persistent = true;
    m.faults.push_back(f);
    EXPECT_EQ(run(write_out_lines), 71);
    // The single write is the one that cuts the file. The data write never follows, and the end of
    // the tool does not try the channel again.
    EXPECT_EQ(m.count(Call::write), 1u);
    // Although the channel has left the table, its DOS handle must still be closed.
    EXPECT_EQ(m.handles_left_open, 0);
}

}  // namespace
