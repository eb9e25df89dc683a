// What a line is, byte for byte, seen through the whole run: the line rules' bytes go into a
// section as its script, and C:\VORDAX.OUT shows the lines the tool read, each written back with
// CR LF; then the same rules on the tag line and the header lines.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"
#include "tests/harness/line_rules.h"

namespace cases {
namespace {

const std::string kHeader = "[S]\r\nI=REM\r\nO=Q\r\n";

std::vector<Row> byte_rows() {
    std::vector<Row> rows;
    for (const LineRule& rule : line_rules()) {
        std::string written;
        for (const std::string& line : rule.lines) written += line + "\r\n";
        Case run;
        run.name = rule.name;
        run.machines = on_both;  // C:\VORDAX.OUT is DOS's script file
        run.tail = " B[S]";
        run.files = {{"B.BAT", kHeader + rule.bytes}};
        rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", written}}}});
    }
    // Plain lines are copied as runs of the buffer: the lines around them are read one by one.
    const std::string line256(256, 'y');
    std::string shorts;  // 21 short lines: some 200 bytes
    for (int n = 0; n < 21; ++n) shorts += "line " + std::to_string(n) + "\r\n";
    struct Copied {
        const char* name;
        std::string script;   // the bytes after the header lines
        std::string written;  // C:\VORDAX.OUT afterwards
    };
    // clang-format off
    const std::vector<Copied> copied = {
        {"runs of plain lines around a NUL", shorts + std::string("a\0b\r\n", 6) + shorts,
         shorts + "ab\r\n" + shorts},
        {"a NUL before an end marker", std::string("a\r\n\0[ENDSCRIPT]\r\nb\r\n", 20), "a\r\n"},
        {"lines that begin with [ among plain lines", "a\r\n[x]\r\n [endscript]x\r\nb\r\n  [EndScript]  \r\nc\r\n",
         "a\r\n[x]\r\n [endscript]x\r\nb\r\n"},
        {"empty lines and lines of blanks among plain lines", "a\r\n\r\n   \r\n\tb \r\n", "a\r\n\r\n   \r\n\tb \r\n"},
        {"a 256-byte line among plain lines", shorts + line256 + "\r\n" + shorts, shorts + line256 + "\r\n" + shorts},
    };
    // clang-format on
    for (const Copied& c : copied) {
        Case run{.name = c.name, .machines = on_both, .tail = " B[S]"};
        run.files = {{"B.BAT", kHeader + c.script}};
        rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", c.written}}}});
    }
    // The tag line and the header lines follow the same rules.
    // The Windows program reads lines as cmd does (tests/win32/windows_lines_tests.cpp).
    Case lf_only{.name = "a batch file with line feeds alone is one line", .machines = on_both, .tail = " B[S]"};
    lf_only.files = {{"B.BAT", "[S]\nI=P\nO=Q\nline\n"}};
    rows.push_back({lf_only, {.exit_code = 1, .out = "", .files = {{"VORDAX.OUT", std::nullopt}}}});
    Case empty{.name = "an empty batch file ends quietly", .tail = " B[S]"};
    empty.files = {{"B.BAT", ""}};
    rows.push_back({empty, {.exit_code = 1, .out = "", .files = {{"VORDAX.OUT", std::nullopt}}}});
    Case ctrl_z{.name = "a Ctrl-Z before the tag hides the section", .tail = " B[S]"};
    ctrl_z.files = {{"B.BAT", "\x1A" + kHeader + "s\r\n"}};
    rows.push_back({ctrl_z, {.exit_code = 1, .out = "", .files = {{"VORDAX.OUT", std::nullopt}}}});
    Case cr_tag{.name = "header lines ended by CR alone", .machines = on_both, .tail = " B[S]"};
    cr_tag.files = {{"B.BAT", "[S]\rI=REM\rO=Q\rs\r"}};
    rows.push_back({cr_tag, {.out = "", .files = {{"VORDAX.OUT", "s\r\n"}}}});
    return rows;
}

class ScriptBytes : public OnEveryMachine {};
TEST_P(ScriptBytes, Rows) { check_rows_on(GetParam(), byte_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(ScriptBytes);

}  // namespace
}  // namespace cases
