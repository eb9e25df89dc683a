// Prints how much memory VORDAXIL leaves to the program it starts, under DOSBox: the largest
// free block CHILD.COM finds when VORDAXIL starts it, against the same program started directly
// from the same shell in the same DOSBox run, and the parts of the difference. Figures only.
//
// Two ways through VORDAXIL:
//   COMSPEC=C:\CHILD.COM   VORDAXIL starts CHILD.COM itself: VORDAXIL's own share
//   the section's interpreter, COMSPEC the shell's COMMAND.COM: the share of VORDAXIL and of
//                          COMMAND.COM /C together
// Each is compared with CHILD.COM started directly under the same COMSPEC, so that both see an
// environment of the same size. Figures only; the limit of the first is a test (tests/dos_image).
#include <cstdio>

#include "benchmarks/bench_support.h"
#include "tests/dos_image/image_limits.h"
#include "tests/dosbox/dosbox_machine.h"

namespace {

using namespace bench;

constexpr uint32_t kPspBytes = 256;

const char kMemBatch[] = "@ECHO OFF\r\n"
                         "[RUN]\r\n"
                         "INTERPRETER=C:\\CHILD.COM\r\n"
                         "OPTIONS=/E0\r\n"
                         "REM the script\r\n"
                         "[ENDSCRIPT]\r\n";

void print_share(const char* title, int64_t direct, int64_t through) {
    std::printf("  %s\n", title);
    figure("  CHILD.COM started directly", bytes_text(direct));
    figure("  CHILD.COM started through VORDAXIL", bytes_text(through));
    figure("  taken from the child", bytes_text(direct - through));
}

}  // namespace

int main() {
    std::printf("2. Memory left to the child (DOSBox, cycles=%s)\n", kDosboxCycles);
    std::string why;
    std::optional<LinkMap> map = read_link_map(map_path(), &why);
    if (!map) {
        std::printf("  not measured: %s\n", why.c_str());
        return 1;
    }
    if (!dosbox_installed()) {
        std::printf("  not measured: DOSBox or timeout is not installed\n");
        return 1;
    }
    TempFolder c_drive;
    if (!copy_program(exe_path(), c_drive.path() / "VORDAXIL.EXE", &why) ||
        !copy_program(child_path(), c_drive.path() / "CHILD.COM", &why)) {
        std::printf("  not measured: %s\n", why.c_str());
        return 1;
    }
    write_file(c_drive.path() / "MEM.BAT", kMemBatch);
    DosboxRun run = run_dosbox(c_drive.path(),
                               {
                                   "C:\\CHILD.COM /E0",
                                   "VORDAXIL MEM[RUN]",
                                   "SET COMSPEC=C:\\CHILD.COM",
                                   "C:\\CHILD.COM /E0",
                                   "VORDAXIL MEM[RUN]",
                               },
                               "CHILD.LOG", 30);
    std::optional<std::string> log = read_file(c_drive.path() / "CHILD.LOG");
    std::optional<std::vector<cases::ChildRecord>> records = log ? cases::read_child_log(*log) : std::nullopt;
    if (!run.ended || !records || records->size() != 4) {
        std::printf("  not measured: the DOSBox run left %zu of 4 CHILD.COM records\n",
                    records ? records->size() : size_t(0));
        return 1;
    }
    auto bytes_of = [&](size_t i) { return int64_t((*records)[i].largest_free) * 16; };

    const int64_t own_share = bytes_of(2) - bytes_of(3);
    print_share("COMSPEC=C:\\CHILD.COM (VORDAXIL's own share):", bytes_of(2), bytes_of(3));
    // The block ends at the cut while the child runs (platform/dos/vordaxil.ld).
    const uint32_t block = kPspBytes + map->kept_code + map->kept_end;
    std::printf("    of which VORDAXIL's memory block, %s:\n", bytes_text(block).c_str());
    figure("    program segment prefix", bytes_text(kPspBytes));
    figure("    code that can run after the child", bytes_text(map->kept_code));
    figure("    its constants", bytes_text(map->kept_constants));
    figure("    its state", bytes_text(map->kept_state));
    figure("    the kept stack", bytes_text(map->kept_stack));
    figure("    the rest: its environment copy, 2 arena headers", bytes_text(own_share - block));
    figure("    (the image before the launch)", bytes_text(kPspBytes + map->kept_code + map->stack_top));
    figure("  limit: at most " + grouped(dos_image::kChildMemoryLimit) + " bytes taken",
           limit_text(own_share, dos_image::kChildMemoryLimit));
    print_share("the section's interpreter under COMMAND.COM /C (VORDAXIL and COMMAND.COM):", bytes_of(0), bytes_of(1));
    return 0;
}
