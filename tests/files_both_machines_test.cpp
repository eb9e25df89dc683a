// The text channels and file names as the whole tool shows them, on both machines: the bytes of
// a batch file and the script file they give, and the names that fail to open.
#include <gtest/gtest.h>

#include "tests/both_machines.h"

namespace cases {
namespace {

// Makes the recording interpreter the command processor, so the rows can check which command it
// was handed.
const std::string kChild = "COMSPEC=C:\\CHILD.COM";
// The interpreter P and option Q set here reappear at the front of kCommand, so the two constants
// must change together. No end marker follows, so the script runs to the end of the batch file.
const std::string kHeader = "[RUN]\r\nI=P\r\nO=Q\r\n";
const std::string kCommand = "P Q C:\\VORDAX.OUT";

std::string report(const std::string& text) {
    return "\r\n" + text + " in module VORDAXIL at address ????:????\r\n";
}

struct Bytes {
    const char* name;
    std::string script_bytes;  // the batch file's bytes after its header lines
    std::string script;        // C:\VORDAX.OUT afterwards
};

std::vector<Row> line_rows() {
    std::string long_lines;  // 1,500 bytes: the batch file spans four buffers
    for (int k = 0; k < 15; ++k) long_lines += std::string(98, char('a' + k)) + "\r\n";
    const std::string x600(600, 'X');
    // The Ctrl-Z literal is split because "b" is a hex digit and would otherwise join the escape.
    // The NUL row passes its length, 5, since a string built from the bare literal would stop at
    // the NUL.
    const std::vector<Bytes> all = {
        {"carriage returns alone end lines", "a\rb\r", "a\r\nb\r\n"},
        {"Ctrl-Z ends the data", "a\r\n\x1a" "b\r\n", "a\r\n"},
        {"the last line needs no line end", "a\r\nlast", "a\r\nlast\r\n"},
        {"a line feed inside a line stays", "a\nb\r\n", "a\nb\r\n"},
        {"a line feed after CR LF starts the next line", "a\r\n\nb\r\n", "a\r\n\nb\r\n"},
        {"NUL bytes are dropped", std::string("a\0b\r\n", 5), "ab\r\n"},
        {"a 600-character line is copied whole", x600 + "\r\n", x600 + "\r\n"},
        {"1,500 bytes are copied exactly", long_lines, long_lines},
    };
    std::vector<Row> rows;
    for (const Bytes& b : all) {
        Case run;
        run.name = b.name;
        run.tail = " B[RUN]";
        run.env = {kChild};
        // The old script file is longer than any script in the table, so a tail left uncut would
        // show up in the comparison.
        run.files = {{"B.BAT", kHeader + b.script_bytes}, {"VORDAX.OUT", std::string(3000, 'o')}};
        Expect expect;
        // An empty string demands silence on standard output, whereas leaving the field unset
        // would check nothing.
        expect.out = "";
        expect.files = {{"VORDAX.OUT", b.script}};
        expect.child_tails = std::vector<std::string>{child_tail_for(kCommand)};
        rows.push_back({run, expect});
    }
    return rows;
}

struct Name {
    const char* name;
    std::string tail;
    std::vector<File> files;
    std::string current_dir;
    // Also selects what name_rows expects: 0 asks for the script and one interpreter start,
    // anything else for the report and no start.
    int exit_code;     // 0: the job ran
    std::string text;  // the report's text
};

std::vector<Row> name_rows() {
    const std::string batch = kHeader + "s\r\n";
    // Several failing rows supply a file that a laxer reading of the name would find, such as
    // LONGNAME.XX for LONGNAMEXX. Cutting or repairing the name would then run the job and fail
    // the row.
    const std::vector<Name> all = {
        {"a relative name in the current folder", " b[RUN]", {{"DIR\\B.BAT", batch}}, "DIR", 0, ""},
        {"a name through .. in its path", " C:\\TOOLS\\..\\B[RUN]", {{"B.BAT", batch}}, "", 0, ""},
        {"a name through .. from the current folder", " ..\\B[RUN]", {{"B.BAT", batch}}, "DIR", 0, ""},
        {"a ninth character, then a second dot", " LONGNAMEXX[RUN]", {{"LONGNAME.XX", batch}}, "", 64,
         "Bad file name"},
        {"two dots in one part", " A.B[RUN]", {{"A.B", batch}}, "", 64, "Bad file name"},
        {"a wildcard in the last part", " B*[RUN]", {{"B.BAT", batch}}, "", 64, "Bad file name"},
        {".. above the root", " C:\\..\\B[RUN]", {{"B.BAT", batch}}, "", 64, "Bad file name"},
        {"a missing batch file", " NONE[RUN]", {}, "", 53, "File not found"},
        {"a missing folder", " NODIR\\B[RUN]", {}, "", 76, "Path not found"},
        {"a read-only script file", " B[RUN]", {{"B.BAT", batch}, {"VORDAX.OUT", "old\r\n", true}}, "", 75,
         "Path/File access error"},
    };
    std::vector<Row> rows;
    for (const Name& n : all) {
        Case run;
        run.name = n.name;
        run.tail = n.tail;
        run.env = {kChild};
        run.files = n.files;
        run.current_dir = n.current_dir;
        // The folder is listed by itself because a row may have no file in it, as when ..\B is
        // opened from DIR.
        if (!n.current_dir.empty()) run.dirs = {n.current_dir};
        Expect expect;
        expect.exit_code = n.exit_code;
        if (n.exit_code == 0) {
            expect.out = "";
            // The script is expected in the root even when the job starts in DIR, because its path
            // is absolute.
            expect.files = {{"VORDAX.OUT", "s\r\n"}};
            expect.child_tails = std::vector<std::string>{child_tail_for(kCommand)};
        } else {
            expect.out = report(n.text);
            // An empty list, not an unset one: it checks that the interpreter was never started,
            // even where the batch file was there and only the script file could not be written.
            expect.child_tails = std::vector<std::string>{};
        }
        rows.push_back({run, expect});
    }
    return rows;
}

// The table is built anew for each test, so both machines are held to the same rows.
TEST(FilesBothMachines, LinesOnSim) { check_rows_on_sim(line_rows()); }
TEST(FilesBothMachines, LinesInDosbox) { check_rows_on_dosbox(line_rows()); }
TEST(FilesBothMachines, NamesOnSim) { check_rows_on_sim(name_rows()); }
TEST(FilesBothMachines, NamesInDosbox) { check_rows_on_dosbox(name_rows()); }

}  // namespace
}  // namespace cases
