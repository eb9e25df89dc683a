// The usage screen, the DOS version checks, NO87, and what a run gives back to the machine.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

namespace cases {
namespace {

const std::string kUsage = usage_screen_bytes();
const std::string kOldDos = "\r\nRequires DOS 2.10 or later\r\n";

std::vector<Row> startup_rows() {
    std::vector<Row> rows;
    auto add = [&](Case run, Expect expect) { rows.push_back({std::move(run), std::move(expect)}); };

    add({.name = "empty tail: usage screen", .tail = ""}, {.out = kUsage, .vectors_unchanged = true});
    add({.name = "blanks only: usage screen", .tail = "    "}, {.out = kUsage});
    // DOS's version and Ctrl-Break state can be set before a run on the DOS machines only.
    add({.name = "BREAK ON survives a normal end", .machines = on_both, .tail = "", .break_on = true},
        {.out = kUsage, .vectors_unchanged = true, .break_after = 1});
    // The tool switches checking off itself: only a give-back of another state than the one found
    // fails here, and Wine, with no such state, could not fail it at all.
    add({.name = "BREAK OFF survives a normal end", .machines = on_both, .tail = "", .break_on = false},
        {.out = kUsage, .break_after = 0});
    // Around a launch too: the child's run in between, the state found comes back at the end.
    for (bool on : {true, false}) {
        Case run{.name = on ? "BREAK ON survives a launch" : "BREAK OFF survives a launch",
                 .machines = on_both,
                 .tail = " B[RUN]",
                 .env = {"COMSPEC=C:\\CHILD.COM"},
                 .break_on = on};
        run.files = {{"B.BAT", crlf_lines({"[RUN]", "I=P", "O=/E9", "s"})}};
        add(run, {.exit_code = 9, .break_after = uint8_t(on ? 1 : 0)});
    }
    add({.name = "NO87 with a value prints it first", .tail = "", .env = {"NO87=Coprocessor off"}},
        {.out = "Coprocessor off\r\n" + kUsage});
    add({.name = "NO87 value after blanks", .tail = "", .env = {"NO87=   x  "}}, {.out = "x  \r\n" + kUsage});
    add({.name = "NO87 of blanks prints nothing", .tail = "", .env = {"NO87=   "}}, {.out = kUsage});
    add({.name = "lower-case no87 does not count", .machines = on_sim, .tail = "", .env = {"no87=x"}}, {.out = kUsage});
    // Only a string that begins with the whole name counts, and of those the first.
    add({.name = "the first NO87 counts", .machines = on_sim, .tail = "", .env = {"NO8", "NO86=a", "NO87=b", "NO87=c"}},
        {.out = "b\r\n" + kUsage});
    // Windows finds a variable's name in any case.
    add({.name = "lower-case no87 counts on Windows", .machines = on_wine, .tail = "", .env = {"no87=x"}},
        {.out = "x\r\n" + kUsage});
    add({.name = "DOS 2.00 is refused",
         .machines = on_both,
         .tail = "",
         .dos_major = 2,
         .dos_minor = 0,
         .break_on = true},
        {.exit_code = 255, .out = kOldDos, .vectors_unchanged = true, .break_after = 1});
    add({.name = "DOS 2.10 is accepted", .machines = on_both, .tail = "", .dos_major = 2, .dos_minor = 10},
        {.out = kUsage});
    add({.name = "DOS 1 ends at once", .machines = on_sim, .tail = "", .dos_major = 1, .dos_minor = 0},
        {.exit_code = std::nullopt, .out = "", .vectors_unchanged = true});
    return rows;
}

class StartupAndUsage : public OnEveryMachine {};
TEST_P(StartupAndUsage, Rows) { check_rows_on(GetParam(), startup_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(StartupAndUsage);

}  // namespace
}  // namespace cases
