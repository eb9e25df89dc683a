// Where the fixed cost of one run goes, by function: VORDAXIL.EXE runs the tiny batch file of
// dosbox_speed_bench under TRACE.COM (benchmarks/tracer.S), which counts every instruction the
// tool itself runs (each step of a string instruction one) by its offset in the code segment;
// the offsets are named from the linked program (VORDAXIL.elf). DOS's and the BIOS's own work,
// the ports they touch and the child are not in the count: dosbox_speed_bench's cycles hold
// them. Figures only.
//
// With VORDAXIL_TRACE_ALL=FILE set, every function is listed, and FILE gets each counted offset
// of the code segment with its count and function ("offset count function", a line each), to
// lay beside a disassembly of VORDAXIL.elf.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "benchmarks/bench_support.h"
#include "tests/dos_image/linked_program.h"

namespace {

using namespace bench;

constexpr int kShownByDefault = 30;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kOffsets = 0x8000;

uint32_t u32_at(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | uint8_t(bytes[at + k]);
    return value;
}

uint16_t u16_at(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

std::string percent(uint64_t part, uint64_t whole) {
    return fixed(whole ? 100.0 * double(part) / double(whole) : 0, 1);
}

}  // namespace

int main() {
    std::printf("5. The tool's own instructions in one run of a tiny batch file (DOSBox, TRACE.COM)\n");
    if (!dosbox_installed()) {
        std::printf("  not measured: DOSBox or timeout is not installed\n");
        return 1;
    }
    std::string why;
    std::optional<dos_image::LinkedProgram> program =
        dos_image::read_linked_program(dos_image::default_elf_path(), &why);
    TempFolder c_drive;
    const fs::path c = c_drive.path();
    if (!program || !copy_program(exe_path(), c / "VORDAXIL.EXE", &why) ||
        !copy_program(VORDAXIL_BENCH_TRACER, c / "TRACE.COM", &why)) {
        std::printf("  not measured: %s\n", why.c_str());
        return 1;
    }
    write_file(c / "NOP.COM", std::string("\xb8\x00\x4c\xcd\x21", 5));
    write_file(c / "TINY.BAT", "[RUN]\r\nINTERPRETER=X\r\nOPTIONS=NONE\r\nREM\r\n[ENDSCRIPT]\r\n");
    DosboxRun run = run_dosbox(c, {"SET COMSPEC=C:\\NOP.COM", "TRACE VORDAXIL.EXE TINY[RUN]"}, "TRACE.BIN", 120);
    std::optional<std::string> trace = read_file(c / "TRACE.BIN");
    if (!run.ended || !trace || trace->size() != kHeaderBytes + 2 * kOffsets) {
        std::printf("  not measured: the DOSBox run left no trace\n");
        return 1;
    }
    if (read_file(c / "VORDAX.OUT").value_or("") != "REM\r\n") {
        std::printf("  not measured: the traced run did not write the script file\n");
        return 1;
    }
    const uint32_t own = u32_at(*trace, 0);
    const char* all = std::getenv("VORDAXIL_TRACE_ALL");
    FILE* dump = all != nullptr ? std::fopen(all, "w") : nullptr;
    std::map<std::string, uint64_t> by_function;
    uint64_t counted = 0;
    for (size_t offset = 0; offset < kOffsets; ++offset) {
        uint16_t steps = u16_at(*trace, kHeaderBytes + 2 * offset);
        if (steps == 0) continue;
        const dos_image::Piece* piece = program->piece_at(dos_image::Space::code, static_cast<uint32_t>(offset));
        by_function[piece ? piece->name : "(no name)"] += steps;
        if (dump) std::fprintf(dump, "%04zx %u %s\n", offset, steps, piece ? piece->name.c_str() : "(no name)");
        counted += steps;
    }
    if (dump) std::fclose(dump);
    const int listed = all != nullptr ? int(by_function.size()) : kShownByDefault;
    std::vector<std::pair<uint64_t, std::string>> ranked;
    for (const auto& [name, steps] : by_function) ranked.emplace_back(steps, name);
    std::sort(ranked.rbegin(), ranked.rend());
    figure("instructions of the tool, string steps one each", grouped(own));
    if (counted != own) figure("of them by offset (a count stops at 65,535)", grouped(int64_t(counted)));
    uint64_t shown = 0;
    for (int k = 0; k < listed && k < int(ranked.size()); ++k) {
        const auto& [steps, name] = ranked[k];
        std::string label = "  " + (name.size() > 48 ? name.substr(0, 45) + "..." : name);
        figure(label, grouped(int64_t(steps)) + " (" + percent(steps, counted) + " %)");
        shown += steps;
    }
    if (ranked.size() > size_t(listed))
        figure("  the other " + std::to_string(ranked.size() - listed) + " functions",
               grouped(int64_t(counted - shown)) + " (" + percent(counted - shown, counted) + " %)");
    return 0;
}
