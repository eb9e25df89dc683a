// Prints the size of VORDAXIL.EXE and its parts from the link map: the MZ header, the code, the
// static data (loaded from the file, and uninitialised), the stack. Figures only.
#include <cstdio>

#include "benchmarks/bench_support.h"

constexpr int64_t kLimitBytes = 16384;  // the program stays within 16 KB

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
    const uint32_t header = map->file_size - map->text - map->data;
    const uint32_t uninitialised = map->bss_end - map->data;  // with the alignment before .bss
    const uint32_t stack = map->stack_top - map->bss_end;
    std::printf("1. EXE size (%s)\n", exe_path().c_str());
    figure("VORDAXIL.EXE", bytes_text(static_cast<int64_t>(size)));
    figure("limit: at most 16,384 bytes", limit_text(static_cast<int64_t>(size), kLimitBytes));
    figure("MZ header", bytes_text(header));
    figure("code (.text, to a whole paragraph)", bytes_text(map->text));
    figure("static data in the file (.rodata, .data)", bytes_text(map->data));
    figure("uninitialised data (.bss)", bytes_text(uninitialised));
    figure("stack", bytes_text(stack));
    figure("data segment up to the stack top", bytes_text(map->stack_top));
    figure("memory at load (PSP + code + to stack top)", bytes_text(256 + map->text + map->stack_top));
    if (size != map->file_size)
        std::printf("  note: the file size differs from the map's __file_size (%u)\n", map->file_size);
    return 0;
}
