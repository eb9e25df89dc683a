// The line rules as one table: the bytes of a file and the lines a reader takes from them. Two
// runners hold every row to it: the channel reader on the simulated machine (files_lines_test)
// and the whole tool on every DOS machine, the bytes as a section's script and C:\VORDAX.OUT
// holding each line read with CR LF (script_bytes_tests).
#pragma once

#include <string>
#include <vector>

namespace cases {

struct LineRule {
    std::string name;
    std::string bytes;               // the file's content
    std::vector<std::string> lines;  // every line read from it, in order
};

inline std::vector<LineRule> line_rules() {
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
        {"line feeds alone do not end lines", "A\nB\nC\n", {"A\nB\nC\n"}},
        {"carriage return alone", "A\rB\r\n", {"A", "B"}},
        {"CR CR LF: the line, then an empty line", "A\r\r\n", {"A", ""}},
        {"LF CR inside a line", "A\n\rB\r\n", {"A\n\rB"}},
        {"LF after CR LF starts the next line", "A\r\n\nB\r\n", {"A", "\nB"}},
        {"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
        {"CR after LF CR ends the line", "A\n\r\rB", {"A\n\r", "B"}},
        {"LF LF CR", "A\n\n\rB\r\n", {"A\n\n\rB"}},
        {"CR at the end of the data", "A\r", {"A"}},
        {"CR before Ctrl-Z", "A\r\x1a" "B", {"A"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"only a NUL", std::string("\0", 1), {""}},
        {"control bytes and high bytes pass", "\x01\t\x7F\xE9\xFF\r\n", {"\x01\t\x7F\xE9\xFF"}},
        {"600-character line", x600 + "\r\nY", {x600, "Y"}},
        {"CR LF across two buffers", a511 + "\r\nB\r\n", {a511, "B"}},
        {"CR at a buffer's end, a byte after it", a511 + "\rB", {a511, "B"}},
        {"work area full, and one over", w255 + "\r\n" + w256 + "\r\n" + w510, {w255, w256, w510}},
        {"NULs in a long line", with_nuls + "\r\n", {without_nuls}},
        {"Ctrl-Z in the second buffer", a511 + "\r\nB\x1a" "C", {a511, "B"}},
    };
    // clang-format on
}

}  // namespace cases
