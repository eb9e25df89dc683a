// When bytes reach the disk, how many DOS transfers a file and a device take, and what a file
// holds after an open for writing, a close and a failed write.
#include <string>
#include <vector>

#include "services/errors/raise_error.h"
#include "tests/harness/sim_channels.h"

namespace {

using namespace files_test;

size_t disk_size(const std::string& path) {
    sim::FileNode* node = sim::machine().node(path);
    return node ? node->bytes.size() : 0;
}

TEST(FilesBuffering, DiskGetsFullBuffersWhileWritingAndTheRestAtCloseAll) {
    fresh_machine();
    const std::string line98(98, 'L');  // 100 bytes with its line end
    std::vector<size_t> sizes;
    size_t size_before_513th = 0, size_after_513th = 0;
    EXPECT_EQ(run([&] {
                  open_write("OUT.TXT", 202);
                  write_line(202, std::string(510, 'F'));  // exactly 512 bytes: the buffer is full
                  size_before_513th = disk_size("OUT.TXT");
                  write_line(202, "");  // its CR is the 513th byte
                  size_after_513th = disk_size("OUT.TXT");
                  channels_close_all();

                  open_write("OUT.TXT", 202);
                  for (int k = 0; k < 10; ++k) {
                      write_line(202, line98);
                      sizes.push_back(disk_size("OUT.TXT"));
                  }
                  channels_close_all();
              }),
              0);
    EXPECT_EQ(size_before_513th, 0u);
    EXPECT_EQ(size_after_513th, 512u);
    // The old 514 bytes stay until the first flush, during the sixth line.
    EXPECT_EQ(sizes, (std::vector<size_t>{514, 514, 514, 514, 514, 512, 512, 512, 512, 512}));
    std::string expected;
    for (int k = 0; k < 10; ++k) expected += line98 + "\r\n";
    EXPECT_EQ(file_bytes("OUT.TXT"), expected);
}

TEST(FilesBuffering, FileIsReadInTransfersOf512Bytes) {
    struct Size {
        size_t bytes;
        uint32_t reads;  // ceil(bytes / 512), and the one that finds the end
    };
    for (Size s : {Size{0, 1}, Size{1, 2}, Size{511, 2}, Size{512, 2}, Size{513, 3}, Size{1500, 4}}) {
        SCOPED_TRACE(s.bytes);
        fresh_machine();
        std::string bytes;
        for (size_t k = 0; k < s.bytes; ++k) bytes += k % 20 == 19 ? '\n' : k % 20 == 18 ? '\r' : 'b';
        sim::machine().add_file("IN.TXT", bytes);
        EXPECT_EQ(run([] {
                      open_read("IN.TXT", 201);
                      read_all(201);
                      next_line(201);  // at the end, DOS is not asked again
                      channels_close_all();
                  }),
                  0);
        const sim::OpenFile* file = last_open_of("IN.TXT");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->reads, s.reads);
    }
}

TEST(FilesBuffering, NothingIsReadPastCtrlZ) {
    fresh_machine();
    sim::machine().add_file("IN.TXT", "A\r\n\x1a" + std::string(1500, 'b'));
    std::vector<std::string> lines;
    EXPECT_EQ(run([&] {
                  open_read("IN.TXT", 201);
                  lines = read_all(201);
                  next_line(201);
              }),
              0);
    EXPECT_EQ(lines, std::vector<std::string>{"A"});
    EXPECT_EQ(last_open_of("IN.TXT")->reads, 1u);
}

// A serial port: one DOS transfer per byte both ways, Ctrl-Z ordinary when read and dropped
// when written, the device in raw mode.
TEST(FilesBuffering, CharacterDeviceTakesOneTransferPerByte) {
    fresh_machine();
    sim::Machine& m = sim::machine();
    m.aux_input = "A\x1a"
                  "B\r\nC";
    std::string line;
    EXPECT_EQ(run([&] {
                  open_read("COM1:", 1);
                  line = next_line(1).value_or("(the end)");
                  channels_close_all();
                  open_write("com1:9600", 2);
                  write_line(2, "X\x1aY");
                  channels_close_all();
              }),
              0);
    EXPECT_EQ(line, "A\x1a"
                    "B");
    EXPECT_EQ(m.aux_output, "XY\r\n");
    size_t reads = 0, writes = 0;
    for (const sim::OpenFile& open : m.opens)
        if (open.kind == sim::OpenKind::aux) reads += open.reads, writes += open.writes;
    EXPECT_EQ(reads, 5u);   // A, Ctrl-Z, B, CR, LF
    EXPECT_EQ(writes, 4u);  // X, Y, CR, LF
    for (const sim::CallRecord& record : m.log)
        if (record.call == sim::Call::set_device_info) EXPECT_EQ(record.args[1] & 0xFF20, 0x0020u);
    EXPECT_EQ(m.count(sim::Call::set_device_info), 2u);
}

TEST(FilesBuffering, ExistingLongerFileIsCutToTheNewLines) {
    fresh_machine();
    sim::machine().add_file("C:\\VORDAX.OUT", std::string(3000, 'o'));
    std::string before_close;
    EXPECT_EQ(run([&] {
                  open_write("c:\\vordax.out", 202);
                  write_line(202, "NEW");
                  before_close = file_bytes("C:\\VORDAX.OUT");
                  channels_close_all();
              }),
              0);
    EXPECT_EQ(before_close, std::string(3000, 'o'));  // kept until the first flush
    EXPECT_EQ(file_bytes("C:\\VORDAX.OUT"), "NEW\r\n");
}

TEST(FilesBuffering, OpenAndCloseWithNothingWrittenLeavesZeroBytes) {
    fresh_machine();
    sim::machine().add_file("OLD.TXT", "old content\r\n");
    EXPECT_EQ(run([] {
                  open_write("OLD.TXT", 1);
                  open_write("NEW.TXT", 2);
                  channels_close_all();
                  channels_close_all();  // nothing open: nothing happens
              }),
              0);
    EXPECT_EQ(file_bytes("OLD.TXT"), "");
    EXPECT_EQ(file_bytes("NEW.TXT"), "");
    EXPECT_EQ(sim::machine().open_handles(), 0);
}

// Buffered lines reach the disk at the end of the tool, also after an error elsewhere.
TEST(FilesBuffering, LinesWrittenBeforeAnErrorReachTheDisk) {
    fresh_machine();
    sim::machine().add_file("IN.TXT", "A\r\nB\r\nC\r\n");
    EXPECT_EQ(run([] {
                  open_read("IN.TXT", 201);
                  open_write("OUT.TXT", 202);
                  while (std::optional<std::string> line = next_line(201)) write_line(202, *line);
                  raise_error(error::file_not_found);
              }),
              53);
    EXPECT_EQ(file_bytes("OUT.TXT"), "A\r\nB\r\nC\r\n");
}

// A full disk: what reached the disk stays, the rest of the failed write is lost, and the end of
// the tool does not come back to the channel.
TEST(FilesBuffering, FailedWriteKeepsWhatReachedTheDisk) {
    std::string content;
    for (int k = 0; k < 10; ++k) content += std::string(98, char('a' + k)) + "\r\n";
    for (bool close_in_runner : {true, false}) {
        SCOPED_TRACE(close_in_runner ? "close all by the runner" : "close all at the end");
        fresh_machine();
        sim::machine().drives[kDriveC].free_bytes = 700;
        EXPECT_EQ(run([&] {
                      open_write("OUT.TXT", 202);
                      for (int k = 0; k < 10; ++k) write_line(202, content.substr(k * 100, 98));
                      if (close_in_runner) channels_close_all();
                  }),
                  61);
        EXPECT_EQ(file_bytes("OUT.TXT"), content.substr(0, 700));
        EXPECT_EQ(sim::machine().open_handles(), 0);
    }
}

}  // namespace
