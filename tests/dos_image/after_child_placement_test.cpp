// What can run after a child lies below the cut, checked on the linked program (VORDAXIL.elf,
// its relocations kept).
//
// Control comes back to the tool once the child has run at the return of the exec call (entry.S's
// vordaxil_exec and what calls it, directly or through machine::dos_exec) and at the interrupt
// entries, which the vectors name after the child again. Those must lie below the cut, and the
// part below the cut must be closed: no reference from it (a call, a jump, a constant or state
// it names, a jump table, a table of handlers) may lead above the cut. Then everything reachable
// after the child lies below it. Inside one input section the assembler resolves calls without a
// relocation, so the closure is checked over every piece below the cut, not only the ones a walk
// from the return would name: that is stricter than the program, never looser. What no check of
// the image can see are addresses computed at run time, the string values and channel records
// among them; nothing after a child reads those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dos_image/linked_program.h"

namespace {

using dos_image::LinkedProgram;
using dos_image::Piece;
using dos_image::Space;

constexpr const char* kExec = "vordaxil_exec";
constexpr const char* kExecWrapper = "machine::dos_exec(machine::FarPtr, machine::ExecBlock const*)";
constexpr const char* kInterruptEntries[] = {
    "vordaxil_startup_divide_entry",
    "vordaxil_divide_trap_entry",
    "vordaxil_overflow_trap_entry",
    "vordaxil_critical_error_entry",
};

// The pieces that refer to `target`.
std::vector<const Piece*> referrers(const LinkedProgram& program, const Piece& target) {
    std::vector<const Piece*> found;
    for (const auto& r : program.references)
        if (r.to_space == target.space && r.to >= target.begin && r.to < target.end)
            if (const Piece* from = program.piece_at(r.from_space, r.from)) found.push_back(from);
    return found;
}

std::string name_at(const LinkedProgram& program, Space space, uint32_t address) {
    const Piece* piece = program.piece_at(space, address);
    return piece ? piece->name + " (" + piece->section + ")" : "an unnamed address";
}

class AfterChildPlacement : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        program_ = dos_image::read_linked_program(dos_image::default_elf_path(), &why);
        if (!program_) GTEST_SKIP() << why;
        data_cut_ = program_->symbol("__kept_end");
        code_cut_ = program_->symbol("__kept_text_bytes");
        ASSERT_NE(data_cut_, 0u) << "the program names no cut";
        ASSERT_NE(code_cut_, 0u);
    }
    bool below_cut(Space space, uint32_t address) const {
        return address < (space == Space::code ? code_cut_ : data_cut_);
    }
    std::optional<LinkedProgram> program_;
    uint32_t code_cut_ = 0, data_cut_ = 0;
};

TEST_F(AfterChildPlacement, WhereControlComesBackAfterTheChildLiesBelowTheCut) {
    std::vector<const Piece*> roots;
    const Piece* exec = program_->piece_named(kExec);
    ASSERT_NE(exec, nullptr) << "no " << kExec << " in the program";
    roots.push_back(exec);
    for (const Piece* caller : referrers(*program_, *exec)) {
        roots.push_back(caller);
        if (caller->name == kExecWrapper)
            for (const Piece* outer : referrers(*program_, *caller)) roots.push_back(outer);
    }
    EXPECT_GT(roots.size(), 1u) << "nothing calls " << kExec;
    for (const char* entry : kInterruptEntries) {
        const Piece* piece = program_->piece_named(entry);
        ASSERT_NE(piece, nullptr) << "no " << entry << " in the program";
        roots.push_back(piece);
    }
    for (const Piece* root : roots)
        EXPECT_TRUE(below_cut(root->space, root->begin))
            << root->name << " (" << root->section << ") lies above the cut";
}

TEST_F(AfterChildPlacement, NothingBelowTheCutRefersAboveIt) {
    std::vector<std::string> above;
    size_t checked = 0;
    for (const auto& r : program_->references) {
        if (!below_cut(r.from_space, r.from)) continue;
        ++checked;
        // The kept stack's top is the cut itself: an end address, not a piece above it.
        bool kept = below_cut(r.to_space, r.to) || (r.to_space == Space::data && r.to == data_cut_);
        if (!kept)
            above.push_back(name_at(*program_, r.from_space, r.from) + " refers to " +
                            name_at(*program_, r.to_space, r.to));
    }
    EXPECT_GT(checked, 50u) << "the part below the cut holds next to no references";
    std::string list;
    for (const std::string& line : above) list += "\n  " + line;
    EXPECT_TRUE(above.empty()) << above.size() << " references from below the cut lead above it:" << list;
}

}  // namespace
