// The simulated machine itself: that it answers as DOS and the BIOS answer, so that the tool's
// tests on it mean something. The tool's own rules are tested elsewhere.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/hosted/vector_calls.h"
#include "platform/machine.h"
#include "tests/harness/sim_machine.h"

namespace {

using machine::DosResult;
using machine::FarPtr;
using sim::Call;
using sim::End;

// Each test calls the machine interface the tool uses and then checks either the returned value or
// the simulator's own record of memory, screen, files, log and vectors. All of it goes through one
// shared simulated machine, so SetUp resets it before every test and a test changes only the
// settings it is about. The reference m is bound when the fixture is built, before that reset, so
// reset() must keep the machine at the same address. Calls that end the program, or may never
// finish, go inside a run body, whose result tells how the run ended; other calls are made
// directly from the test.
class SimMachine : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
    sim::Machine& m = sim::machine();
};

// Runs DOS calls as the tool would, ending with 4Ch.
sim::RunResult run(const std::function<void()>& body) {
    // A body that returns normally still ends as End::terminated, with exit code 0. A test that
    // expects an earlier end must therefore look at the exit code or at a different End value as
    // well.
    return sim::run_body([&] {
        body();
        machine::dos_terminate(0);
    });
}

TEST_F(SimMachine, LoadsTheProgramAsDosDoes) {
    m.set_command_tail(" MYBAT[NAME]");
    // The count byte at 80h covers the leading blank but not the CR: one blank, five letters and
    // six for "[NAME]" make 12, so the CR sits at 81h + 12.
    EXPECT_EQ(m.byte_at(sim::kPspSegment, 0x80), 12);
    EXPECT_EQ(m.byte_at(sim::kPspSegment, 0x81 + 12), 0x0D);
    EXPECT_EQ(m.word_at(sim::kPspSegment, 2), sim::kMemoryTop);
    uint16_t env = m.word_at(sim::kPspSegment, 0x2C);
    EXPECT_EQ(env, sim::kEnvironmentSegment);
    // The first environment string is read straight out of simulated memory as a C string, so it
    // must be stored contiguously and end with a NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.byte_at(env, 0))), "COMSPEC=C:\\COMMAND.COM");
    EXPECT_EQ(m.byte_at(0xF000, 0xFFFE), 0xFC);
    EXPECT_EQ(machine::stack_top() % 2, 0);
    EXPECT_GE(machine::stack_top(), 0x2000);
}

TEST_F(SimMachine, NearPointersReachTheDataSegmentAndHostObjects) {
    uint16_t top = machine::stack_top();
    uint8_t* p = machine::near_pointer(top);
    // For an offset in the simulated segment the pointer leads to the very storage that byte_at
    // shows, not to a copy.
    EXPECT_EQ(p, &m.byte_at(sim::kDataSegment, top));
    EXPECT_EQ(machine::near_offset(p + 5), top + 5);

    // A host object handed over by offset reads back through the data segment.
    static const char text[] = "\\COMMAND.COM";
    // The offset given to a host object must stay below the stack top, or it would be taken for an
    // offset in the simulated segment itself. Pointer arithmetic must also agree on both sides:
    // offset + 3 leads to text + 3 and back again.
    uint16_t offset = machine::near_offset(text);
    EXPECT_LT(offset, top);
    EXPECT_EQ(machine::near_pointer(offset), reinterpret_cast<const uint8_t*>(text));
    EXPECT_EQ(machine::near_pointer(static_cast<uint16_t>(offset + 3)), reinterpret_cast<const uint8_t*>(text + 3));
    EXPECT_EQ(machine::near_offset(text + 3), offset + 3);
    EXPECT_EQ(machine::peek8({static_cast<uint16_t>(offset + 1), sim::kDataSegment}), 'C');
}

// The return address belongs to this function's own call, so it identifies the place in the
// caller. Were the function inlined, the builtin would give the caller's return address instead
// and different call sites could look alike.
__attribute__((noinline)) FarPtr step_of_caller() { return machine::step_address(__builtin_return_address(0)); }

// One call site, reached twice (a loop could be unrolled into two sites).
__attribute__((noinline)) FarPtr one_site() {
    FarPtr p = step_of_caller();
    asm volatile("" ::: "memory");  // no tail call: the return address stays inside this function
    return p;
}

TEST_F(SimMachine, StepAddressesAreStableAndDistinctPerCallSite) {
    // Both elements come through the single call inside one_site, so they share a return address.
    // The direct call below returns into the test itself and must give another one.
    FarPtr same[2] = {one_site(), one_site()};
    FarPtr other = step_of_caller();
    EXPECT_EQ(same[0].segment, sim::kCodeSegment);
    EXPECT_TRUE(same[0] == same[1]);
    EXPECT_FALSE(same[0] == other);
}

TEST_F(SimMachine, ResizesTheBlockAsDos) {
    // Shrink, then ask for everything: DOS refuses with 8 and names the largest size.
    EXPECT_FALSE(machine::dos_resize_block(sim::kPspSegment, 0x1100).failed);
    // FFFFh paragraphs can never fit. The largest size is counted from the PSP segment up to the
    // top of memory, and asking for exactly that size then succeeds, so the refused call has not
    // spoiled the block.
    machine::ResizeResult all = machine::dos_resize_block(sim::kPspSegment, 0xFFFF);
    EXPECT_TRUE(all.failed);
    EXPECT_EQ(all.error, 8);
    EXPECT_EQ(all.largest, sim::kMemoryTop - sim::kPspSegment);
    EXPECT_FALSE(machine::dos_resize_block(sim::kPspSegment, all.largest).failed);
    // No block starts at 1234h, which gives error 9. A damaged arena gives 7 even for the tool's
    // own block.
    EXPECT_EQ(machine::dos_resize_block(0x1234, 10).error, 9);
    m.arena_damaged = true;
    EXPECT_EQ(machine::dos_resize_block(sim::kPspSegment, 10).error, 7);
}

TEST_F(SimMachine, TerminateEndsTheRunAndDosTakesBackItsVectors) {
    // Taken before the run, because the body replaces vector 24h and termination has to bring this
    // value back.
    FarPtr dos_critical = m.vector(0x24);
    sim::RunResult r = sim::run_body([] {
        machine::interrupts_disable();
        machine::dos_set_vector(0x24, {0x10, 0x2000});
        machine::interrupts_enable();
        machine::dos_set_vector(0x00, {0x20, 0x2000});
        machine::dos_terminate(7);
    });
    EXPECT_EQ(r.end, End::terminated);
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_TRUE(m.vector(0x24) == dos_critical);
    // Only the two calls made by the body are recorded; DOS putting vector 24h back does not add
    // an entry. Each entry keeps the interrupt flag as it was at the call, so the first, made
    // between disable and enable, shows false.
    ASSERT_EQ(m.vector_changes.size(), 2u);
    EXPECT_FALSE(m.vector_changes[0].interrupts_enabled);
    EXPECT_TRUE(m.vector_changes[1].interrupts_enabled);

    EXPECT_EQ(sim::run_body([] { machine::dos1_terminate(); }).end, End::dos1_terminated);
}

TEST_F(SimMachine, DeviceInformationOfTheStandardHandles) {
    // Bit 7 tells a device from a file. With output sent to a file it is clear and the low bits
    // hold the drive, 2 for C:. Handle 9 is not open, so its value is error 6 rather than an
    // information word.
    EXPECT_EQ(machine::dos_device_info(0).value, 0x80D3);
    EXPECT_EQ(machine::dos_device_info(1).value, 0x80D3);
    m.stdout_to_file();
    EXPECT_EQ(machine::dos_device_info(1).value, 0x0002);
    m.stdout_to_nul();
    EXPECT_EQ(machine::dos_device_info(1).value, 0x8084);
    EXPECT_EQ(machine::dos_device_info(9).value, 6);
}

TEST_F(SimMachine, RedirectedOutputKeepsWritesAndDirectOutputInOrder) {
    m.stdout_to_file();
    machine::dos_write(1, "AB", 2);
    machine::dos_direct_output('C');
    machine::dos_write(1, "\r\n", 2);
    // Handle writes and direct output are separate DOS calls, yet both must land in the same
    // redirected stream in call order, and nothing may reach the screen.
    EXPECT_EQ(m.stdout_bytes, "ABC\r\n");
    EXPECT_EQ(m.row_text(0), "");
}

TEST_F(SimMachine, ConsoleOutputIsTeletypeWithScrolling) {
    m.fill_screen(0x1E);
    m.put_text(0, 0, "top", 0x1E);
    // Two cells are left on the last row, so the third character has to wrap.
    m.set_cursor(0, 24, 78);
    for (char c : std::string("xyz\r\nw")) machine::dos_direct_output(static_cast<uint8_t>(c));
    // "xy" fills row 24; "z" wraps, scrolling the whole screen once; CR LF scrolls again.
    EXPECT_EQ(m.row_text(0), "");
    // Two scrolls lift "xy" from row 24 to row 22 and "z" to row 23, and push "top" off the
    // screen. The leading blanks of a row count in row_text; the trailing ones do not.
    EXPECT_EQ(m.row_text(22), std::string(78, ' ') + "xy");
    EXPECT_EQ(m.row_text(23), "z");
    EXPECT_EQ(m.row_text(24), "w");
    // A cell holds the attribute in its high byte and the character in its low byte. The rows
    // scrolled in keep attribute 1Eh, so "w" is written in the colours of the rest of the screen.
    EXPECT_EQ(m.cell(24, 0), 0x1E00 | 'w');
    EXPECT_EQ(m.cursor_row(0), 24);
    EXPECT_EQ(m.cursor_column(0), 1);
}

TEST_F(SimMachine, KeyWaitTakesOneKeyAndRefusesAnEmptyKeyboard) {
    // Type-ahead is what was already waiting and is dropped by the flush. The keys in m.keys come
    // after it, so 'a' is the answer and 'b' remains.
    m.type_ahead = {'t'};
    m.keys = {'a', 'b'};
    sim::RunResult r = run([] { EXPECT_EQ(machine::dos_flush_and_read_key(), 'a'); });
    EXPECT_EQ(r.end, End::terminated);
    EXPECT_TRUE(m.type_ahead.empty());
    EXPECT_EQ(m.keys.size(), 1u);

    // With no key to come, a real machine would wait for ever. The simulator ends the run as a
    // failure whose text mentions the key.
    m.keys.clear();
    r = run([] { machine::dos_flush_and_read_key(); });
    EXPECT_EQ(r.end, End::failure);
    EXPECT_NE(r.failure.find("key"), std::string::npos);
}

TEST_F(SimMachine, TheBoundOnCallsEndsAHang) {
    m.call_bound = 1000;
    sim::RunResult r = run([] {
        // Bit 10h does not come up within the bound, so the loop cannot leave by itself. Each port
        // read counts as a call, and reaching the bound ends the run from inside port_in.
        while ((machine::port_in(0x3DA) & 0x10) == 0) {}
    });
    EXPECT_EQ(r.end, End::hang);
}

TEST_F(SimMachine, RetraceBitsToggle) {
    uint8_t first = machine::port_in(0x3DA), second = machine::port_in(0x3DA);
    // Bits 0 and 3 both change between two successive reads, whatever state they start in, so a
    // loop that waits for either level of either bit gets on.
    EXPECT_EQ((first ^ second) & 0x09, 0x09);
    machine::port_out(0x21, 0xBC);
    EXPECT_EQ(machine::port_in(0x21), 0xBC);
}

TEST_F(SimMachine, VideoBiosKeepsItsStateInTheDataArea) {
    m.fill_screen(0x4F, 'x');
    machine::bios_set_cursor_position(0, 5, 7);
    // The word at 40h:50h is the cursor of page 0, row in the high byte and column in the low
    // byte.
    EXPECT_EQ(m.word_at(0x40, 0x50), 0x0507);
    machine::bios_set_cursor_shape(0x2707);
    EXPECT_EQ(machine::bios_cursor(0).shape, 0x2707);
    machine::bios_write_character(0, 'Q', 0x07, 3);
    // The character is written three times, in columns 7 to 9, and the fill character still stands
    // in column 10. The cursor does not move with this call, as the next check shows.
    EXPECT_EQ(m.row_text(5).substr(7, 4), "QQQx");
    EXPECT_EQ(machine::bios_cursor(0).column, 7);

    // The window ends at row 23. The row of Qs moves up from 5 to 4, row 23 is blanked with
    // attribute 07h, and row 24 lies outside and keeps its fill.
    machine::bios_scroll_up(1, 0x07, 0, 0, 23, 79);
    EXPECT_EQ(m.row_text(4).substr(7, 3), "QQQ");
    EXPECT_EQ(m.cell(23, 0), 0x0720);
    EXPECT_EQ(m.cell(24, 0), 0x4F00 | 'x');

    EXPECT_EQ(machine::bios_font_rows_less_one(), 24);
    m.set_screen(3, 80, 50, sim::Adapter::vga);
    EXPECT_EQ(machine::bios_font_rows_less_one(), 49);
    // Setting the mode undoes the 50-row screen and clears it: 25 rows again, with blanks in
    // attribute 07h.
    machine::bios_set_mode(3);
    EXPECT_EQ(m.rows(), 25);
    EXPECT_EQ(m.cell(0, 0), 0x0720);
    m.set_screen(7, 80, 25, sim::Adapter::mda);
    // The answer is 0 here, not 24, although this screen has 25 rows too; a caller cannot take the
    // value plus one as the row count on this adapter.
    EXPECT_EQ(machine::bios_font_rows_less_one(), 0);
    EXPECT_EQ(m.display_segment(), 0xB000);
    machine::VideoState v = machine::bios_video_state();
    EXPECT_EQ(v.mode, 7);
    EXPECT_EQ(v.columns, 80);
}

TEST_F(SimMachine, RepeatedRunsGiveTheSameResult) {
    // The lambda resets the machine itself, since SetUp covers only the first run. Anything the
    // tool kept in its own static data from one run to the next would show as a difference in exit
    // code or output.
    auto once = [] {
        sim::reset();
        sim::machine().stdout_to_file();
        sim::RunResult r = sim::run_tool();
        return std::make_pair(r.exit_code, sim::machine().stdout_bytes);
    };
    auto first = once();
    EXPECT_EQ(once(), first);
    EXPECT_EQ(once(), first);
}

// --- files -------------------------------------------------------------------------------------

TEST_F(SimMachine, OpenAnswersAsDos) {
    m.add_file("C:\\DIR\\A.TXT", "abc");
    m.add_file("C:\\RO.TXT", "r", true);
    // The value of a DosResult is a handle on success and an error code on failure, so the error
    // is compared only for rows that must fail. The table separates a missing file (2), a missing
    // folder (3), a folder or read-only file refused (5), an invalid access code (12) and a
    // missing drive (15). Names match without regard to case, and ".." is resolved.
    struct Row {
        const char* name;
        uint8_t access;
        bool failed;
        uint16_t error;
        // clang-format off
    } rows[] = {
        {"C:\\DIR\\A.TXT", 0, false, 0}, {"c:\\dir\\a.txt", 2, false, 0},
        {"C:\\DIR\\B.TXT", 0, true, 2},  {"C:\\NODIR\\A.TXT", 0, true, 3},
        {"C:\\DIR", 0, true, 5},         {"C:\\RO.TXT", 1, true, 5},
        {"C:\\RO.TXT", 0, false, 0},     {"Q:\\A.TXT", 0, true, 15},
        {"C:\\DIR\\..\\DIR\\A.TXT", 0, false, 0},
        {"C:\\DIR\\A.TXT", 3, true, 12},
    };
    // clang-format on
    for (const Row& row : rows) {
        DosResult r = machine::dos_open(row.name, row.access);
        EXPECT_EQ(r.failed, row.failed) << row.name;
        if (row.failed) EXPECT_EQ(r.value, row.error) << row.name;
        if (!r.failed) machine::dos_close(r.value);
    }
    // With this setting a missing drive is reported as a missing path, 3 in place of 15.
    m.dosbox.missing_drive_is_path_not_found = true;
    EXPECT_EQ(machine::dos_open("Q:\\A.TXT", 0).value, 3);
}

TEST_F(SimMachine, DevicesAreFoundByNameInAnyFolder) {
    m.add_folder("C:\\DIR");
    struct Row {
        const char* name;
        uint16_t info;
    } rows[] = {{"CON", 0x80D3},  {"C:\\DIR\\NUL", 0x8084}, {"nul.txt", 0x8084}, {"AUX", 0x80A0},
                {"COM1", 0x80A0}, {"PRN", 0x80A0},          {"LPT1", 0x80A0}};
    for (const Row& row : rows) {
        DosResult h = machine::dos_open(row.name, 1);
        ASSERT_FALSE(h.failed) << row.name;
        EXPECT_EQ(machine::dos_device_info(h.value).value, row.info) << row.name;
        machine::dos_close(h.value);
    }
    // A device name is found in any folder, but the folder itself must exist.
    EXPECT_EQ(machine::dos_open("C:\\NODIR\\NUL", 0).value, 3);

    DosResult printer = machine::dos_open("LPT1", 1);
    EXPECT_FALSE(machine::dos_set_device_info(printer.value, 0x00A0).failed);
    EXPECT_EQ(machine::dos_device_info(printer.value).value, 0x80A0);
    // Only the low byte may be set: a value with anything in the high byte is refused with error
    // 1. That is why 00A0h is accepted above although the word reads back as 80A0h.
    EXPECT_EQ(machine::dos_set_device_info(printer.value, 0x01A0).value, 1);
    machine::dos_write(printer.value, "P", 1);
    EXPECT_EQ(m.printer_output, "P");
}

TEST_F(SimMachine, FilesAreReadWrittenCutAndSought) {
    m.add_file("OLD.TXT", "0123456789");
    DosResult h = machine::dos_open("C:\\OLD.TXT", 1);
    ASSERT_FALSE(h.failed);
    EXPECT_EQ(machine::dos_device_info(h.value).value, 0x0042);  // C:, not yet written
    EXPECT_EQ(machine::dos_write(h.value, "ab", 2).value, 2);
    // The first write clears bit 6 of the word, the "not yet written" mark, and leaves only the
    // drive number.
    EXPECT_EQ(machine::dos_device_info(h.value).value, 0x0002);
    char buffer[4];
    EXPECT_EQ(machine::dos_read(h.value, buffer, 4).value, 5);  // write-only handle
    EXPECT_EQ(machine::dos_write(h.value, "", 0).value, 0);     // cuts at the position
    // The two bytes replaced "01" and left the position at 2; the write of no bytes then cut off
    // "23456789".
    EXPECT_EQ(m.node("OLD.TXT")->bytes, "ab");
    // The second argument is the origin and the third the offset. Origin 2 with offset 0 goes to
    // the end, so the answer is the length after the cut. Further down, origin 0 with offset 1
    // leaves "yz" to be read.
    EXPECT_EQ(machine::dos_seek(h.value, 2, 0).value, 2);
    machine::dos_close(h.value);
    EXPECT_TRUE(machine::dos_close(h.value).failed);

    DosResult c = machine::dos_create("C:\\NEW.TXT", 0);
    ASSERT_FALSE(c.failed);
    machine::dos_write(c.value, "xyz", 3);
    machine::dos_seek(c.value, 0, 1);
    // Asking for four bytes with two left gives a count of 2 and no error.
    EXPECT_EQ(machine::dos_read(c.value, buffer, 4).value, 2);
    EXPECT_EQ(std::string(buffer, 2), "yz");
    machine::dos_close(c.value);
    // The record of an opened file stays in opens after the handle is closed, so its counts can
    // still be read here.
    const sim::OpenFile& last = m.opens.back();
    EXPECT_EQ(last.writes, 1u);
    EXPECT_EQ(last.bytes_read, 2u);
    // The create that makes a file read-only succeeds; it is the next create over that file that
    // is refused.
    EXPECT_EQ(machine::dos_create("C:\\RO.TXT", 1).failed, false);
    EXPECT_EQ(machine::dos_create("C:\\RO.TXT", 0).value, 5);
}

TEST_F(SimMachine, AFullDiskWritesWhatFits) {
    m.drives[2].free_bytes = 5;
    DosResult h = machine::dos_create("C:\\F.TXT", 0);
    // A full disk is not reported as a failure. The only sign is a count smaller than asked: 5 of
    // 8, then 0 of 1.
    EXPECT_EQ(machine::dos_write(h.value, "abcdefgh", 8).value, 5);
    EXPECT_EQ(m.node("F.TXT")->bytes, "abcde");
    EXPECT_EQ(machine::dos_write(h.value, "x", 1).value, 0);
}

TEST_F(SimMachine, HandlesRunOut) {
    m.add_file("A.TXT", "");
    int opened = 0;
    // The last result is kept outside the loop, because the failed open that ends it carries the
    // error code checked below.
    DosResult r{false, 0};
    while (!(r = machine::dos_open("A.TXT", 0)).failed) ++opened;
    EXPECT_EQ(r.value, 4);
    EXPECT_EQ(opened, 15);  // 20 handles, 0 to 4 taken by the standard devices
}

TEST_F(SimMachine, CurrentDirectoryPerDrive) {
    m.add_folder("C:\\DIR\\SUB");
    // Drives are numbered in two ways here: the drives table and dos_current_drive count from A: =
    // 0, so C: is 2, while dos_current_directory takes 0 for the current drive and 3 for C:. The
    // directory is held and returned without drive letter or leading backslash.
    m.drives[2].current_dir = "DIR\\SUB";
    m.add_file("DIR\\SUB\\X.TXT", "x");
    char buffer[64];
    EXPECT_FALSE(machine::dos_current_directory(0, buffer).failed);
    EXPECT_STREQ(buffer, "DIR\\SUB");
    EXPECT_FALSE(machine::dos_current_directory(3, buffer).failed);
    EXPECT_EQ(machine::dos_current_directory(4, buffer).value, 15);
    EXPECT_EQ(machine::dos_current_drive(), 2);
    DosResult h = machine::dos_open("X.TXT", 0);
    EXPECT_FALSE(h.failed);
    EXPECT_FALSE(machine::dos_open("..\\SUB\\X.TXT", 0).failed);
}

TEST_F(SimMachine, SharingAndLockViolationsGiveExtendedErrors) {
    m.add_file("S.TXT", "s");
    m.add_file("L.TXT", "l");
    m.node("S.TXT")->sharing_violation = true;
    m.node("L.TXT")->lock_violation = true;
    // Both violations come back as plain error 5, one at the open and the other only at the read.
    // The extended error is what tells them apart.
    EXPECT_EQ(machine::dos_open("S.TXT", 0).value, 5);
    EXPECT_EQ(machine::dos_extended_error(), 0x20);
    DosResult h = machine::dos_open("L.TXT", 0);
    char b;
    EXPECT_EQ(machine::dos_read(h.value, &b, 1).value, 5);
    EXPECT_EQ(machine::dos_extended_error(), 0x21);
    m.version = {2, 11};
    EXPECT_EQ(machine::dos_extended_error(), 0);  // no such function before 3.0
}

// --- faults ------------------------------------------------------------------------------------

TEST_F(SimMachine, FaultsCountDownTransientOrPersistent) {
    m.add_file("A.TXT", "");
    sim::Fault transient;
    transient.call = Call::open;
    // The second matching call fails, once; the third goes through again. The list holds a copy of
    // the fault, so the count of firings must be read from m.faults, not from the local variable.
    transient.at = 2;
    transient.dos_error = 4;
    m.faults = {transient};
    EXPECT_FALSE(machine::dos_open("A.TXT", 0).failed);
    EXPECT_EQ(machine::dos_open("A.TXT", 0).value, 4);
    EXPECT_FALSE(machine::dos_open("A.TXT", 0).failed);
    EXPECT_EQ(m.faults[0].fired, 1u);

    sim::Fault persistent;  // over every call that can fail
    persistent.at = 2;
    persistent.persistent = true;
    persistent.dos_error = 5;
    persistent.extended_error = 0x52;
    m.faults = {persistent};
    EXPECT_FALSE(machine::dos_open("A.TXT", 0).failed);
    machine::dos_version();  // cannot fail: not counted
    EXPECT_EQ(machine::dos_create("B.TXT", 0).value, 5);
    EXPECT_EQ(machine::dos_extended_error(), 0x52);
    // Handle 5 is still open from the start of the test, so only the fault makes this close fail.
    // The open was the first counted call, the create the second and this the third; with at = 2
    // that makes two firings.
    EXPECT_TRUE(machine::dos_close(5).failed);
    EXPECT_EQ(m.faults[0].fired, 2u);
    EXPECT_EQ(m.node("B.TXT"), nullptr);  // the failed create left nothing
}

TEST_F(SimMachine, AShortWriteReallyWritesPart) {
    sim::Fault fault;
    fault.kind = sim::FaultKind::short_write;
    fault.short_count = 3;
    m.faults = {fault};
    DosResult h = machine::dos_create("C:\\W.TXT", 0);
    // The count returned and the bytes in the file must agree, so that a caller which goes on
    // after the short count finds the right contents.
    EXPECT_EQ(machine::dos_write(h.value, "abcdef", 6).value, 3);
    EXPECT_EQ(m.node("W.TXT")->bytes, "abc");
}

TEST_F(SimMachine, ACriticalErrorAbandonsTheCall) {
    m.add_file("A.TXT", "abc");
    sim::Fault fault;
    fault.call = Call::read;
    fault.kind = sim::FaultKind::critical_error;
    fault.critical_code = 2;
    m.faults = {fault};
    uint8_t seen_code = 0xFF;
    // The hook stands in for the tool's critical-error handler and leaves by terminating, so
    // control never gets back to the read. It captures a local variable by reference and must not
    // be called once this test has returned.
    m.critical_error_hook = [&](uint8_t code, bool character_device) {
        seen_code = code;
        EXPECT_FALSE(character_device);
        machine::dos_terminate(1);
    };
    sim::RunResult r = run([] {
        DosResult h = machine::dos_open("A.TXT", 0);
        char buffer[3];
        machine::dos_read(h.value, buffer, 3);
        ADD_FAILURE() << "the read returned";
    });
    EXPECT_EQ(r.end, End::terminated);
    // Exit code 1 comes from the hook; a run that had reached the end of the body would give 0.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(seen_code, 2);
    // DOS numbers the extended errors for critical errors from 13h, so code 2 becomes 15h. The
    // read moved nothing, and the file was still open when the program ended.
    EXPECT_EQ(m.last_error, 0x15);
    EXPECT_EQ(m.opens.back().position, 0u);
    EXPECT_EQ(m.handles_left_open, 1);
}

TEST_F(SimMachine, TheLogNamesEveryCall) {
    machine::dos_open("C:\\NONE.TXT", 0);
    machine::dos_write(1, "hi", 2);
    ASSERT_EQ(m.log.size(), 2u);
    // A failed call is logged too. The text is the name for an open and the bytes themselves for a
    // write, whose first argument is the handle.
    EXPECT_EQ(m.log[0].text, "C:\\NONE.TXT");
    EXPECT_STREQ(sim::call_name(m.log[1].call), "write");
    EXPECT_EQ(m.log[1].args[0], 1u);
    EXPECT_EQ(m.log[1].text, "hi");
}

}  // namespace

// --- launch ------------------------------------------------------------------------------------

namespace {

// The expected FCB is written as 12 characters: the drive as a digit, 0 for the current drive,
// then eight of name and three of extension padded with blanks. The count consumed includes
// separators skipped in front, so "  ;a:x.y" uses all 8 characters.
struct ParseRow {
    const char* text;
    uint8_t option;
    const char* fcb;  // drive digit, then the 11 name bytes
    uint8_t status;
    size_t consumed;
};

TEST_F(SimMachine, FilenameParseAsDos) {
    // Drive A: must exist, or the row with "a:" would get status FFh as the "q:" row does.
    m.add_drive(0);
    // clang-format off
    const ParseRow rows[] = {
        {"foo.txt rest", 0x01, "0FOO     TXT", 0, 7},
        {"  ;a:x.y", 0x01, "1X       Y  ", 0, 8},
        {";x", 0x00, "0           ", 0, 0},  // without bit 0 the ";" is a terminator
        {"ABCDEFGHIJ.KLMN", 0x01, "0ABCDEFGHKLM", 0, 15},  // long parts are cut, not dropped
        {"*.B?", 0x01, "0????????B? ", 1, 4},
        {"q:X", 0x01, "0X          ", 0xFF, 3},  // no such drive
        {" /C X", 0x01, "0           ", 0, 1},  // "/" ends the name at once
    };
    // clang-format on
    for (const ParseRow& row : rows) {
        uint8_t fcb[16];
        // The FCB starts out as non-zero filler, so a byte the parse failed to write shows up, in
        // particular the four after the name, which must become zero.
        memset(fcb, 0xEE, sizeof fcb);
        const uint8_t* text = reinterpret_cast<const uint8_t*>(row.text);
        machine::ParseResult r = machine::dos_parse_filename(text, fcb, row.option);
        std::string got(1, static_cast<char>('0' + fcb[0]));
        got.append(reinterpret_cast<const char*>(fcb + 1), 11);
        EXPECT_EQ(got, row.fcb) << row.text;
        EXPECT_EQ(r.status, row.status) << row.text;
        EXPECT_EQ(size_t(r.next - text), row.consumed) << row.text;
        EXPECT_EQ(fcb[12] | fcb[13] | fcb[14] | fcb[15], 0) << row.text;
    }
    // Option bits 1 to 3 leave the drive, name and extension alone when the text has none.
    uint8_t fcb[16] = {3, 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'E', 'X', 'T'};
    machine::dos_parse_filename(reinterpret_cast<const uint8_t*>(" "), fcb, 0x0E);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb + 1), 11), "NAME    EXT");
    EXPECT_EQ(fcb[0], 3);
}

// A tail, FCBs and a parameter block in host memory, as the tool hands them over.
struct Exec {
    // One count byte, up to 127 characters and the CR make 129, so the text passed in may not be
    // longer than 127 characters.
    uint8_t tail[129];
    uint8_t fcb1[16] = {0, 'F', 'C', 'B', '1'};
    uint8_t fcb2[16] = {0, 'F', 'C', 'B', '2'};
    machine::ExecBlock block;
    // The block holds far pointers to this object's own arrays, so an Exec must stay where it was
    // built: in a copy they would still lead to the original. The leading 0 in the block lets the
    // child inherit the caller's environment.
    explicit Exec(const std::string& text) {
        tail[0] = static_cast<uint8_t>(text.size());
        memcpy(tail + 1, text.data(), text.size());
        tail[text.size() + 1] = 0x0D;
        auto far = [](const void* p) { return FarPtr{machine::near_offset(p), sim::kDataSegment}; };
        block = {0, far(tail), far(fcb1), far(fcb2)};
    }
    DosResult run(const char* program) {
        return machine::dos_exec({machine::near_offset(program), sim::kDataSegment}, &block);
    }
};

TEST_F(SimMachine, ExecRunsARegisteredChild) {
    m.set_environment({"COMSPEC=C:\\KID.COM", "X=1"});
    m.set_cursor(0, 3, 4);
    sim::ChildContext seen;
    // The child changes both vector 24h and the cursor, so the checks after it can show that DOS
    // restores the first while the second stays as the child left it.
    m.programs["C:\\KID.COM"] = [&](sim::ChildContext& child) {
        seen = child;
        sim::machine().set_vector(0x24, {1, 2});  // DOS takes its own back from the PSP
        sim::machine().set_cursor(0, 24, 0);
        return uint8_t{42};
    };
    FarPtr critical = m.vector(0x24);
    // Memory given back first, as the tool does.
    ASSERT_FALSE(machine::dos_resize_block(sim::kPspSegment, 0x2000).failed);
    Exec exec("/C ECHO");
    static const char program[] = "\\KID.COM";
    DosResult r = exec.run(program);
    ASSERT_FALSE(r.failed) << r.value;
    EXPECT_EQ(machine::dos_child_result(), 42);
    EXPECT_EQ(seen.program, "C:\\KID.COM");
    EXPECT_EQ(seen.tail, "/C ECHO");
    // The child sees the tail as DOS lays it out in the PSP: the count 7, the seven characters and
    // the CR, nine bytes in all.
    EXPECT_EQ(seen.psp_tail.substr(0, 9), std::string("\x07/C ECHO\r"));
    EXPECT_EQ(seen.fcb1[1], 'F');
    EXPECT_EQ(seen.fcb2[4], '2');
    EXPECT_EQ(seen.environment, (std::vector<std::string>{"COMSPEC=C:\\KID.COM", "X=1"}));
    EXPECT_EQ(seen.cursor_row, 3);
    EXPECT_GT(seen.largest_free, 0x5000);
    EXPECT_TRUE(m.vector(0x24) == critical);
    EXPECT_EQ(m.cursor_row(0), 24);
    ASSERT_EQ(m.children.size(), 1u);
    // The child's memory is free again: the tool can grow back to the top.
    EXPECT_FALSE(machine::dos_resize_block(sim::kPspSegment, sim::kMemoryTop - sim::kPspSegment).failed);
}

TEST_F(SimMachine, ExecFailsAsDos) {
    m.add_file("C:\\PLAIN.TXT", "text");
    Exec exec("");
    static const char missing[] = "C:\\NONE.COM", plain[] = "C:\\PLAIN.TXT", no_path[] = "C:\\NODIR\\X.COM",
                      shell[] = "C:\\COMMAND.COM";
    // These three errors come back while the tool still holds all memory, so the file is looked at
    // before room is sought for the child.
    EXPECT_EQ(exec.run(missing).value, 2);
    EXPECT_EQ(exec.run(plain).value, 11);
    EXPECT_EQ(exec.run(no_path).value, 3);
    // The tool still holds all memory: no room for the child.
    EXPECT_EQ(exec.run(shell).value, 8);
    EXPECT_TRUE(m.children.empty());
    machine::dos_resize_block(sim::kPspSegment, 0x1000);
    // Even after the tool has shrunk, a child that needs F000h paragraphs does not fit; with 400h
    // the same program starts.
    m.child_paragraphs = 0xF000;
    EXPECT_EQ(exec.run(shell).value, 8);
    m.child_paragraphs = 0x400;
    EXPECT_FALSE(exec.run(shell).failed);
    EXPECT_EQ(machine::dos_child_result(), 0);
}

TEST_F(SimMachine, ChildComLogsItsTailScriptAndMemory) {
    machine::dos_resize_block(sim::kPspSegment, 0x1000);
    m.add_file("C:\\VORDAX.OUT", "echo\r\n");
    static const char child[] = "C:\\CHILD.COM";
    Exec first("/C RUN /E300 x");
    ASSERT_FALSE(first.run(child).failed);
    // An exit code is one byte, so 300 arrives as 44.
    EXPECT_EQ(machine::dos_child_result(), 300 % 256);
    // Without the script file the second run logs FFFFh where the script's length would stand.
    m.drives[2].nodes.erase("VORDAX.OUT");
    Exec second("");
    ASSERT_FALSE(second.run(child).failed);

    uint16_t largest = m.children[0].context.largest_free;
    auto word = [](uint16_t w) { return std::string{char(w & 0xFF), char(w >> 8)}; };
    // Each run adds one record: the tail's length and bytes, the script's length and bytes, the
    // largest free block, then the exit code. The tail's 16 is the count byte, 14 characters and
    // the CR. The second run appends to the same log and must find the same largest block, which
    // shows that the first child's memory was given back.
    std::string expected =
        word(16) + "\x0E/C RUN /E300 x\r" + word(6) + "echo\r\n" + word(largest) + std::string(1, char(44));
    expected += word(2) + std::string("\0\r", 2) + word(0xFFFF) + word(largest) + std::string(1, '\0');
    EXPECT_EQ(m.node("C:\\CHILD.LOG")->bytes, expected);
}

}  // namespace
