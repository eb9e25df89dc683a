// Lines as read from a file's bytes, and the bytes that written lines give.
#include <string>
#include <vector>

#include "tests/files_support.h"

namespace {

using namespace files_test;
using Lines = std::vector<std::string>;

struct ReadCase {
    std::string name;
    std::string bytes;  // the file's content
    Lines lines;        // every line read, each after an end-of-file test that was false
};

std::vector<ReadCase> read_cases() {
    const std::string x600(600, 'X');
    const std::string a511(511, 'A');
    const std::string w255(255, 'W'), w256(256, 'W'), w510(510, 'W');
    std::string with_nuls;  // 1,000 bytes, every fifth a NUL
    for (int k = 0; k < 1000; ++k) with_nuls += k % 5 == 4 ? '\0' : char('a' + k % 5);
    std::string without_nuls;
    for (char c : with_nuls)
        if (c != '\0') without_nuls += c;
    // clang-format off
    return {
        {"zero bytes", "", {}},
        {"Ctrl-Z first", "\x1a" "A\r\n", {}},
        {"no line end after the last line", "A\r\nB", {"A", "B"}},
        {"Ctrl-Z ends the data", "A\r\n\x1a" "B\r\n", {"A"}},
        {"line feeds only", "A\nB\nC\n", {"A\nB\nC\n"}},
        {"carriage return alone", "A\rB\r\n", {"A", "B"}},
        {"CR CR LF", "A\r\r\n", {"A", ""}},
        {"LF CR inside a line", "A\n\rB\r\n", {"A\n\rB"}},
        {"LF after CR LF starts the next line", "A\r\n\nB\r\n", {"A", "\nB"}},
        {"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
        {"CR after LF CR ends the line", "A\n\r\rB", {"A\n\r", "B"}},
        {"LF LF CR", "A\n\n\rB\r\n", {"A\n\n\rB"}},
        {"CR at the end of the data", "A\r", {"A"}},
        {"CR before Ctrl-Z", "A\r\x1a" "B", {"A"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"only a NUL", std::string("\0", 1), {""}},
        {"600-character line", x600 + "\r\nY", {x600, "Y"}},
        {"CR LF across two buffers", a511 + "\r\nB\r\n", {a511, "B"}},
        {"CR at a buffer's end, a byte after it", a511 + "\rB", {a511, "B"}},
        {"work area full, and one over", w255 + "\r\n" + w256 + "\r\n" + w510, {w255, w256, w510}},
        {"NULs in a long line", with_nuls + "\r\n", {without_nuls}},
        {"Ctrl-Z in the second buffer", a511 + "\r\nB\x1a" "C", {a511, "B"}},
    };
    // clang-format on
}

// Through both readers: the runner's (the end test and the read in one) and the line entries
// over string values.
TEST(FilesLines, BytesBecomeLines) {
    for (auto reader : {read_all, read_all_by_entries})
        for (const ReadCase& c : read_cases()) {
            SCOPED_TRACE(c.name + (reader == read_all ? " (the runner's reader)" : " (the line entries)"));
            fresh_machine();
            sim::machine().add_file("C:\\IN.TXT", c.bytes);
            Lines lines;
            bool at_end_again = false;
            int exit_code = run([&] {
                open_read("IN.TXT", 201);
                lines = reader(201);
                at_end_again = at_end(201);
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
