// Names that cannot be opened, and script files that cannot be written: the report and the exit
// code the user sees, on every machine that can express the case.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

namespace cases {
namespace {

const std::string kSection = "[S]\r\nI=REM\r\nO=Q\r\ns\r\n";

struct Refusal {
    const char* name;
    const char* tail;
    int error;
    const char* text;
    Machines machines = on_all;
};

std::vector<Row> refusal_rows() {
    // Rows marked on_both show DOS's name rules; Windows has its own rows in tests/win32.
    const std::vector<Refusal> table = {
        {"missing file", " NOSUCH[S]", 53, "File not found"},
        {"missing folder", " NODIR\\B[S]", 76, "Path not found"},
        {"second dot in a part", " A.B.BAT[S]", 64, "Bad file name", on_both},
        {"nine characters then a dot", " LONGNAMEXX.BAT[S]", 64, "Bad file name", on_both},
        {"wildcard in the last part", " B*[S]", 64, "Bad file name", on_both},
        {"forbidden character", " A|B[S]", 64, "Bad file name", on_both},
        {"above the root", " C:\\..\\B[S]", 64, "Bad file name", on_both},
        {"relative name on a drive that does not exist", " Q:B[S]", 68, "Device unavailable", on_both},
        {"PIPE is never available", " PIPE:[S]", 68, "Device unavailable"},
        {"the screen cannot be read", " SCRN:[S]", 54, "Bad file mode"},
    };
    std::vector<Row> rows;
    for (const Refusal& r : table) {
        Case run{.name = r.name, .machines = r.machines, .tail = r.tail};
        run.files = {{"B.BAT", kSection}};
        rows.push_back(
            {run, {.exit_code = r.error, .out = report_bytes(r.text), .files = {{"VORDAX.OUT", std::nullopt}}}});
    }
    // The script file is read-only: the open for writing is refused, nothing is launched.
    Case read_only{.name = "read-only script file", .machines = on_both, .tail = " B[S]"};
    read_only.files = {{"B.BAT", kSection}, {"VORDAX.OUT", "old\r\n", true}};
    rows.push_back(
        {read_only,
         {.exit_code = 75, .out = report_bytes("Path/File access error"), .files = {{"VORDAX.OUT", "old\r\n"}}}});
    // A name that reaches the wanted file through "." and "..".
    Case dots{.name = "dot parts resolve", .machines = on_both, .tail = " C:\\DIR\\.\\..\\B[S]"};
    dots.files = {{"B.BAT", kSection}};
    rows.push_back({dots, {.out = "", .files = {{"VORDAX.OUT", "s\r\n"}}}});
    return rows;
}

class OpenErrors : public OnEveryMachine {};
TEST_P(OpenErrors, Rows) { check_rows_on(GetParam(), refusal_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(OpenErrors);

}  // namespace
}  // namespace cases
