// The DOSBox harness itself. First with CHILD.COM standing in for the tool, which reports the
// tail it got and the script file it found and ends with the code its tail names; then a few
// runs of the real VORDAXIL.EXE: the usage screen redirected and on the screen, and the key
// wait after a fatal error report.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <iterator>

#include "tests/dosbox/dosbox_machine.h"

namespace cases {
namespace {

// Only the beginning of the usage text; the comparison below stops at this length, so what follows
// it is not checked.
const std::string kUsageHead =
    "\r\nRUNS SCRIPTS EMBEDDED IN BATCH FILES\r\n====================================\r\n\r\n"
    "For more information please visit my site.\r\n";

// Each screen word holds the character in its low byte and the attribute in its high byte.
// Trailing blanks are cut; on a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the result is empty. The outcome must hold a recorded screen.
std::string row_text(const Outcome& outcome, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(outcome.screen[row * 80 + column] & 0xFF);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

uint8_t row_attribute(const Outcome& outcome, int row) { return static_cast<uint8_t>(outcome.screen[row * 80] >> 8); }

// The command tail as it lies in the PSP: a length byte that does not count the closing carriage
// return, the text, then the return. " /E3" becomes 4, the four characters, and "\r".
std::string dos_tail(const std::string& bytes) { return static_cast<char>(bytes.size()) + bytes + '\r'; }

class ChildAsTool : public ::testing::Test {
protected:
    void SetUp() override {
        // CHILD.COM is laid under the name VORDAXIL.EXE. DOS tells the two program formats apart
        // by the first bytes, not the extension. Set before the availability check, so these tests
        // do not need the real tool to be built.
        options.exe = options.child;
        std::string why;
        if (!dosbox_available(&why, options)) GTEST_SKIP() << why;
    }
    DosboxOptions options;
};

// All four cases go in one table, so the first three share a DOSBox start, and their order
// matters: the second proves that the first one's VORDAX.OUT is gone. The fourth is refused while
// the table is prepared and never reaches DOSBox.
TEST_F(ChildAsTool, TailExitCodeScriptFileAndIsolation) {
    Case given_script;
    given_script.name = "tail and exit code, with a script file";
    given_script.tail = " X /E7 tail\tend ";
    given_script.files = {{"VORDAX.OUT", "A\r\nB\r\n"}, {"KEEP.TXT", "same"}};
    Case no_script;
    no_script.name = "the script file of the case before is not seen";
    no_script.tail = " /e300";
    Case in_folder;
    in_folder.name = "a current folder of its own";
    in_folder.dirs = {"SUB", "SUB\\DEEP"};
    in_folder.files = {{"SUB\\DEEP\\IN.TXT", "x"}};
    in_folder.current_dir = "SUB\\DEEP";
    in_folder.break_on = true;
    Case not_83;
    not_83.name = "a file name DOSBox cannot hold";
    not_83.files = {{"longfilename.txt", ""}};

    std::vector<Outcome> outcomes = run_on_dosbox({given_script, no_script, in_folder, not_83}, options);
    ASSERT_EQ(outcomes.size(), 4u);
    // Expected files of the three cases that run. The copies of the two programs are missing here
    // because the harness reports them only when the case laid them itself.
    const std::map<std::string, std::string> files[] = {
        {{"CHILD.LOG", ""}, {"VORDAX.OUT", "A\r\nB\r\n"}, {"KEEP.TXT", "same"}},
        {{"CHILD.LOG", ""}},
        {{"CHILD.LOG", ""}, {"SUB\\DEEP\\IN.TXT", "x"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].machine_error, "");
        std::map<std::string, std::string> found = outcomes[i].files;
        ASSERT_EQ(found.count("CHILD.LOG"), 1u);
        // The log's contents are checked further down, so they are blanked for the comparison. The
        // count comes first because operator[] would create a missing entry and hide its absence.
        found["CHILD.LOG"] = "";
        EXPECT_EQ(found, files[i]) << "the case's files, CHILD.LOG, and nothing of the harness";
        EXPECT_EQ(outcomes[i].after.vector, outcomes[i].before.vector);
        EXPECT_EQ(outcomes[i].break_after, outcomes[i].break_before);
    }
    EXPECT_NE(outcomes[3].machine_error, "");

    auto first = read_child_log(outcomes[0].files["CHILD.LOG"]);
    ASSERT_TRUE(first && first->size() == 1);
    EXPECT_EQ((*first)[0].tail, dos_tail(given_script.tail));
    EXPECT_EQ((*first)[0].script, std::optional<std::string>("A\r\nB\r\n"));
    EXPECT_EQ((*first)[0].exit_code, 7);
    // Counted in 16-byte paragraphs, so 0x1000 is 64 KB.
    EXPECT_GT((*first)[0].largest_free, 0x1000) << "the child has memory to run in";
    EXPECT_EQ(outcomes[0].exit_code, 7);
    EXPECT_EQ(outcomes[0].out, "");

    auto second = read_child_log(outcomes[1].files["CHILD.LOG"]);
    ASSERT_TRUE(second && second->size() == 1);
    // A log length of 0xFFFF marks a script file that was not found; an empty file would give an
    // empty string instead.
    EXPECT_EQ((*second)[0].script, std::nullopt);
    // An exit code is one byte, so /e300 ends with 44.
    EXPECT_EQ(outcomes[1].exit_code, 300 % 256);

    EXPECT_EQ(outcomes[2].exit_code, 0);
    EXPECT_EQ(outcomes[2].break_before, 1);
}

// The hanging case sits in the middle on purpose. The first start records case one and is stopped
// at case two, which gets the error; case three was not reached and runs in a second start.
TEST_F(ChildAsTool, AHungCaseLosesOnlyItself) {
    Case quick;
    quick.name = "a case that ends";
    quick.tail = " /E3";
    Case hangs;
    hangs.name = "a program that never ends";
    // The case's own VORDAXIL.EXE takes the place of the tool, since the harness does not copy
    // over a file the case laid.
    hangs.files = {{"VORDAXIL.EXE", "\xEB\xFE"}};  // jmp $
    // The limit covers a whole DOSBox start, not one case. Without it this table would wait 15
    // seconds for the hang.
    options.time_limit_seconds = 2;
    std::vector<Outcome> outcomes = run_on_dosbox({quick, hangs, quick}, options);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].exit_code, 3);
    EXPECT_NE(outcomes[1].machine_error, "");
    EXPECT_EQ(outcomes[2].machine_error, "");
    EXPECT_EQ(outcomes[2].exit_code, 3);
}

class RealTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!dosbox_available(&why, options)) GTEST_SKIP() << why;
    }
    DosboxOptions options;
};

TEST_F(RealTool, UsageScreenKeyWaitAndScreen) {
    Case redirected;
    redirected.name = "usage screen, standard output to a file";
    Case on_screen;
    on_screen.name = "usage screen on the screen, cursor on row 1";
    on_screen.stdout_redirected = false;
    // Differs from the 0x07 the tool's output is expected to have, so the checks can tell rows
    // left alone from rows written.
    on_screen.fill_attribute = 0x1E;
    on_screen.screen_text = {"C:\\>VORDAXIL"};
    on_screen.cursor_row = 1;
    Case key_wait;
    key_wait.name = "missing batch file on the console: the report and the key wait";
    key_wait.tail = " NOSUCH[X]";
    key_wait.stdout_redirected = false;
    // Exactly one key: keys_left of 0 shows it was consumed, and a wait for a second one would set
    // machine_error.
    key_wait.keys = "\r";

    std::vector<Outcome> outcomes = run_on_dosbox({redirected, on_screen, key_wait}, options);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.machine_error, "");
        EXPECT_EQ(outcome.after.vector, outcome.before.vector);
        // the tool keeps the timer-tick vector it found there, and leaves it
        EXPECT_EQ(outcome.after.at_0512, outcome.before.vector.at(0x1C));
    }

    EXPECT_EQ(outcomes[0].exit_code, 0);
    EXPECT_EQ(outcomes[0].out.compare(0, kUsageHead.size(), kUsageHead), 0) << outcomes[0].out;
    EXPECT_EQ(outcomes[0].files.size(), 0u) << "the usage screen writes no file";

    const Outcome& screen = outcomes[1];
    EXPECT_EQ(screen.exit_code, 0);
    EXPECT_EQ(row_text(screen, 0), "C:\\>VORDAXIL");
    EXPECT_EQ(row_attribute(screen, 0), 0x1E);
    EXPECT_EQ(row_text(screen, 1), "");
    // The cursor starts on row 1 and the text opens with a line break, so the title lands on row
    // 2, its underline on row 3, a blank on row 4 and the next sentence on row 5.
    EXPECT_EQ(row_text(screen, 2), "RUNS SCRIPTS EMBEDDED IN BATCH FILES");
    EXPECT_EQ(row_attribute(screen, 2), 0x07);
    EXPECT_EQ(row_text(screen, 5), "For more information please visit my site.");
    EXPECT_EQ(screen.cursor_row, 8);
    EXPECT_EQ(screen.cursor_column, 0);

    const Outcome& report = outcomes[2];
    EXPECT_EQ(report.exit_code, 53);
    EXPECT_EQ(report.keys_left, 0);
    EXPECT_EQ(report.files.count("VORDAX.OUT"), 0u);
    bool shown = false;
    for (int row = 0; row < 25; ++row)
        shown = shown || row_text(report, row).find("Hit any key to return to system") == 0;
    EXPECT_TRUE(shown);
}

// The same batch file is launched by two routes, and both must leave the same log, script and exit
// code.
TEST_F(RealTool, LaunchThroughTheEnvironmentGiven) {
    const std::string batch = "@ECHO OFF\r\n[RUN]\r\nI=C:\\CHILD.COM\r\nO=/E9 OPT\r\nline1\r\nline2\r\n[ENDSCRIPT]\r\n";
    Case comspec;
    comspec.name = "COMSPEC from the case's environment";
    comspec.tail = " MYBAT[RUN]";
    comspec.files = {{"MYBAT.BAT", batch}};
    comspec.env = {"COMSPEC=C:\\CHILD.COM"};
    std::ifstream child(options.child, std::ios::binary);
    Case no_comspec = comspec;
    no_comspec.name = "no COMSPEC at all: \\COMMAND.COM of the current drive";
    no_comspec.env = {"COMSPEC"};
    // CHILD.COM under the name COMMAND.COM, so the fallback route also writes a CHILD.LOG to
    // check.
    no_comspec.files.push_back({"COMMAND.COM", std::string(std::istreambuf_iterator<char>(child), {})});

    std::vector<Outcome> outcomes = run_on_dosbox({comspec, no_comspec}, options);
    ASSERT_EQ(outcomes.size(), 2u);
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.machine_error, "");
        EXPECT_EQ(outcome.files.count("VORDAX.OUT"), 1u);
        auto found = outcome.files.find("CHILD.LOG");
        // A missing log is read as empty, which parses to no records, so the size check below
        // reports it.
        auto log = read_child_log(found == outcome.files.end() ? "" : found->second);
        ASSERT_TRUE(log && log->size() == 1);
        // Built from the interpreter line, the options line and the path of the extracted script:
        // 37 characters, so the tail's length byte is 37.
        EXPECT_EQ((*log)[0].tail, dos_tail("/C C:\\CHILD.COM /E9 OPT C:\\VORDAX.OUT"));
        EXPECT_EQ((*log)[0].script, std::optional<std::string>("line1\r\nline2\r\n"));
        EXPECT_EQ(outcome.exit_code, 9) << "the interpreter's exit code";
    }
}

}  // namespace
}  // namespace cases
