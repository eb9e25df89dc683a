// Prints how fast the tool extracts a section from the end of a 1 MB batch file on the host,
// over the simulated machine, against mawk, sed, perl and python extracting the same section
// from the same file (benchmarks/extract_section.*), each a whole process. Figures only.
//
//   sim_speed_bench            lines per second of the whole run (best and median of 5), and the others'
//   sim_speed_bench --once     one run inside measured_run(), for callgrind's --toggle-collect
//   sim_speed_bench --write-batch FILE   the batch file, for measuring awk the same way
//
// The machine records no call log during the runs (log_calls off): that is bookkeeping of the
// tests, not work of the tool.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "benchmarks/bench_support.h"
#include "platform/sim/sim.h"
#include "tests/dosbox/case_folder.h"

namespace {

using namespace bench;

constexpr uint32_t kBatchBytes = 1 << 20;
constexpr int kRuns = 5;

// The machine with the batch file on C:, COMSPEC=C:\CHILD.COM and that child as a program
// that ends at once.
void prepare(const BigBatch& batch) {
    sim::reset();
    sim::Machine& m = sim::machine();
    m.set_environment({"COMSPEC=C:\\CHILD.COM"});
    m.add_file("C:\\BIG.BAT", batch.bytes);
    m.programs["C:\\CHILD.COM"] = [](sim::ChildContext&) -> uint8_t { return 0; };
    m.stdout_to_file();
    m.set_command_tail(" BIG[RUN]");
    m.log_calls = false;
    m.call_bound = UINT64_MAX;
    m.step_bound = UINT64_MAX;
}

}  // namespace

// The one run callgrind counts (--toggle-collect=measured_run).
extern "C" __attribute__((noinline)) sim::RunResult measured_run() { return sim::run_tool(); }

namespace {

bool run_went_right(const sim::RunResult& result, const BigBatch& batch) {
    sim::FileNode* out = sim::machine().node("C:\\VORDAX.OUT");
    return result.end == sim::End::terminated && out && out->bytes == batch.script &&
           sim::machine().children.size() == 1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_rates(const char* name, std::vector<double> seconds, uint32_t lines) {
    std::sort(seconds.begin(), seconds.end());
    figure(std::string(name) + ", lines/s", grouped(int64_t(lines / seconds.front())) + " (best), " +
                                                grouped(int64_t(lines / seconds[seconds.size() / 2])) + " (median); " +
                                                fixed(seconds.front() * 1000, 1) + " ms a run");
}

}  // namespace

int main(int argc, char** argv) {
    BigBatch batch = big_batch(kBatchBytes, "C:\\CHILD.COM");
    if (argc == 3 && std::strcmp(argv[1], "--write-batch") == 0) return write_file(argv[2], batch.bytes) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--once") == 0) {
        prepare(batch);
        sim::RunResult result = measured_run();
        std::printf("%s\n", run_went_right(result, batch) ? "ok" : "the run went wrong");
        return run_went_right(result, batch) ? 0 : 1;
    }

    std::printf("4. Host speed over the simulated machine, 1 MB batch file (%s lines)\n", grouped(batch.lines).c_str());
    std::vector<double> tool_seconds;
    for (int run = 0; run < kRuns; ++run) {
        prepare(batch);
        auto start = std::chrono::steady_clock::now();
        sim::RunResult result = measured_run();
        tool_seconds.push_back(seconds_since(start));
        if (!run_went_right(result, batch)) {
            std::printf("  not measured: the run on the simulated machine went wrong (%s)\n", result.failure.c_str());
            return 1;
        }
    }
    std::printf("  (host build type: %s)\n", VORDAXIL_BENCH_BUILD_TYPE[0] ? VORDAXIL_BENCH_BUILD_TYPE : "none");
    print_rates("tool over the sim", tool_seconds, batch.lines);

    // The others, each a whole process on the same file writing the same script file.
    TempFolder folder;
    const fs::path file = folder.path() / "BIG.BAT", out = folder.path() / "VORDAX.OUT";
    write_file(file, batch.bytes);
    const std::string in = "'" + file.string() + "'", to = "'" + out.string() + "'";
    struct Other {
        const char* name;  // the program, as found on PATH
        std::string command;
    };
    const std::vector<Other> others = {
        {"mawk", "mawk -v out=" + to + " -f '" VORDAXIL_BENCH_AWK "' " + in},
        {"sed", "sed -n -f '" VORDAXIL_BENCH_SED "' " + in + " > " + to},
        {"perl", "perl '" VORDAXIL_BENCH_PERL "' " + in + " > " + to},
        {"python3", "python3 '" VORDAXIL_BENCH_PYTHON "' " + in + " " + to},
    };
    std::sort(tool_seconds.begin(), tool_seconds.end());
    for (const Other& other : others) {
        if (!cases::program_on_path(other.name)) {
            std::printf("  %s: not measured (not installed)\n", other.name);
            continue;
        }
        std::vector<double> seconds;
        for (int run = 0; run < kRuns; ++run) {
            fs::remove(out);
            auto start = std::chrono::steady_clock::now();
            int status = std::system(other.command.c_str());
            seconds.push_back(seconds_since(start));
            if (status != 0 || read_file(out) != batch.script) {
                std::printf("  %s: not measured (it failed or wrote another script)\n", other.name);
                seconds.clear();
                break;
            }
        }
        if (seconds.empty()) continue;
        print_rates((std::string(other.name) + ", whole process").c_str(), seconds, batch.lines);
        std::sort(seconds.begin(), seconds.end());
        figure(std::string("time ratio tool / ") + other.name + " (best runs)",
               fixed(tool_seconds.front() / seconds.front(), 2) +
                   (std::string(other.name) == "mawk"
                        ? (tool_seconds.front() * 2 <= seconds.front() ? ", goal <= 0.5 met" : ", goal <= 0.5 NOT met")
                        : ""));
    }
    return 0;
}
