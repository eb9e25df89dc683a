// The launch on the simulated machine, where the child can look at the machine while it runs:
// memory, vectors and Ctrl-Break given back before it, taken again after it, and the failures.
#include <gtest/gtest.h>

#include "tests/harness/every_machine.h"
#include "tests/harness/sim_machine.h"

namespace {

using cases::Case;

Case job(const std::string& options = "OPT") {
    Case run{.name = "launch", .tail = " B[RUN]"};
    run.files = {{"B.BAT", cases::crlf_lines({"[RUN]", "I=PROG", "O=" + options, "script"})}};
    return run;
}

const sim::ChildRun& only_child() {
    const auto& children = sim::machine().children;
    EXPECT_EQ(children.size(), 1u);
    static sim::ChildRun none;
    return children.empty() ? none : children.front();
}

// While the child runs, the machine is as before the tool: break state, vectors 00h, 04h, 24h,
// 08h, 09h, 1Ch, EFh, F0h; after the end too.
TEST(Launch, TheChildSeesTheMachineAsItWas) {
    Case run = job();
    run.break_on = true;
    std::array<machine::FarPtr, 256> found{};
    cases::Outcome outcome = run_on_sim(run, [&found](sim::Machine& m) {
        for (int n = 0; n < 256; ++n) found[n] = m.vector(static_cast<uint8_t>(n));
    });
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
    const sim::ChildRun& child = only_child();
    EXPECT_EQ(child.context.break_state, 1);
    for (uint8_t n : {0x00, 0x04, 0x08, 0x09, 0x1C, 0x24, 0xEF, 0xF0}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(child.context.vectors[n] == found[n]);
        EXPECT_TRUE(sim::machine().vector(n) == found[n]);
    }
    EXPECT_EQ(outcome.break_after, 1);
    for (const sim::VectorChange& change : sim::machine().vector_changes)
        EXPECT_FALSE(change.interrupts_enabled) << "vector " << int(change.number) << " changed with interrupts on";
}

// The child gets the memory the tool does not need: the block ends just above the live strings,
// so the child finds more than all memory less a whole data segment and the tool's code.
TEST(Launch, TheChildGetsTheMemory) {
    cases::Outcome outcome = run_on_sim(job());
    ASSERT_EQ(outcome.exit_code, 0);
    uint32_t conventional = uint32_t(sim::kMemoryTop - sim::kPspSegment) * 16;
    uint32_t child_free = uint32_t(only_child().context.largest_free) * 16;
    uint32_t kept_at_most = uint32_t(sim::kDataSegment - sim::kPspSegment) * 16 + 0x10000;
    EXPECT_GT(child_free + uint32_t(sim::machine().child_paragraphs) * 16, conventional - kept_at_most);
}

// A command text over 124 characters is refused before memory or vectors are touched.
TEST(Launch, TooLongIsRefusedBeforeAnythingMoves) {
    auto counts = [](const Case& run) {
        cases::Outcome outcome = run_on_sim(run);
        const sim::Machine& m = sim::machine();
        return std::make_tuple(outcome.exit_code, m.count(sim::Call::resize_block), m.count(sim::Call::set_vector));
    };
    auto [quiet_exit, quiet_resizes, quiet_vectors] = counts([] {
        Case run = job();
        run.files = {{"B.BAT", "[OTHER]\r\n"}};
        return run;
    }());
    auto [long_exit, long_resizes, long_vectors] = counts(job(std::string(106, 'X')));  // "PROG " + 106 + 14: 125
    EXPECT_EQ(quiet_exit, 1);
    EXPECT_EQ(long_exit, 5);
    EXPECT_EQ(long_resizes, quiet_resizes);
    EXPECT_EQ(long_vectors, quiet_vectors);
    EXPECT_TRUE(sim::machine().children.empty());
}

TEST(Launch, WithoutComspecTheRootCommandComRuns) {
    cases::Outcome outcome = run_on_sim(job());
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(only_child().context.program, "C:\\COMMAND.COM");
    EXPECT_EQ(only_child().context.tail, "/C PROG OPT C:\\VORDAX.OUT");
}

TEST(Launch, TooLittleMemoryForTheChild) {
    cases::Outcome outcome = run_on_sim(job(), [](sim::Machine& m) { m.child_paragraphs = 0x9000; });
    EXPECT_EQ(outcome.exit_code, 7);
    cases::check_outcome({job(), {.exit_code = 7, .out = cases::report_bytes("Out of memory")}}, outcome, "sim");
    EXPECT_EQ(outcome.after.vector, outcome.before.vector);
}

TEST(Launch, No87IsPrintedAgainAfterTheChild) {
    Case run = job();
    run.env = {"NO87=fp off"};
    cases::Outcome outcome = run_on_sim(run);
    EXPECT_EQ(outcome.out, "fp off\r\nfp off\r\n");
}

// A child that leaves the cursor on the last screen row gets one line end after it: the tool's
// cursor ends on the text window's last row, column 1.
TEST(Launch, CursorLeftOnTheLastRowGetsALineEnd) {
    for (uint8_t row : {24, 10}) {
        SCOPED_TRACE(int(row));
        Case run = job();
        run.stdout_redirected = false;
        cases::Outcome outcome = run_on_sim(run, [row](sim::Machine& m) {
            m.programs["C:\\COMMAND.COM"] = [row](sim::ChildContext&) {
                sim::machine().set_cursor(0, row, 5);
                return uint8_t(0);
            };
        });
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(outcome.cursor_row, row == 24 ? 23 : row);
        EXPECT_EQ(outcome.cursor_column, row == 24 ? 0 : 5);
    }
}

// On a machine whose second interrupt controller hangs on IRQ 2 (model byte FCh) IRQ 2 is
// unmasked from start-up on; every other bit of the mask, and the mask on other machines, stays.
TEST(Launch, OnlyIrq2IsUnmaskedAndOnlyWhereTheModelNeedsIt) {
    struct Row {
        uint8_t model, mask_at_load, mask_after;
    };
    for (const Row& row :
         {Row{0xFC, 0xBC, 0xB8}, Row{0xFC, 0xB8, 0xB8}, Row{0xFC, 0xFE, 0xFA}, Row{0xFE, 0xBC, 0xBC}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(row.model) << " " << int(row.mask_at_load));
        uint8_t mask_for_child = 0;
        Case run = job();
        cases::Outcome outcome = run_on_sim(run, [&](sim::Machine& m) {
            m.byte_at(0xF000, 0xFFFE) = row.model;
            m.port_21 = row.mask_at_load;
            m.programs["C:\\COMMAND.COM"] = [&mask_for_child](sim::ChildContext&) {
                mask_for_child = sim::machine().port_21;
                return uint8_t(0);
            };
        });
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(mask_for_child, row.mask_after);
        EXPECT_EQ(sim::machine().port_21, row.mask_after);
    }
}

// The interpreter's file is opened and closed before anything is given back, while the tool's
// critical-error handler is in place: a critical error there is the tool's own report (a floppy
// drive with no disk: FreeDOS raises general failure, 0Ch), any DOS error a refused start (5);
// memory and every vector stay as a run that ends before the launch leaves them.
TEST(Launch, TheInterpreterIsProbedBeforeAnythingIsGivenBack) {
    run_on_sim(job(), [](sim::Machine& m) { m.log_calls = true; });
    uint32_t probe = 0, opens = 0;
    for (const sim::CallRecord& r : sim::machine().log)
        if (r.call == sim::Call::open && (++opens, r.target.program)) probe = opens;
    ASSERT_NE(probe, 0u) << "no open of the interpreter's file";

    auto counts = [] {
        const sim::Machine& m = sim::machine();
        return std::make_pair(m.count(sim::Call::resize_block), m.count(sim::Call::set_vector));
    };
    Case quiet = job();
    quiet.files = {{"B.BAT", "[OTHER]\r\n"}};
    run_on_sim(quiet);
    const auto quiet_counts = counts();

    struct Way {
        const char* name;
        sim::FaultKind kind;
        uint16_t dos_error;
        uint8_t code;
        bool character_device;
        int exit_code;
        const char* text;
    };
    using sim::FaultKind;
    for (const Way& way : {
             Way{"drive not ready", FaultKind::critical_error, 0, 0x02, false, 71, "Disk not ready"},
             Way{"general failure", FaultKind::critical_error, 0, 0x0C, false, 57, "Device I/O error"},
             Way{"device not ready", FaultKind::critical_error, 0, 0x02, true, 24, "Device timeout"},
             Way{"no such file", FaultKind::dos_error, 2, 0, false, 5, "Illegal function call"},
             Way{"no such folder", FaultKind::dos_error, 3, 0, false, 5, "Illegal function call"},
             Way{"access denied", FaultKind::dos_error, 5, 0, false, 5, "Illegal function call"},
             Way{"no such drive", FaultKind::dos_error, 15, 0, false, 5, "Illegal function call"},
         }) {
        SCOPED_TRACE(way.name);
        Case run = job();
        run.break_on = true;
        cases::Outcome outcome = run_on_sim(run, [&](sim::Machine& m) {
            m.faults.push_back({.call = sim::Call::open,
                                .at = probe,
                                .kind = way.kind,
                                .dos_error = way.dos_error,
                                .critical_code = way.code,
                                .character_device = way.character_device});
        });
        cases::check_outcome({run,
                              {.exit_code = way.exit_code,
                               .out = cases::report_bytes(way.text),
                               .vectors_unchanged = true,
                               .break_after = 1}},
                             outcome, "sim");
        EXPECT_TRUE(sim::machine().children.empty());
        EXPECT_EQ(counts(), quiet_counts) << "memory resized or vectors set as a run that ends before the launch";
        EXPECT_EQ(sim::machine().handles_left_open, 0);
    }
}

// A program file without extension goes to DOS, which loads it; with a "." and nothing after it
// the name has no extension either.
TEST(Launch, AComspecWithoutExtensionRuns) {
    for (const char* comspec : {"C:\\CHILDPRG", "C:\\CHILDPRG."}) {
        SCOPED_TRACE(comspec);
        Case run = job();
        run.env = {std::string("COMSPEC=") + comspec};
        cases::Outcome outcome =
            run_on_sim(run, [](sim::Machine& m) { m.programs["C:\\CHILDPRG"] = m.programs.at("C:\\CHILD.COM"); });
        EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
        EXPECT_EQ(only_child().context.program, "C:\\CHILDPRG");
    }
}

// Memory failures around the child are start-up errors in the short form.
TEST(Launch, MemoryFailuresAroundTheChild) {
    struct Failure {
        uint32_t resize;  // which resize call fails: the fourth shrinks before the child
        uint16_t dos_error;
        const char* report;
        int exit_code;
    };
    for (Failure f :
         {Failure{4, 7, "\r\nDOS memory-arena error\r\n", 255}, Failure{4, 9, "\r\nFar heap corrupt\r\n", 255}}) {
        SCOPED_TRACE(std::to_string(f.resize) + "/" + std::to_string(f.dos_error));
        cases::Outcome outcome = run_on_sim(job(), [&f](sim::Machine& m) {
            m.faults.push_back({.call = sim::Call::resize_block, .at = f.resize, .dos_error = f.dos_error});
        });
        EXPECT_EQ(outcome.exit_code, f.exit_code);
        EXPECT_EQ(outcome.out, f.report);
    }
}

}  // namespace
