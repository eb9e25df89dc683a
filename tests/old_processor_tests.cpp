// Processors older than the 386: VORDAXIL.EXE tests the processor in 8086 code before its first
// 32-bit instruction, and refuses an older one with a message and exit code 255.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/harness/every_machine.h"
#include "tests/dosbox/dosbox_machine.h"

namespace cases {
namespace {

const std::string kRefusal = "\r\nRequires a 386 or later\r\n";

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file offset of the entry point: the header's paragraphs, then the initial IP (CS is 0).
size_t entry_offset(const std::string& exe) {
    auto word = [&](size_t at) { return size_t(uint8_t(exe[at])) | size_t(uint8_t(exe[at + 1])) << 8; };
    return word(8) * 16 + word(0x14);
}

struct Instruction {
    size_t offset;      // in the file
    std::string bytes;  // as objdump prints them: "74 35"
    std::string text;   // "je     0x68"
};

// The EXE disassembled as 8086 code from its entry point to the end of the file.
std::vector<Instruction> disassemble_from_entry(const std::string& path, size_t entry) {
    std::string command =
        "objdump -D -b binary -m i8086 --start-address=" + std::to_string(entry) + " '" + path + "' 2>/dev/null";
    std::vector<Instruction> list;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return list;
    static const std::regex kLine(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$)");
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::smatch m;
        if (std::regex_match(text, m, kLine)) list.push_back({std::stoul(m[1], nullptr, 16), m[2], m[3]});
    }
    pclose(pipe);
    return list;
}

// An instruction that an 8086 or 286 does not run: an operand- or address-size prefix, or an
// opcode of the 0Fh page (on an 8086 that byte is POP CS; on a 286 the page has no user code
// the tool could mean). Prefixes the decoder shows as their own line count the same.
bool needs_386(const Instruction& i) {
    return i.bytes.rfind("66", 0) == 0 || i.bytes.rfind("67", 0) == 0 || i.bytes.rfind("0f", 0) == 0 ||
           i.text.rfind("data32", 0) == 0 || i.text.rfind("addr32", 0) == 0;
}

bool have_objdump() { return std::system("command -v objdump >/dev/null") == 0; }

std::string exe_path() { return DosboxOptions{}.exe; }

// The processor test: the flags pushed and popped with bits 12-15 cleared, then set, each
// followed by a conditional jump to the refusal, all before the first 32-bit instruction; the
// refusal itself (up to its far return into the PSP) is 8086 code that calls DOS.
TEST(OldProcessor, TestComesBeforeTheFirst32BitInstruction) {
    if (!have_objdump()) GTEST_SKIP() << "objdump is not installed";
    std::string exe = read_bytes(exe_path());
    ASSERT_GT(exe.size(), 32u) << exe_path();
    std::vector<Instruction> code = disassemble_from_entry(exe_path(), entry_offset(exe));
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code.front().offset, entry_offset(exe));

    size_t first_32 = 0;
    while (first_32 < code.size() && !needs_386(code[first_32])) ++first_32;
    ASSERT_LT(first_32, code.size()) << "no 32-bit instruction at all";
    std::vector<std::string> before;
    for (size_t k = 0; k < first_32; ++k) before.push_back(code[k].text);
    auto index_of = [&](const std::string& prefix, size_t from) {
        for (size_t k = from; k < before.size(); ++k)
            if (before[k].rfind(prefix, 0) == 0) return k;
        return before.size();
    };
    size_t cleared = index_of("and    $0xfff,", 0);
    size_t set = index_of("or     $0xf000,", cleared);
    ASSERT_LT(set, before.size()) << "bits 12-15 are not cleared and then set before the first 32-bit instruction, "
                                  << code[first_32].text;
    std::vector<size_t> jumps;
    for (size_t k = cleared; k < before.size(); ++k)
        if (before[k].rfind("je ", 0) == 0 || before[k].rfind("jne ", 0) == 0) jumps.push_back(k);
    ASSERT_EQ(jumps.size(), 2u) << "one test after the clear, one after the set";
    EXPECT_LT(index_of("popf", cleared), jumps[0]);
    EXPECT_LT(index_of("popf", set), jumps[1]);
    EXPECT_LT(jumps[0], set);

    std::string target = before[jumps[0]].substr(before[jumps[0]].rfind(' ') + 1);
    EXPECT_EQ(before[jumps[1]].substr(before[jumps[1]].rfind(' ') + 1), target) << "both jump to the refusal";
    size_t entry = entry_offset(exe);
    size_t refusal = std::stoul(target, nullptr, 16);
    size_t k = 0;
    while (k < code.size() && code[k].offset != refusal) ++k;
    ASSERT_LT(k, code.size()) << "the refusal is not an instruction boundary";
    bool calls_dos = false;
    for (; k < code.size() && code[k].text.rfind("lret", 0) != 0; ++k) {
        EXPECT_FALSE(needs_386(code[k])) << "32-bit instruction in the refusal: " << code[k].text;
        calls_dos |= code[k].text == "int    $0x21";
    }
    EXPECT_LT(k, code.size()) << "the refusal does not end";
    EXPECT_TRUE(calls_dos);
    EXPECT_GT(refusal, entry);
}

// The refusal run in DOSBox: copies of VORDAXIL.EXE whose first processor test always jumps to
// the refusal (its JE made a JMP), so DOSBox's 386 or later takes the older processor's path. A
// DOSBox cannot report DOS 1, so a second copy also takes the DOS 1 end whatever 30h returns.
TEST(OldProcessor, RefusalInDosbox) {
    if (!have_objdump()) GTEST_SKIP() << "objdump is not installed";
    std::string why;
    if (!dosbox_available(&why)) GTEST_SKIP() << why;
    std::string exe = read_bytes(exe_path());
    std::vector<Instruction> code = disassemble_from_entry(exe_path(), entry_offset(exe));
    std::vector<size_t> short_je;  // JE rel8 from the entry on: the two processor tests, then DOS 1's
    for (const Instruction& i : code)
        if (i.bytes.rfind("74 ", 0) == 0 && short_je.size() < 3) short_je.push_back(i.offset);
    ASSERT_EQ(short_je.size(), 3u);

    auto run = [](std::string name, bool console) {
        Case c;
        c.name = std::move(name);
        c.tail = " B[RUN]";
        c.files = {{"B.BAT", crlf_lines({"[RUN]", "I=P", "O=Q", "s"})}};
        c.stdout_redirected = !console;
        c.line_after = console;
        return c;
    };
    struct Variant {
        const char* name;
        std::vector<size_t> forced;
        std::optional<int> exit_code;  // none: the DOS 1 end through INT 20h
    };
    const Variant kVariants[] = {{"4Ch end", {short_je[0]}, 255},
                                 {"DOS 1 end", {short_je[0], short_je[2]}, std::nullopt}};
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        std::string forced = exe;
        for (size_t at : variant.forced) forced[at] = static_cast<char>(0xEB);
        char folder[] = "/tmp/vordaxil-old-processor-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::string path = std::string(folder) + "/VORDAXIL.EXE";
        std::ofstream(path, std::ios::binary) << forced;
        std::vector<Case> table = {run("standard output a file", false), run("standard output the console", true)};
        DosboxOptions options;
        options.exe = path;
        std::vector<Outcome> outcomes = run_on_dosbox(table, options);
        std::remove(path.c_str());
        rmdir(folder);
        ASSERT_EQ(outcomes.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            // Nothing ran past the test: no script file, every vector as before.
            Expect expect{
                .exit_code = variant.exit_code, .files = {{"VORDAX.OUT", std::nullopt}}, .vectors_unchanged = true};
            if (table[i].stdout_redirected)
                expect.out = kRefusal;
            else
                expect.screen_rows = {{0, ""}, {1, "Requires a 386 or later"}, {2, kLineAfter}};
            check_outcome({table[i], expect}, outcomes[i], "dosbox");
            if (!table[i].stdout_redirected) EXPECT_EQ(outcomes[i].cursor_row, 3) << table[i].name;
        }
    }
}

}  // namespace
}  // namespace cases
