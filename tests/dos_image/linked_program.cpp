/*
 * Turns a linked 32-bit x86 ELF file into named address ranges and the resolved references between
 * them. The reader loads the whole file into one string and works through it in stages: section
 * headers, symbols, pieces, relocations. Each stage leans on the one before, since pieces come
 * from symbols grouped by section and a relocation finds its target section through a symbol
 * index. The lookups are linear scans over the vectors filled by the read, and the Piece pointers
 * they return point into those vectors.
 */
#include "tests/dos_image/linked_program.h"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace dos_image {

namespace {

// Names that are not mangled C++, such as assembly labels, make the call fail and are kept as they
// are. The buffer comes from malloc, hence the free; freeing null does nothing.
std::string demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

template <typename T>
bool read_at(const std::string& bytes, size_t offset, T* into) {
    // Subtracting after the first test cannot wrap, while offset + sizeof(T) could. With 100 bytes
    // and offset 98, a 4-byte read finds 2 bytes left and is refused, leaving *into untouched.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(into, bytes.data() + offset, sizeof(T));
    return true;
}

// Code sections are executable; every other allocated section is data.
Space space_of(const Elf32_Shdr& section) { return (section.sh_flags & SHF_EXECINSTR) ? Space::code : Space::data; }

}  // namespace

std::string default_elf_path() {
    const char* set = std::getenv("VORDAXIL_ELF");
    return set ? set : VORDAXIL_DOS_ELF;
}

// Compares raw linker names, unlike piece_named(), which compares demangled ones. A symbol whose
// value is 0 cannot be told from a missing one.
uint32_t LinkedProgram::symbol(const std::string& name) const {
    for (const auto& [n, value] : symbols)
        if (n == name) return value;
    return 0;
}

// The space must match because code and data offsets overlap. The range is half open: an address
// equal to `end` belongs to the next piece.
const Piece* LinkedProgram::piece_at(Space space, uint32_t address) const {
    for (const Piece& p : pieces)
        if (p.space == space && address >= p.begin && address < p.end) return &p;
    return nullptr;
}

const Piece* LinkedProgram::piece_named(const std::string& name) const {
    for (const Piece& p : pieces)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<LinkedProgram> read_linked_program(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "no linked program at " + path;
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf32_Ehdr header;
    if (!read_at(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS32 || header.e_machine != EM_386) {
        *why = path + " is no 32-bit x86 ELF file";
        return std::nullopt;
    }
    std::vector<Elf32_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!read_at(bytes, header.e_shoff + i * sizeof(Elf32_Shdr), &sections[i])) {
            *why = path + ": section headers cut short";
            return std::nullopt;
        }
    auto section_name = [&](const Elf32_Shdr& s) {
        const Elf32_Shdr& names = sections[header.e_shstrndx];
        return std::string(bytes.c_str() + names.sh_offset + s.sh_name);
    };
    LinkedProgram program;
    const Elf32_Shdr* symtab = nullptr;
    for (const Elf32_Shdr& s : sections)
        if (s.sh_type == SHT_SYMTAB) symtab = &s;
    if (!symtab) {
        *why = path + " has no symbol table";
        return std::nullopt;
    }
    const Elf32_Shdr& strings = sections[symtab->sh_link];
    std::vector<Elf32_Sym> symbols(symtab->sh_size / sizeof(Elf32_Sym));
    // Start addresses of the pieces, by section.
    std::map<size_t, std::map<uint32_t, std::string>> starts;
    // Skipped symbols still keep their place in the vector, because the relocations below refer to
    // symbols by index.
    for (size_t i = 0; i < symbols.size(); ++i) {
        read_at(bytes, symtab->sh_offset + i * sizeof(Elf32_Sym), &symbols[i]);
        const Elf32_Sym& sym = symbols[i];
        const char* name = bytes.c_str() + strings.sh_offset + sym.st_name;
        if (sym.st_shndx == SHN_UNDEF || *name == 0) continue;
        // Recorded before the section filter, so symbol() also finds absolute symbols, which form
        // no piece.
        program.symbols.emplace_back(name, sym.st_value);
        if (sym.st_shndx == SHN_ABS || sym.st_shndx >= sections.size() ||
            !(sections[sym.st_shndx].sh_flags & SHF_ALLOC))
            continue;
        uint8_t type = ELF32_ST_TYPE(sym.st_info);
        if (type == STT_SECTION || type == STT_FILE) continue;
        auto& in_section = starts[sym.st_shndx];
        // Of several names at one address, a function or object's wins over a label's.
        if (!in_section.count(sym.st_value) || type == STT_FUNC || type == STT_OBJECT)
            in_section[sym.st_value] = demangled(name);
    }
    for (auto& [index, at] : starts) {
        const Elf32_Shdr& s = sections[index];
        for (auto it = at.begin(); it != at.end(); ++it) {
            auto next = std::next(it);
            // The map is ordered by address, so the next key ends this piece. In a section at
            // 0x100 of size 0x90 with names at 0x100 and 0x140, the pieces are 0x100-0x140 and
            // 0x140-0x190. Bytes before the first name belong to no piece.
            uint32_t end = next == at.end() ? s.sh_addr + s.sh_size : next->first;
            program.pieces.push_back({it->second, section_name(s), space_of(s), it->first, end});
        }
    }
    // The relocations: REL, so the value the link stored is the resolved one.
    for (const Elf32_Shdr& rel : sections) {
        if (rel.sh_type != SHT_REL) continue;
        const Elf32_Shdr& target = sections[rel.sh_info];
        // Relocations of sections that take no memory do not count as references, and a NOBITS
        // section has no bytes in the file to read a value from.
        if (!(target.sh_flags & SHF_ALLOC) || target.sh_type == SHT_NOBITS) continue;
        for (uint32_t at = 0; at + sizeof(Elf32_Rel) <= rel.sh_size; at += sizeof(Elf32_Rel)) {
            Elf32_Rel r;
            read_at(bytes, rel.sh_offset + at, &r);
            const Elf32_Sym& sym = symbols[ELF32_R_SYM(r.r_info)];
            if (sym.st_shndx == SHN_ABS || sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sections.size()) continue;
            const Elf32_Shdr& to_section = sections[sym.st_shndx];
            if (!(to_section.sh_flags & SHF_ALLOC)) continue;
            // r_offset is an address in the linked program, so it is rebased to a file offset:
            // address 0x1234 in a section at 0x1000 stored at 0x200 lies at 0x434.
            size_t place = target.sh_offset + (r.r_offset - target.sh_addr);
            uint32_t value = 0;
            uint16_t value16 = 0;
            uint8_t value8 = 0;
            uint32_t to = 0;
            // Absolute fields hold the target itself. PC-relative ones count from the end of the
            // field, so its address and width are added. A PC16 field at 0x0100 holding 0xFFF0
            // gives 0x100F2, which the cast wraps to 0x00F2 within the 64 KB segment; a PC8 byte
            // is sign-extended first. Other types record nothing.
            switch (ELF32_R_TYPE(r.r_info)) {
            case R_386_32: read_at(bytes, place, &value), to = value; break;
            case R_386_16: read_at(bytes, place, &value16), to = value16; break;
            case R_386_PC32: read_at(bytes, place, &value), to = r.r_offset + 4 + value; break;
            case R_386_PC16: read_at(bytes, place, &value16), to = uint16_t(r.r_offset + 2 + value16); break;
            case R_386_PC8: read_at(bytes, place, &value8), to = r.r_offset + 1 + int8_t(value8); break;
            default: continue;
            }
            program.references.push_back({space_of(target), r.r_offset, space_of(to_section), to});
        }
    }
    return program;
}

}  // namespace dos_image
