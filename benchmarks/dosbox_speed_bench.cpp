// Prints how fast VORDAXIL extracts a section from the end of a 1 MB batch file under DOSBox,
// against TYPE of the same file to NUL, in the same DOSBox run. Figures only.
//
// TICKS.COM runs before and after every command and appends the BIOS tick count to TICKS.LOG:
// that is time inside DOS (emulated time, 18.2 ticks a second). While DOSBox runs, the host
// notes when TICKS.LOG grows: that is host wall time between the same points, without DOSBox's
// start-up. DOSBox's TYPE is part of its own shell, carried out by the host without emulated
// instructions, so TYPE costs next to no emulated time: the ratio is given in host wall time.
//
// VORDAXIL runs the whole job: with COMSPEC=C:\CHILD.COM and CHILD.COM as the interpreter it
// reads the file, writes C:\VORDAX.OUT and starts CHILD.COM, which reads that file and ends.
#include <algorithm>
#include <cstdio>

#include "benchmarks/bench_support.h"

namespace {

using namespace bench;

constexpr uint32_t kBatchBytes = 1 << 20;
constexpr int kRounds = 3;
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr double kGoalRatio = 1.5;

std::vector<uint32_t> ticks_of(const std::string& log) {
    std::vector<uint32_t> ticks;
    for (size_t at = 0; at + 4 <= log.size(); at += 4)
        ticks.push_back(uint8_t(log[at]) | uint8_t(log[at + 1]) << 8 | uint8_t(log[at + 2]) << 16 |
                        uint32_t(uint8_t(log[at + 3])) << 24);
    return ticks;
}

}  // namespace

int main() {
    std::printf("3. Extraction speed in DOSBox (cycles=%s, core=normal), 1 MB batch file\n",
                kDosboxCycles);
    if (!dosbox_installed()) {
        std::printf("  not measured: DOSBox or timeout is not installed\n");
        return 1;
    }
    TempFolder c_drive;
    std::string why;
    if (!copy_program(exe_path(), c_drive.path() / "VORDAXIL.EXE", &why) ||
        !copy_program(child_path(), c_drive.path() / "CHILD.COM", &why) ||
        !copy_program(ticks_path(), c_drive.path() / "TICKS.COM", &why)) {
        std::printf("  not measured: %s\n", why.c_str());
        return 1;
    }
    BigBatch batch = big_batch(kBatchBytes, "C:\\CHILD.COM");
    write_file(c_drive.path() / "BIG.BAT", batch.bytes);

    // Points: 0 start, 1 after an empty step; then per round: after VORDAXIL, after TYPE.
    std::vector<std::string> lines = {"SET COMSPEC=C:\\CHILD.COM", "TICKS", "TICKS"};
    for (int round = 0; round < kRounds; ++round) {
        lines.push_back("VORDAXIL BIG[RUN]");
        lines.push_back("TICKS");
        lines.push_back("TYPE BIG.BAT > NUL");
        lines.push_back("TICKS");
    }
    const size_t points = 2 + 2 * kRounds;
    DosboxRun run = run_dosbox(c_drive.path(), lines, "TICKS.LOG", 120, 4);
    std::vector<uint32_t> ticks = ticks_of(read_file(c_drive.path() / "TICKS.LOG").value_or(""));
    std::optional<std::string> script = read_file(c_drive.path() / "VORDAX.OUT");
    if (!run.ended || ticks.size() != points) {
        std::printf("  not measured: the DOSBox run left %zu of %zu tick records\n", ticks.size(), points);
        return 1;
    }
    if (script != batch.script) std::printf("  warning: C:\\VORDAX.OUT is not the section's script\n");
    // The host sees the log grow; two records written within the same instant count as one,
    // and then only the figures taken inside DOS are given.
    const bool wall_seen = run.watched_changes.size() == points;

    uint32_t tool_ticks = 0, type_ticks = 0;
    double tool_wall = 0, type_wall = 0, best_tool = 1e9, best_type = 1e9;
    const std::vector<double>& at = run.watched_changes;
    for (int round = 0; round < kRounds; ++round) {
        size_t p = 2 + 2 * round;
        tool_ticks += ticks[p] - ticks[p - 1];
        type_ticks += ticks[p + 1] - ticks[p];
        if (!wall_seen) continue;
        tool_wall += at[p] - at[p - 1];
        type_wall += at[p + 1] - at[p];
        best_tool = std::min(best_tool, at[p] - at[p - 1]);
        best_type = std::min(best_type, at[p + 1] - at[p]);
    }
    const uint32_t empty_ticks = ticks[1] - ticks[0];
    auto ms = [](double seconds) { return fixed(seconds * 1000, 1) + " ms"; };
    auto tick_ms = [&](uint32_t count) {
        return grouped(count) + " ticks = " + fixed(count / kTicksPerSecond * 1000, 0) + " ms";
    };
    std::printf("  %s (%s lines, section at the end), %d rounds of each; per round:\n",
                bytes_text(kBatchBytes).c_str(), grouped(batch.lines).c_str(), kRounds);
    auto per_round = [&](uint32_t count) {
        return grouped(count) + " ticks in " + std::to_string(kRounds) + " rounds = " +
               fixed(count / kTicksPerSecond * 1000 / kRounds, 0) + " ms a round";
    };
    figure("VORDAXIL BIG[RUN], inside DOS", per_round(tool_ticks));
    figure("TYPE BIG.BAT > NUL, inside DOS", per_round(type_ticks));
    figure("VORDAXIL lines per second, inside DOS",
           tool_ticks ? grouped(int64_t(batch.lines * kRounds / (tool_ticks / kTicksPerSecond))) : "-");
    if (!wall_seen) {
        std::printf("  host wall time not measured this run: %zu of %zu log changes seen\n",
                    run.watched_changes.size(), points);
        figure("whole DOSBox start, host wall time", fixed(run.seconds, 2) + " s");
        return 0;
    }
    const double empty_wall = at[1] - at[0];
    figure("VORDAXIL BIG[RUN], host wall time", ms(tool_wall / kRounds) + " (mean), " + ms(best_tool) + " (best)");
    figure("TYPE BIG.BAT > NUL, host wall time", ms(type_wall / kRounds) + " (mean), " + ms(best_type) + " (best)");
    figure("an empty step (TICKS alone), host wall time", ms(empty_wall) + ", " + tick_ms(empty_ticks));
    const double ratio = tool_wall / type_wall;
    figure("ratio VORDAXIL / TYPE, host wall time", fixed(ratio, 2));
    figure("goal: at most 1.5", ratio <= kGoalRatio ? "met" : "NOT met");
    figure("VORDAXIL lines per second, host wall time",
           grouped(int64_t(batch.lines * kRounds / tool_wall)));
    figure("whole DOSBox start, host wall time", fixed(run.seconds, 2) + " s");
    return 0;
}
