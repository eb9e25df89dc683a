// What a line is, byte for byte, seen through the whole run: script bytes go into a section, and
// C:\VORDAX.OUT shows the lines the tool read, each written back with CR LF.
#include <gtest/gtest.h>

#include "tests/both_machines.h"

namespace cases {
namespace {

const std::string kHeader = "[S]\r\nI=REM\r\nO=Q\r\n";

struct Bytes {
    const char* name;
    std::string script;   // the bytes after the header lines
    std::string written;  // C:\VORDAX.OUT afterwards
};

std::vector<Row> byte_rows() {
    const std::string line600(600, 'x');
    const std::string line256(256, 'y');
    std::string shorts;  // 21 short lines: some 200 bytes
    for (int n = 0; n < 21; ++n) shorts += "line " + std::to_string(n) + "\r\n";
    // clang-format off
    const std::vector<Bytes> table = {
        {"no line end after the last line", "A\r\nB", "A\r\nB\r\n"},
        {"data ends at the first Ctrl-Z", std::string("A\r\n\x1A" "B\r\n"), "A\r\n"},
        {"line feeds alone do not end lines", "A\nB\nC\n", "A\nB\nC\n\r\n"},
        {"a carriage return alone ends a line", "A\rB\r\n", "A\r\nB\r\n"},
        {"CR CR LF: the line, then an empty line", "A\r\r\n", "A\r\n\r\n"},
        {"LF CR inside a line", "A\n\rB\r\n", "A\n\rB\r\n"},
        {"a line feed after CR LF starts the next line", "A\r\n\nB\r\n", "A\r\n\nB\r\n"},
        {"NUL bytes are dropped", std::string("A\0B\r\n", 5), "AB\r\n"},
        {"a 600-character line is read whole", line600 + "\r\n", line600 + "\r\n"},
        {"control bytes and high bytes pass", "\x01\t\x7F\xE9\xFF\r\n", "\x01\t\x7F\xE9\xFF\r\n"},
        {"nothing after the header", "", ""},
        // Plain lines are copied as runs of the buffer: the lines around them are read one by one.
        {"runs of plain lines around a NUL", shorts + std::string("a\0b\r\n", 6) + shorts,
         shorts + "ab\r\n" + shorts},
        {"a NUL before an end marker", std::string("a\r\n\0[ENDSCRIPT]\r\nb\r\n", 20), "a\r\n"},
        {"lines that begin with [ among plain lines", "a\r\n[x]\r\n [endscript]x\r\nb\r\n  [EndScript]  \r\nc\r\n",
         "a\r\n[x]\r\n [endscript]x\r\nb\r\n"},
        {"empty lines and lines of blanks among plain lines", "a\r\n\r\n   \r\n\tb \r\n", "a\r\n\r\n   \r\n\tb \r\n"},
        {"a 256-byte line among plain lines", shorts + line256 + "\r\n" + shorts, shorts + line256 + "\r\n" + shorts},
    };
    // clang-format on
    std::vector<Row> rows;
    for (const Bytes& b : table) {
        Case run;
        run.name = b.name;
        run.machines = on_both;  // C:\VORDAX.OUT is DOS's script file
        run.tail = " B[S]";
        run.files = {{"B.BAT", kHeader + b.script}};
        rows.push_back({run, {.out = "", .files = {{"VORDAX.OUT", b.written}}}});
    }
    // The tag line and the header lines follow the same rules.
    Case lf_only{.name = "a batch file with line feeds alone is one line", .tail = " B[S]"};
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
