// Prints the size of VORDAXIL.EXE and its parts from the link map: the MZ header, what is kept
// while a child runs (code, constants, state, stack: below the cut) and the rest above the cut,
// and the memory the image takes at load against what it keeps. Figures only; the limit is a
// test (tests/dos_image).
#include <cstdio>

#include "benchmarks/bench_support.h"
#include "tests/dos_image/image_limits.h"

int main() {
    using namespace bench;
    std::string why;
    std::optional<LinkMap> map = read_link_map(map_path(), &why);
    std::error_code error;
    uintmax_t size = fs::file_size(exe_path(), error);
    if (!map || error) {
        std::printf("EXE size: not measured: %s\n", map ? (exe_path() + " is missing").c_str() : why.c_str());
        return 1;
    }
    constexpr uint32_t kPsp = 256;
    const uint32_t header = map->file_size - map->kept_code - map->kept_constants - map->entry - map->text - map->data;
    const uint32_t uninitialised = map->bss_end - (map->kept_end + map->text + map->data);  // with the alignment
    const uint32_t stack = map->stack_top - map->bss_end;
    std::printf("1. EXE size (%s)\n", exe_path().c_str());
    figure("VORDAXIL.EXE", bytes_text(static_cast<int64_t>(size)));
    figure("limit: at most " + grouped(dos_image::kExeSizeLimit) + " bytes",
           limit_text(static_cast<int64_t>(size), dos_image::kExeSizeLimit));
    figure("MZ header", bytes_text(header));
    std::printf("  kept while a child runs (below the cut):\n");
    figure("  code (.kept_text, to a whole paragraph)", bytes_text(map->kept_code));
    figure("  constants in the file (.kept_data)", bytes_text(map->kept_constants));
    figure("  state (.kept_state), scratch and cleared", bytes_text(map->kept_state));
    figure("  kept stack (to the cut's paragraph)", bytes_text(map->kept_stack));
    std::printf("  before the launch only (above the cut):\n");
    figure("  program entry, in the file where the state lies", bytes_text(map->entry));
    figure("  static data in the file (.rodata, .data)", bytes_text(map->data));
    figure("  code (.text, to a whole doubleword)", bytes_text(map->text));
    figure("  of it in the file behind the entry, moved at start", bytes_text(map->tail));
    figure("  uninitialised data (.bss)", bytes_text(uninitialised));
    figure("  stack", bytes_text(stack));
    figure("memory at load (PSP + code + data to the stack top)", bytes_text(kPsp + map->kept_code + map->stack_top));
    figure("kept while a child runs (PSP + up to the cut)", bytes_text(kPsp + map->kept_code + map->kept_end));
    if (size != map->file_size)
        std::printf("  note: the file size differs from the map's __file_size (%u)\n", map->file_size);
    return 0;
}
