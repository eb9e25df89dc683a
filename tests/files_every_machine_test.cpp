// The text channels and file names as the whole tool shows them, on every machine: scripts that
// span several buffers, and relative names resolved against the current folder. The line rules
// and the names that fail are in script_bytes_tests.cpp and open_errors_tests.cpp.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

namespace cases {
namespace {

const std::string kChild = "COMSPEC=C:\\CHILD.COM";
const std::string kHeader = "[RUN]\r\nI=P\r\nO=Q\r\n";
const std::string kCommand = "P Q C:\\VORDAX.OUT";

struct Bytes {
    const char* name;
    std::string script_bytes;  // the batch file's bytes after its header lines
    std::string script;        // C:\VORDAX.OUT afterwards
};

std::vector<Row> line_rows() {
    std::string long_lines;  // 1,500 bytes: the batch file spans four buffers
    for (int k = 0; k < 15; ++k) long_lines += std::string(98, char('a' + k)) + "\r\n";
    const std::vector<Bytes> all = {
        {"1,500 bytes over a longer old script file", long_lines, long_lines},
        {"one line over two buffers", std::string(700, 'L') + "\r\n", std::string(700, 'L') + "\r\n"},
    };
    std::vector<Row> rows;
    for (const Bytes& b : all) {
        Case run;
        run.name = b.name;
        run.machines = on_both;  // C:\VORDAX.OUT is DOS's script file
        run.tail = " B[RUN]";
        run.env = {kChild};
        run.files = {{"B.BAT", kHeader + b.script_bytes}, {"VORDAX.OUT", std::string(3000, 'o')}};
        Expect expect;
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
};

std::vector<Row> name_rows() {
    const std::string batch = kHeader + "s\r\n";
    const std::vector<Name> all = {
        {"a relative name in the current folder", " b[RUN]", {{"DIR\\B.BAT", batch}}, "DIR"},
        {"a name through .. in its path", " C:\\TOOLS\\..\\B[RUN]", {{"B.BAT", batch}}, ""},
        {"a name through .. from the current folder", " ..\\B[RUN]", {{"B.BAT", batch}}, "DIR"},
    };
    std::vector<Row> rows;
    for (const Name& n : all) {
        Case run;
        run.name = n.name;
        run.machines = on_both;  // C:\VORDAX.OUT is DOS's script file
        run.tail = n.tail;
        run.env = {kChild};
        run.files = n.files;
        run.current_dir = n.current_dir;
        if (!n.current_dir.empty()) run.dirs = {n.current_dir};
        Expect expect;
        expect.out = "";
        expect.files = {{"VORDAX.OUT", "s\r\n"}};
        expect.child_tails = std::vector<std::string>{child_tail_for(kCommand)};
        rows.push_back({run, expect});
    }
    return rows;
}

class FilesEveryMachine : public OnEveryMachine {};
TEST_P(FilesEveryMachine, Lines) { check_rows_on(GetParam(), line_rows()); }
TEST_P(FilesEveryMachine, Names) { check_rows_on(GetParam(), name_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(FilesEveryMachine);

}  // namespace
}  // namespace cases
