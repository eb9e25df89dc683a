// examples/SAMPLE.BAT runs its section with "VORDAXIL %0[GREETING]": from another folder %0 is
// the path it was started by, or its name alone when it was found along PATH. Each of those
// arguments finds it. (The release tests run the packaged copy itself in DOSBox.)
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"

namespace cases {
namespace {

std::vector<Row> sample_rows() {
    std::optional<std::string> sample = read_bytes(VORDAXIL_EXAMPLES_DIR "/SAMPLE.BAT");
    EXPECT_TRUE(sample) << "examples/SAMPLE.BAT cannot be read";
    const std::string greeting = "Hello from a script kept inside SAMPLE.BAT.\r\n"
                                 "  Its lines reach C:\\VORDAX.OUT exactly as written,\r\n"
                                 "\ttabs, blanks and lower case included.\r\n";
    auto row = [&](std::string name, std::string tail, std::vector<std::string> env) {
        Case run{.name = std::move(name), .machines = on_both, .tail = std::move(tail)};
        run.files = {{"DOC\\SAMPLE.BAT", sample.value_or("")}};
        run.dirs = {"DOC", "WORK"};
        run.current_dir = "WORK";
        run.env = std::move(env);
        run.env.push_back("COMSPEC=C:\\CHILD.COM");
        return Row{run,
                   {.out = "",
                    .files = {{"VORDAX.OUT", greeting}},
                    .child_tails = std::vector<std::string>{child_tail_for("TYPE  C:\\VORDAX.OUT")}}};
    };
    return {
        row("started from another folder by its path", " \\DOC\\SAMPLE.BAT[GREETING]", {}),
        row("started from another folder by a relative path", " ..\\DOC\\SAMPLE.BAT[GREETING]", {}),
        row("started by its name along PATH", " SAMPLE[GREETING]", {"PATH=C:\\DOC"}),
    };
}

class SampleBatchFile : public OnEveryMachine {};
TEST_P(SampleBatchFile, FoundByItsOwnName) { check_rows_on(GetParam(), sample_rows()); }
INSTANTIATE_ON_EVERY_MACHINE(SampleBatchFile);

}  // namespace
}  // namespace cases
