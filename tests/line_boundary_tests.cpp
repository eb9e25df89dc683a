// The line rules where the 512-byte buffer of a disk file ends: each byte sequence with a rule of
// its own is put at every position around the first buffer boundary, after a long line (past the
// 255-byte work area) and after short ones, in the script (C:\VORDAX.OUT shows the lines the
// tool read) and before the tag line (the section is found or not). C:\VORDAX.OUT is the DOS
// machines' script file; the Windows program reads lines as cmd does, and its rows, at the
// buffer's end too, are tests/win32/windows_lines_tests.cpp's.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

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
    // In the script, the sequence then "b": the script file shows the lines. Before the tag
    // line, the sequence then "[S]": the section is found only where the sequence ended a line.
    for (bool in_script : {true, false}) {
        const std::string start = in_script ? kHeader : "";
        const std::string after = in_script ? "b\r\n" : kHeader + "s\r\n";
        // Short lines are copied or passed over as runs; a long line that begins with "[" is
        // read by the reader, even where it lies whole in the buffer.
        struct Lead {
            const char* name;
            bool short_lines;
            const char* first;  // the long line's first bytes
        };
        for (const Lead& lead : {Lead{" in a long line", false, ""}, Lead{" after short lines", true, ""},
                                 Lead{" in a long line after \"[\"", false, "["}}) {
            for (const Sequence& s : sequences) {
                // The sequence's first byte from four before the boundary to two after it.
                for (size_t at = kBoundary - 4; at <= kBoundary + 2; ++at) {
                    std::string before = lead.first;  // the bytes after `start`, up to the sequence
                    if (lead.short_lines) {
                        while (start.size() + before.size() + 8 + 16 < at) before += "short l\r\n";
                    }
                    before += std::string(at - start.size() - before.size(), 'a');
                    Case run;
                    run.name = std::string(s.name) + " at offset " + std::to_string(at) + lead.name +
                               (in_script ? ", in the script" : ", before the tag line");
                    run.machines = on_both;
                    run.tail = " B[S]";
                    run.files = {{"B.BAT", start + before + s.bytes + after}};
                    const std::string ends_line = "\r\nb\r\n";
                    const bool found =
                        s.lines.size() >= ends_line.size() &&
                        s.lines.compare(s.lines.size() - ends_line.size(), ends_line.size(), ends_line) == 0;
                    if (in_script)
                        rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", before + s.lines}}}});
                    else if (found)
                        rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", "s\r\n"}}}});
                    else
                        rows.push_back({run, {.exit_code = 1, .out = "", .files = {{"VORDAX.OUT", std::nullopt}}}});
                }
            }
        }
    }
    return rows;
}

// Lines before the tag line are all read by the same rules, whatever they hold, though most are
// never compared: a NUL or blanks before the tag, an LF before it, a line too long to read.
std::vector<Row> lookup_rows() {
    const std::string nul(1, '\0');
    const std::string section = kHeader + "s\r\n";
    auto row = [&](const char* name, std::string bytes) {
        Case run{.name = name, .machines = on_both, .tail = " B[S]"};
        run.files = {{"B.BAT", std::move(bytes)}};
        return run;
    };
    const Expect found{.out = "", .files = {{"VORDAX.OUT", "s\r\n"}}};
    const Expect quiet{.exit_code = 1, .out = "", .files = {{"VORDAX.OUT", std::nullopt}}};
    Expect too_long{
        .exit_code = 5, .out = report_bytes("Illegal function call"), .files = {{"VORDAX.OUT", std::nullopt}}};
    // clang-format off
    return {
        {row("NULs and blanks before the tag", nul + " " + nul + "[s] " + nul + "\r\n" + kHeader.substr(5) + "s\r\n"), found},
        {row("an LF before the tag", "\n[S]\r\n" + kHeader.substr(5) + "s\r\n"), quiet},
        {row("a line of 32,767 bytes before the section", std::string(32767, 'x') + "\r\n" + section), found},
        {row("a line of 32,768 bytes before the section", std::string(32768, 'x') + "\r\n" + section), too_long},
        {row("a line of 32,768 bytes with NULs, 32,767 without", std::string(32767, 'x') + nul + "\r\n" + section), found},
    };
    // clang-format on
}

class LineBoundary : public OnEveryMachine {};
TEST_P(LineBoundary, Rows) { check_rows_on(GetParam(), boundary_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(LineBoundary);

class LinesBeforeTheTag : public OnEveryMachine {};
TEST_P(LinesBeforeTheTag, Rows) { check_rows_on(GetParam(), lookup_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(LinesBeforeTheTag);

}  // namespace
}  // namespace cases
