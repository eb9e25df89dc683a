// The line rules where the 512-byte buffer of a disk file ends: each byte sequence with a rule of
// its own is put at every position around the first buffer boundary, after a long line (past the
// 255-byte work area) and after short ones, and C:\VORDAX.OUT shows the lines the tool read.
#include <gtest/gtest.h>

#include "tests/both_machines.h"

namespace cases {
namespace {

const std::string kHeader = "[S]\r\nI=REM\r\nO=Q\r\n";
constexpr size_t kBoundary = 512;

struct Sequence {
    const char* name;
    std::string bytes;  // put between the text before it and "b\r\n"
    std::string lines;  // what the script file holds after that text's last line ("a...")
};

std::vector<Row> boundary_rows() {
    const std::string nul(1, '\0');
    const std::vector<Sequence> sequences = {
        {"CR LF", "\r\n", "\r\nb\r\n"},
        {"LF CR", "\n\r", "\n\rb\r\n"},
        {"CR alone", "\r", "\r\nb\r\n"},
        {"NUL", nul, "b\r\n"},
        {"Ctrl-Z", "\x1a", "\r\n"},
        {"CR CR LF", "\r\r\n", "\r\n\r\nb\r\n"},
        {"LF CR CR", "\n\r\r", "\n\r\r\nb\r\n"},
        {"LF NUL CR", "\n" + nul + "\r", "\n\r\nb\r\n"},
        {"CR Ctrl-Z", "\r\x1a", "\r\n"},
        {"LF Ctrl-Z", "\n\x1a", "\n\r\n"},
    };
    std::vector<Row> rows;
    for (bool short_lines : {false, true}) {
        for (const Sequence& s : sequences) {
            // The sequence's first byte from four before the boundary to two after it.
            for (size_t at = kBoundary - 4; at <= kBoundary + 2; ++at) {
                std::string before;  // the script bytes before the sequence
                if (short_lines) {
                    while (kHeader.size() + before.size() + 8 + 16 < at) before += "short l\r\n";
                }
                const size_t last = at - kHeader.size() - before.size();  // the last line's "a"s
                before += std::string(last, 'a');
                Case run;
                run.name = std::string(s.name) + " at offset " + std::to_string(at) +
                           (short_lines ? " after short lines" : " in a long line");
                run.tail = " B[S]";
                run.files = {{"B.BAT", kHeader + before + s.bytes + "b\r\n"}};
                rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", before + s.lines}}}});
            }
        }
    }
    return rows;
}

TEST(LineBoundary, OnSim) { check_rows_on_sim(boundary_rows()); }
TEST(LineBoundary, InDosbox) { check_rows_on_dosbox(boundary_rows()); }
TEST(LineBoundary, OnWine) { check_rows_on_wine(boundary_rows()); }

}  // namespace
}  // namespace cases
