// "/?" asks for the usage screen, as an empty command line does; anything more is a name.
#include <gtest/gtest.h>

#include "tests/both_machines.h"

namespace cases {
namespace {

const std::string kBadName = report_bytes("Bad file name");

std::vector<Row> help_rows() {
    std::vector<Row> rows;
    // A "/?" with more is a name that breaks DOS's rules (64); Windows finds no such file (53).
    auto add = [&](const char* name, const char* tail, Expect expect) {
        Case run{.name = name, .machines = expect.exit_code == 64 ? on_both : on_all, .tail = tail};
        run.files = {{"MYBAT.BAT", crlf_lines({"/?", "INTERPRETER=REM", "OPTIONS=NONE", "x"})}};
        expect.files = {{"VORDAX.OUT", std::nullopt}};
        rows.push_back({run, expect});
    };
    add("/? alone", " /?", {.out = usage_screen_bytes()});
    add("/? between blanks", "   /?   ", {.out = usage_screen_bytes()});
    add("/? without a blank before it", "/?", {.out = usage_screen_bytes()});
    add("/? and more", " /? X", {.exit_code = 64, .out = kBadName});
    add("/? before a tag is a name", " /?[NAME]", {.exit_code = 64, .out = kBadName});
    add("/?? is a name", " /??", {.exit_code = 64, .out = kBadName});
    return rows;
}

class HelpOption : public OnEveryMachine {};
TEST_P(HelpOption, Rows) { check_rows_on(GetParam(), help_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(HelpOption);

}  // namespace
}  // namespace cases
