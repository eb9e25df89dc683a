// Prints how fast VORDAXIL extracts a section under DOSBox, in emulated cycles, against REFX.COM,
// a minimal extractor written by hand in assembly (benchmarks/reference_extractor.S) that does
// the same observable work on the same files without the launch, copying the script as runs of
// the block; the fixed cost of one run against REFF.COM, the same built to take over, give back
// and launch the interpreter through COMSPEC as the tool does. Figures only.
//
// Everything runs in one DOSBox start with core=normal and a fixed cycle count, where a cycle is
// one emulated instruction (or one iteration of a REP string instruction). TIMER.COM starts each
// program and reads the timer chip before and after it (channel 0 in mode 2, a step every
// 1/1,193,182 s), so a time covers the program's load, its run and its end, not the batch file
// around it. Each case runs in several rounds, the tool and the reference alternating; the
// minimum and the median are given. Two calibration runs show what DOSBox charges for the DOS
// file I/O alone (reading 1 MB, writing 1 MB, in 512-byte blocks), which both programs pay.
//
// Before the rounds, the three programs run on random batch files full of CR, LF, NUL, Ctrl-Z and
// tags, and must write the same script file bytes: the yardsticks follow the same rules.
#include <algorithm>
#include <cstdio>
#include <random>

#include "benchmarks/bench_support.h"

namespace {

using namespace bench;

constexpr int kRounds = 5;
constexpr int kRandomFiles = 40;
constexpr double kCyclesPerMs = 300000;       // the fixed cycle count of kDosboxCycles
constexpr double kDefaultCyclesPerMs = 3000;  // DOSBox's default speed, about a 386's
constexpr double kStepsPerSecond = 1193182.0;
constexpr double kCyclesPerStep = kCyclesPerMs * 1000 / kStepsPerSecond;
constexpr size_t kRecordSize = 14;

const std::string kHeader = "[RUN]\r\nINTERPRETER=X\r\nOPTIONS=NONE\r\n";

struct SpeedCase {
    const char* what;
    const char* file;  // on C:, without .BAT
    std::string bytes;
    std::string script;  // what the script file must hold
    double goal;         // the ratio to reach, 0 for none
    const char* reference = "REFX.COM";
    double cycle_goal = 0;  // the tool's median to stay within, 0 for none
};

// About 1 MB of ordinary lines as the script of a section at the top.
SpeedCase copied_case(uint32_t size) {
    SpeedCase c{"1 MB, section at the top, about 1 MB copied", "COPIED", kHeader, "", 1.5, "REFX.COM"};
    char line[96];
    for (uint32_t n = 1;; ++n) {
        int length = std::snprintf(line, sizeof line, "ECHO script line %06u of a long section\r\n", n);
        if (c.bytes.size() + length + 13 > size) break;
        c.bytes.append(line, length);
        c.script.append(line, length);
    }
    c.bytes += "[ENDSCRIPT]\r\n";
    return c;
}

// A batch file of random lines made of the bytes with rules of their own.
std::string random_batch(std::mt19937& random) {
    // clang-format off
    static const std::vector<std::string> pieces = {
        "[RUN]", " [run] ", "[Run]\t", "INTERPRETER=X", "OPTIONS=NONE", "=", "x=y", "[ENDSCRIPT]",
        "  [endscript]  ", "[ENDSCRIPT", "REM a line", " ", "a", "\r", "\n", "\r\n", "\r\n",
        "\r\n", "\n\r", std::string(1, '\0'), "\x1a", "[", "]", "\xe9\xff\x01"};
    // clang-format on
    std::string bytes;
    const size_t target = random() % 6000;
    while (bytes.size() < target) {
        size_t pick = random() % (pieces.size() + 2);
        if (pick == pieces.size()) {
            bytes += std::string(200 + random() % 400, 'L');  // past the 255-byte work area
        } else if (pick == pieces.size() + 1) {
            bytes += kHeader;
        } else {
            const std::string& piece = pieces[pick];
            if (piece == "\x1a" && random() % 8 != 0) continue;  // rarer: it ends the data
            bytes += piece;
        }
    }
    return bytes;
}

struct Time {
    uint64_t steps = 0;
    uint16_t result = 0;  // 4Dh's answer: exit code in the low byte
};

uint64_t steps_at(const std::string& log, size_t at) {
    auto byte = [&](size_t k) { return uint64_t(uint8_t(log[at + k])); };
    uint64_t ticks = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    uint64_t count = byte(4) | byte(5) << 8;
    return ticks * 65536 + (count == 0 ? 0 : 65536 - count);
}

std::vector<Time> times_of(const std::string& log) {
    std::vector<Time> times;
    for (size_t at = 0; at + kRecordSize <= log.size(); at += kRecordSize) {
        Time t;
        t.steps = steps_at(log, at + 6) - steps_at(log, at);
        t.result = uint16_t(uint8_t(log[at + 12]) | uint8_t(log[at + 13]) << 8);
        times.push_back(t);
    }
    return times;
}

struct Figures {
    double min = 0, median = 0;  // cycles
};

Figures figures_of(std::vector<double> cycles) {
    std::sort(cycles.begin(), cycles.end());
    return {cycles.front(), cycles[cycles.size() / 2]};
}

std::string cycles_text(double cycles) {
    if (cycles >= 1e6) return fixed(cycles / 1e6, 2) + " M";
    if (cycles >= 1e3) return fixed(cycles / 1e3, 1) + " k";
    return fixed(cycles, 0);
}

std::string min_median(const Figures& f) { return cycles_text(f.min) + " min, " + cycles_text(f.median) + " median"; }

}  // namespace

int main() {
    std::printf("3. Extraction speed in DOSBox (cycles=%s, core=normal), in emulated cycles\n", kDosboxCycles);
    if (!dosbox_installed()) {
        std::printf("  not measured: DOSBox or timeout is not installed\n");
        return 1;
    }
    TempFolder c_drive;
    const fs::path c = c_drive.path();
    std::string why;
    if (!copy_program(exe_path(), c / "VORDAXIL.EXE", &why) || !copy_program(timer_path(), c / "TIMER.COM", &why) ||
        !copy_program(reference_path(), c / "REFX.COM", &why) ||
        !copy_program(fixed_reference_path(), c / "REFF.COM", &why)) {
        std::printf("  not measured: %s\n", why.c_str());
        return 1;
    }
    // The interpreter: COMSPEC names a program that ends at once.
    write_file(c / "NOP.COM", std::string("\xb8\x00\x4c\xcd\x21", 5));

    std::vector<SpeedCase> cases;
    // clang-format off
    {
        BigBatch end = big_batch(1 << 20, "X");
        cases.push_back({"1 MB, section at the end", "END", end.bytes, end.script, 1.5});
        cases.push_back(copied_case(1 << 20));
        BigBatch small = big_batch(2048, "X");
        cases.push_back({"2 KB, section at the end", "SMALL", small.bytes, small.script, 2.0});
        cases.push_back({"a tiny batch file: the fixed cost of one run (against REFF.COM)", "TINY",
                         kHeader + "REM\r\n[ENDSCRIPT]\r\n", "REM\r\n", 3.0, "REFF.COM", 14000});
    }
    // clang-format on
    for (const SpeedCase& k : cases) write_file(c / (std::string(k.file) + ".BAT"), k.bytes);

    std::vector<std::string> lines = {"SET COMSPEC=C:\\NOP.COM"};
    // The random files first: each program's script file kept as Tn.OUT, Rn.OUT and Fn.OUT.
    std::mt19937 random(14);
    std::vector<std::string> random_files;
    for (int n = 0; n < kRandomFiles; ++n) {
        random_files.push_back(random_batch(random));
        const std::string name = "Z" + std::to_string(n);
        write_file(c / (name + ".BAT"), random_files.back());
        for (const char* line : {"IF EXIST VORDAX.OUT DEL VORDAX.OUT", "IF EXIST REFX.OUT DEL REFX.OUT"})
            lines.push_back(line);
        lines.push_back("VORDAXIL " + name + "[RUN]");
        lines.push_back("REFX " + name + "[RUN]");
        lines.push_back("IF EXIST VORDAX.OUT COPY VORDAX.OUT T" + std::to_string(n) + ".OUT > NUL");
        lines.push_back("IF EXIST REFX.OUT COPY REFX.OUT R" + std::to_string(n) + ".OUT > NUL");
        lines.push_back("IF EXIST REFX.OUT DEL REFX.OUT");
        lines.push_back("REFF " + name + "[RUN]");
        lines.push_back("IF EXIST REFX.OUT COPY REFX.OUT F" + std::to_string(n) + ".OUT > NUL");
    }
    // Each case once, untimed, each program's script file kept as Tn.OUT, Rn.OUT with n the
    // case's place: the timed runs of each round overwrite one another's.
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string n = std::to_string(100 + k), run = std::string(cases[k].file) + "[RUN]";
        lines.push_back("VORDAXIL " + run);
        lines.push_back("COPY VORDAX.OUT T" + n + ".OUT > NUL");
        lines.push_back(std::string(cases[k].reference) + " " + run);
        lines.push_back("COPY REFX.OUT R" + n + ".OUT > NUL");
    }
    // Then the rounds; the calibration runs and an empty program are timed in each round too.
    const std::vector<std::string> calibration = {"REFX.COM /R END.BAT", "REFX.COM /W", "NOP.COM"};
    for (int round = 0; round < kRounds; ++round) {
        for (const SpeedCase& k : cases) {
            lines.push_back("TIMER VORDAXIL.EXE " + std::string(k.file) + "[RUN]");
            lines.push_back("TIMER " + std::string(k.reference) + " " + std::string(k.file) + "[RUN]");
        }
        for (const std::string& run : calibration) lines.push_back("TIMER " + run);
    }
    DosboxRun run = run_dosbox(c, lines, "TIMES.LOG", 600);
    std::vector<Time> times = times_of(read_file(c / "TIMES.LOG").value_or(""));
    const size_t per_round = cases.size() * 2 + calibration.size();
    if (!run.ended || times.size() != per_round * kRounds) {
        std::printf("  not measured: the DOSBox run left %zu of %zu time records\n", times.size(), per_round * kRounds);
        return 1;
    }

    for (const char* reference : {"R", "F"}) {
        int differing = 0;
        for (int n = 0; n < kRandomFiles; ++n) {
            auto tool = read_file(c / ("T" + std::to_string(n) + ".OUT"));
            auto theirs = read_file(c / (reference + std::to_string(n) + ".OUT"));
            if (tool != theirs) {
                ++differing;
                if (getenv("VORDAXIL_BENCH_KEEP"))
                    std::fprintf(stderr, "Z%d.BAT: the script files of %s differ\n", n, reference);
            }
        }
        figure(std::string("random batch files, same script file bytes, ") + (*reference == 'R' ? "REFX" : "REFF"),
               std::to_string(kRandomFiles - differing) + " of " + std::to_string(kRandomFiles));
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string n = std::to_string(100 + k);
        if (read_file(c / ("T" + n + ".OUT")) != cases[k].script ||
            read_file(c / ("R" + n + ".OUT")) != cases[k].script)
            std::printf("  warning: a script file of \"%s\" is not the section's script\n", cases[k].what);
    }
    int failed_runs = 0;
    for (const Time& t : times) failed_runs += (t.result & 0xFF) != 0;
    if (failed_runs) std::printf("  warning: %d timed runs ended with an exit code other than 0\n", failed_runs);

    auto cycles_of = [&](size_t slot) {
        std::vector<double> cycles;
        for (int round = 0; round < kRounds; ++round)
            cycles.push_back(double(times[round * per_round + slot].steps) * kCyclesPerStep);
        return figures_of(cycles);
    };
    const Figures read_charge = cycles_of(cases.size() * 2), write_charge = cycles_of(cases.size() * 2 + 1),
                  empty = cycles_of(cases.size() * 2 + 2);
    std::printf("  calibration, %d rounds (a step of the timer is %.0f cycles):\n", kRounds, kCyclesPerStep);
    figure("reading 1 MB in 512-byte blocks", min_median(read_charge));
    figure("writing 1 MB in 512-byte blocks", min_median(write_charge));
    figure("starting and ending an empty program", min_median(empty));

    for (size_t k = 0; k < cases.size(); ++k) {
        const SpeedCase& sc = cases[k];
        const Figures tool = cycles_of(2 * k), reference = cycles_of(2 * k + 1);
        const double ratio = tool.median / reference.median;
        std::printf("  %s (%s):\n", sc.what, bytes_text(int64_t(sc.bytes.size())).c_str());
        figure("VORDAXIL", min_median(tool));
        figure("reference", min_median(reference));
        figure(
            "ratio of the medians (of the minimums)",
            fixed(ratio, 2) + " (" + fixed(tool.min / reference.min, 2) + ")" +
                (sc.goal > 0 ? std::string(ratio <= sc.goal ? ", goal <= " : ", goal NOT met: <= ") + fixed(sc.goal, 1)
                             : ""));
        if (sc.cycle_goal > 0)
            figure("VORDAXIL against its own limit", std::string(tool.median <= sc.cycle_goal ? "" : "NOT met: ") +
                                                         "at most " + cycles_text(sc.cycle_goal));
        if (sc.bytes.size() >= (1u << 20) - 64) {
            const double bytes = double(sc.bytes.size());
            const bool copies = sc.script.size() > bytes / 2;
            const double io = read_charge.median + (copies ? write_charge.median : 0);
            figure("cycles a byte, VORDAXIL (reference)",
                   fixed(tool.median / bytes, 1) + " (" + fixed(reference.median / bytes, 1) + ")");
            figure("above DOSBox's I/O charge, VORDAXIL (reference)",
                   fixed((tool.median - io) / bytes, 1) + " (" + fixed((reference.median - io) / bytes, 1) + ")");
            figure("VORDAXIL at 3,000 cycles/ms (DOSBox's default)",
                   fixed(tool.median / kDefaultCyclesPerMs / 1000, 2) + " s");
        } else {
            figure("VORDAXIL at 3,000 cycles/ms (DOSBox's default)",
                   fixed(tool.median / kDefaultCyclesPerMs, 1) + " ms");
        }
    }
    figure("whole DOSBox start, host wall time", fixed(run.seconds, 1) + " s");
    return 0;
}
