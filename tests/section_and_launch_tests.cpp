// The whole job: finding the section, copying its script, forming the command text and the
// launch. The helper interpreter stands as COMSPEC, so the exact command tail the command
// interpreter received is recorded, and its exit code is chosen by "/E" in the options.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"
#include "tests/dosbox/dosbox_machine.h"

namespace cases {
namespace {

const std::string kChild = "COMSPEC=C:\\CHILD.COM";
const std::string kOld = "old script line\r\n";

struct Job {
    const char* name;
    std::vector<std::string> batch;           // the lines of B.BAT
    const char* tail;                         // after "VORDAXIL"
    std::optional<std::string> script;        // C:\VORDAX.OUT afterwards
    std::optional<std::string> command_text;  // none: nothing launched
    int exit_code = 0;
    std::string out = "";
    Machines machines = on_all;
};

std::vector<Job> jobs() {
    const std::string s = " C:\\VORDAX.OUT";
    // clang-format off
    return {
        {"script copied unchanged up to the end marker",
         {"@echo off", "[RUN]", "I=CHILD", "O=/E3", "line one", "  Mixed Case  ", "\tTab", "", "   ",
          "[endscript]", "after"},
         " B[RUN]", "line one\r\n  Mixed Case  \r\n\tTab\r\n\r\n   \r\n", "CHILD /E3" + s, 3},
        {"tag on the first line, first of several used",
         {"[RUN]", "I=FIRST", "O=NONE", "one", "[ENDSCRIPT]", "[RUN]", "I=SECOND", "O=NONE", "two"},
         " B[RUN]", "one\r\n", "FIRST  C:\\VORDAX.OUT"},
        {"case and outer blanks of the tag line do not matter",
         {"  [run] ", "I=X", "O=", "s"}, " B[RUN]", "s\r\n", "X  C:\\VORDAX.OUT"},
        {"a tab before the tag or extra text prevents the match",
         {"\t[RUN]", "I=WRONG", "O=", "[RUN] X", "I=WRONG", "O=", "[RUN]", "I=RIGHT", "O=", "s"},
         " B[RUN]", "s\r\n", "RIGHT  C:\\VORDAX.OUT"},
        {"no such section: quiet end, script file unchanged", {"[OTHER]", "I=X", "O=Y"}, " B[RUN]",
         kOld, std::nullopt, 1},
        {"tag line last: quiet end", {"x", "[RUN]"}, " B[RUN]", kOld, std::nullopt, 1},
        {"tag followed by empty lines only: quiet end", {"[RUN]", "", ""}, " B[RUN]", kOld, std::nullopt, 1},
        {"empty lines between the header lines are skipped",
         {"[RUN]", "", "", "I=PROG", "", "O=OPT", "s"}, " B[RUN]", "s\r\n", "PROG OPT" + s},
        {"a line of blanks after the tag ends quietly", {"[RUN]", "  ", "I=PROG", "O=OPT"}, " B[RUN]", kOld,
         std::nullopt, 1},
        {"header value upper-cased with its leading blank",
         {"[RUN]", "interpreter = prog /x", "options = y", "s"}, " B[RUN]", "s\r\n", " PROG /X  Y" + s},
        {"a lone = gives an empty interpreter command", {"[RUN]", "=", "O=OPT", "s"}, " B[RUN]", "s\r\n",
         " OPT" + s},
        {"only the first = splits", {"[RUN]", "K=V=W", "O=A=B", "s"}, " B[RUN]", "s\r\n", "V=W A=B" + s},
        {"a header line without = ends quietly though a valid one follows",
         {"[RUN]", "PROG", "I=PROG", "O=OPT"}, " B[RUN]", kOld, std::nullopt, 1},
        {"second header line without = ends quietly", {"[RUN]", "I=PROG", "OPTIONS", "s"}, " B[RUN]", kOld,
         std::nullopt, 1},
        {"[ENDSCRIPT] as first header line ends quietly", {"[RUN]", "[ENDSCRIPT]", "I=A", "O=B"}, " B[RUN]", kOld,
         std::nullopt, 1},
        {"the file ends before the second header line", {"[RUN]", "I=PROG"}, " B[RUN]", kOld, std::nullopt, 1},
        {"end marker right after the header: empty script, still launched",
         {"[RUN]", "I=PROG", "O=OPT", "  [EndScript]  ", "not copied"}, " B[RUN]", "", "PROG OPT" + s},
        {"no end marker: everything to the end is copied", {"[RUN]", "I=P", "O=Q", "a", "[NEXT]", "b"}, " B[RUN]",
         "a\r\n[NEXT]\r\nb\r\n", "P Q" + s},
        {"an end marker after a tab is copied", {"[RUN]", "I=P", "O=Q", "\t[ENDSCRIPT]", "b"}, " B[RUN]",
         "\t[ENDSCRIPT]\r\nb\r\n", "P Q" + s},
        {"options none in any case become empty", {"[RUN]", "I=P", "O=NoNe", "s"}, " B[RUN]", "s\r\n",
         "P  C:\\VORDAX.OUT"},
        {"options with a blank before NONE stay", {"[RUN]", "I=P", "O= NONE", "s"}, " B[RUN]", "s\r\n",
         "P  NONE" + s},
        {"the interpreter's exit code is the tool's", {"[RUN]", "I=CHILD", "O=/E42", "s"}, " B[RUN]", "s\r\n",
         "CHILD /E42" + s, 42},
    };
    // clang-format on
}

std::vector<Row> job_rows() {
    std::vector<Row> rows;
    for (const Job& job : jobs()) {
        Case run;
        run.name = job.name;
        // A job that launches names C:\VORDAX.OUT, DOS's script file (Windows has its rows in
        // tests/win32); one that ends quietly holds everywhere.
        run.machines = job.command_text ? static_cast<Machines>(job.machines & on_both) : job.machines;
        run.tail = job.tail;
        run.env = {kChild};
        run.files = {{"B.BAT", crlf_lines(job.batch)}, {"VORDAX.OUT", kOld}};
        Expect expect;
        expect.exit_code = job.exit_code;
        expect.out = job.out;
        expect.files = {{"VORDAX.OUT", job.script}};
        expect.child_tails = std::vector<std::string>{};
        if (job.command_text) expect.child_tails->push_back(child_tail_for(*job.command_text));
        rows.push_back({run, expect});
    }
    return rows;
}

// The command text's limit: 124 characters are launched, 125 are refused before anything else.
std::vector<Row> limit_rows() {
    std::vector<Row> rows;
    for (int length : {124, 125}) {
        // "I=" + interpreter, "O=" + options: interpreter + options = length - 15.
        std::string interpreter = "CHILD";
        std::string options(length - 15 - interpreter.size(), 'X');
        std::string command = interpreter + " " + options + " C:\\VORDAX.OUT";
        Case run;
        run.name = "command text of " + std::to_string(length);
        run.machines = on_both;  // DOS's limit; Windows allows what its command line allows
        run.tail = " B[RUN]";
        run.env = {kChild};
        run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=" + interpreter, "O=" + options, "s"})}};
        Expect expect;
        if (length == 124) {
            // Count 127: DOS copies 128 bytes of tail into the child's PSP, so its CR is cut off.
            std::string tail = child_tail_for(command);
            EXPECT_EQ(static_cast<uint8_t>(tail[0]), 127);
            tail.pop_back();
            expect.child_tails = std::vector<std::string>{tail};
            expect.out = "";
        } else {
            expect.exit_code = 5;
            expect.out = report_bytes("Illegal function call");
            expect.child_tails = std::vector<std::string>{};
            expect.vectors_unchanged = true;
        }
        expect.files = {{"VORDAX.OUT", "s\r\n"}};
        rows.push_back({run, expect});
    }
    return rows;
}

// Which command interpreter runs.
std::vector<Row> comspec_rows() {
    const std::string refused = report_bytes("Illegal function call");
    auto job = [](std::string name, std::vector<std::string> env, Machines machines) {
        Case run;
        run.name = std::move(name);
        run.machines = machines;
        run.tail = " B[RUN]";
        run.env = std::move(env);
        run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=P", "O=/E9", "s"})}};
        return run;
    };
    std::vector<Row> rows;
    rows.push_back({job("COMSPEC naming a missing file", {"COMSPEC=C:\\NONE.COM"}, on_all),
                    {.exit_code = 5, .out = refused, .child_tails = std::vector<std::string>{}}});
    rows.push_back(
        {job("a lower-case comspec does not count", {"comspec=C:\\CHILD.COM", "COMSPEC=C:\\NONE.COM"}, on_sim),
         {.exit_code = 5, .out = refused}});
    rows.push_back({job("the first COMSPEC counts", {"COMSPEC=C:\\NONE.COM", "COMSPEC=C:\\CHILD.COM"}, on_sim),
                    {.exit_code = 5, .out = refused}});
    rows.push_back(
        {job("COMSPEC is used with its blanks", {"COMSPEC= C:\\CHILD.COM"}, on_all), {.exit_code = 5, .out = refused}});
    // Only a .COM or .EXE (any case), or a name without extension, goes to DOS to be loaded: a
    // batch file or a text would run as code. Refused before anything is given back; the script
    // file is written by then (on DOS C:\VORDAX.OUT).
    const Expect not_run{
        .exit_code = 5, .out = refused, .child_tails = std::vector<std::string>{}, .vectors_unchanged = true};
    Expect not_run_on_dos = not_run;
    not_run_on_dos.files = {{"VORDAX.OUT", "s\r\n"}};
    rows.push_back({job("COMSPEC naming a batch file is refused", {"COMSPEC=C:\\GREET.BAT"}, on_both), not_run_on_dos});
    rows.back().run.files.push_back({"GREET.BAT", "@ECHO OFF\r\nECHO Hello\r\n"});
    // Windows' loader refuses a text itself: the same refused start.
    rows.push_back({job("COMSPEC naming a text file is refused", {"COMSPEC=C:\\NOTES.TXT"}, on_all), not_run});
    rows.back().run.files.push_back({"NOTES.TXT", "Buy milk.\r\n"});
    rows.push_back({job("COMSPEC naming a .COM with more after it is refused", {"COMSPEC=C:\\CHILD.COMX"}, on_both),
                    not_run_on_dos});
    // DOS takes a program's name into 128 bytes, its NUL included: a longer one names no file.
    rows.push_back({job("COMSPEC longer than DOS takes", {"COMSPEC=C:\\" + std::string(126, 'A') + ".COM"}, on_both),
                    not_run_on_dos});
    // A "." in a folder is no extension: the name goes to DOS, which finds no such file.
    rows.push_back(
        {job("COMSPEC without extension below a folder with a dot", {"COMSPEC=C:\\A.B\\CHILD"}, on_all), not_run});
    rows.back().run.dirs = {"A.B"};
    rows.push_back({job("COMSPEC in lower case runs", {"COMSPEC=c:\\child.com"}, on_both),
                    {.exit_code = 9, .child_tails = std::vector<std::string>{child_tail_for("P /E9 C:\\VORDAX.OUT")}}});
    // A program file without extension is loaded as DOS finds it (on the simulated machine: the
    // Launch tests).
    if (std::optional<std::string> child = read_bytes(default_child_path())) {
        rows.push_back(
            {job("COMSPEC naming a program without extension runs", {"COMSPEC=C:\\CHILDPRG"}, on_dosbox),
             {.exit_code = 9, .child_tails = std::vector<std::string>{child_tail_for("P /E9 C:\\VORDAX.OUT")}}});
        rows.back().run.files.push_back({"CHILDPRG", *child});
    }
    rows.push_back({job("NO87 is printed before the child and again after it", {kChild, "NO87=fp off"}, on_all),
                    {.exit_code = 9, .out = "fp off\r\nfp off\r\n"}});
    rows.push_back({job("the script's batch file and the script file are one file", {kChild}, on_both), {}});
    rows.back().run.tail = " C:\\X.BAT\\..\\VORDAX.OUT[RUN]";
    rows.back().run.files = {{"VORDAX.OUT", crlf_lines({"[RUN]", "I=P", "O=Q", "s"})}};
    rows.back().expect = {.exit_code = 55,
                          .out = report_bytes("File already open"),
                          .files = {{"VORDAX.OUT", crlf_lines({"[RUN]", "I=P", "O=Q", "s"})}}};
    return rows;
}

class SectionAndLaunch : public OnEveryMachine {};
TEST_P(SectionAndLaunch, Jobs) { check_rows_on(GetParam(), job_rows()); }
TEST_P(SectionAndLaunch, CommandTextLimit) { check_rows_on(GetParam(), limit_rows()); }
TEST_P(SectionAndLaunch, Interpreter) { check_rows_on(GetParam(), comspec_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(SectionAndLaunch);

}  // namespace
}  // namespace cases
