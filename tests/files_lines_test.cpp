// Lines as read from a file's bytes, and the bytes that written lines give.
#include <string>
#include <vector>

#include "tests/harness/sim_channels.h"
#include "tests/harness/line_rules.h"

namespace {

using namespace files_test;
using Lines = std::vector<std::string>;

// Through the runner's reader; at the end, a further read finds the end again.
TEST(FilesLines, BytesBecomeLines) {
    for (const cases::LineRule& c : cases::line_rules()) {
        SCOPED_TRACE(c.name);
        fresh_machine();
        sim::machine().add_file("C:\\IN.TXT", c.bytes);
        Lines lines;
        bool at_end_again = false;
        int exit_code = run([&] {
            open_read("IN.TXT", 201);
            lines = read_all(201);
            at_end_again = !next_line(201);
            channels_close_all();
        });
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(at_end_again);
    }
}

struct WriteCase {
    std::string name;
    Lines lines;
    std::string bytes;  // the file afterwards
};

TEST(FilesLines, LinesBecomeBytes) {
    const std::string x600(600, 'X');
    // clang-format off
    const std::vector<WriteCase> cases = {
        {"empty string", {""}, "\r\n"},
        {"AB", {"AB"}, "AB\r\n"},
        {"every byte value reaches a disk file", {std::string("\x1a\0\r\n\x7f\xff", 6)},
         std::string("\x1a\0\r\n\x7f\xff\r\n", 8)},
        {"a long line is never broken", {x600, "B"}, x600 + "\r\nB\r\n"},
        {"no line", {}, ""},
    };
    // clang-format on
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_machine();
        int exit_code = run([&] {
            open_write("c:\\vordax.out", 202);
            for (const std::string& line : c.lines) write_line(202, line);
            channels_close_all();
        });
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(file_bytes("C:\\VORDAX.OUT"), c.bytes);
    }
}

// A file written and read back gives the same lines: the two rules fit each other.
TEST(FilesLines, WrittenLinesReadBack) {
    fresh_machine();
    const Lines written = {"[NAME]", "", "  padded  ", std::string(700, 'L'), "last"};
    Lines read;
    EXPECT_EQ(run([&] {
                  open_write("C:\\T.TXT", 1);
                  for (const std::string& line : written) write_line(1, line);
                  channels_close_all();
                  open_read("C:\\T.TXT", 1);
                  read = read_all(1);
              }),
              0);
    EXPECT_EQ(read, written);
}

}  // namespace
