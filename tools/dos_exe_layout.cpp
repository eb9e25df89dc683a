// Writes VORDAXIL.EXE from the image the link laid out (objcopy's bytes of VORDAXIL.elf).
//
// The link places the code and data above the cut where they run (platform/dos/vordaxil.ld),
// which leaves a hole in the image behind the program entry, where the kept state and stack will
// lie. The file holds no hole: the last bytes of the image, as many as the hole has, are put into
// it and the image ends that much sooner. At start the entry moves them back to the end, one
// short copy where moving all of the code and data above the cut would cost some 3,000 steps.
//
// usage: dos_exe_layout VORDAXIL.elf IMAGE OUTPUT
// The ELF file gives the layout's symbols; the image must be what the link laid out, with the
// hole still empty, and of the size the header states plus the hole. Anything else is refused:
// an EXE that would start with its data in the wrong place is never written.
#include <elf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string read_file(const char* path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
bool read_at(const std::string& bytes, size_t offset, T* into) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(into, bytes.data() + offset, sizeof(T));
    return true;
}

// The values of the named symbols in a 32-bit ELF file; those it lacks are missing from the map.
std::map<std::string, uint32_t> symbols_of(const std::string& elf, std::initializer_list<const char*> names) {
    std::map<std::string, uint32_t> found;
    Elf32_Ehdr header;
    if (!read_at(elf, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS32)
        return found;
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf32_Shdr table, strings;
        if (!read_at(elf, header.e_shoff + i * sizeof(Elf32_Shdr), &table) || table.sh_type != SHT_SYMTAB ||
            !read_at(elf, header.e_shoff + table.sh_link * sizeof(Elf32_Shdr), &strings))
            continue;
        for (uint32_t at = 0; at + sizeof(Elf32_Sym) <= table.sh_size; at += sizeof(Elf32_Sym)) {
            Elf32_Sym symbol;
            if (!read_at(elf, table.sh_offset + at, &symbol) || symbol.st_name >= strings.sh_size) continue;
            const char* name = elf.c_str() + strings.sh_offset + symbol.st_name;
            for (const char* wanted : names)
                if (std::strcmp(name, wanted) == 0) found[wanted] = symbol.st_value;
        }
    }
    return found;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "dos_exe_layout: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return refuse("usage: dos_exe_layout VORDAXIL.elf IMAGE OUTPUT");
    bool elf_read = false, image_read = false;
    const std::string elf = read_file(argv[1], &elf_read);
    std::string image = read_file(argv[2], &image_read);
    if (!elf_read || !image_read) return refuse(std::string("cannot read ") + (elf_read ? argv[2] : argv[1]));
    const char* kTailOffset = "__tail_file_offset";
    const char* kTailBytes = "__tail_bytes";
    const char* kFileSize = "__file_size";
    std::map<std::string, uint32_t> layout = symbols_of(elf, {kTailOffset, kTailBytes, kFileSize});
    if (layout.size() != 3) return refuse(std::string(argv[1]) + " lacks the layout symbols");
    const uint32_t hole = layout[kTailOffset], tail = layout[kTailBytes], size = layout[kFileSize];
    uint16_t last_page = 0, pages = 0;
    read_at(image, 2, &last_page);
    read_at(image, 4, &pages);
    if (image.compare(0, 2, "MZ") != 0 || last_page != size % 512 || pages != (size + 511) / 512)
        return refuse("the image's header does not state the layout's file size");
    if (image.size() != uint64_t(size) + tail || uint64_t(hole) + tail > size)
        return refuse("the image is not laid out with its hole: " + std::to_string(image.size()) + " bytes");
    if (image.find_first_not_of('\0', hole) < uint64_t(hole) + tail)
        return refuse("the hole for the image's tail holds bytes of the program");
    image.replace(hole, tail, image, size, tail);
    image.resize(size);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    out.close();
    if (!out) {
        std::remove(argv[3]);
        return refuse(std::string("cannot write ") + argv[3]);
    }
    return 0;
}
