// VORDAXIL.EXE as the link left it (VORDAXIL.elf, relocations kept): its symbols, and what each
// piece of the program refers to, for the placement test.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace dos_image {

// The two address spaces of the program: offsets in the code segment and in the data segment.
enum class Space : uint8_t { code, data };

// A named piece: a function, an object or a label of entry.S, from its address up to the next
// symbol of its output section (or the section's end).
struct Piece {
    std::string name;  // demangled
    std::string section;
    Space space;
    uint32_t begin = 0, end = 0;
};

// One relocation the link resolved: at `from` (in a piece's range of `from_space`), a reference
// to `to` in `to_space`.
struct Reference {
    Space from_space;
    uint32_t from = 0;
    Space to_space;
    uint32_t to = 0;
};

struct LinkedProgram {
    std::vector<Piece> pieces;
    std::vector<Reference> references;
    uint32_t symbol(const std::string& name) const;  // value of a symbol by its linker name; 0: none
    std::vector<std::pair<std::string, uint32_t>> symbols;
    const Piece* piece_at(Space space, uint32_t address) const;
    const Piece* piece_named(const std::string& name) const;
};

// Reads the ELF file; none with *why when it is not there or not the program's.
std::optional<LinkedProgram> read_linked_program(const std::string& path, std::string* why);

// Where the build put VORDAXIL.elf: the environment variable VORDAXIL_ELF when set.
std::string default_elf_path();

}  // namespace dos_image
