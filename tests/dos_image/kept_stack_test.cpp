// The kept stack's deepest use, measured in DOSBox on the paths that go deepest on it, against
// its limit (tests/dos_image/image_limits.h). KEPTSTK.COM (kept_stack.S) fills the kept stack
// with a pattern, leads the tool down the path and, at the tool's end, finds the lowest byte the
// pattern no longer holds; the use is the stack's top less that offset. The figures of the same
// build never vary.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dos_image/image_limits.h"
#include "tests/dos_image/linked_program.h"
#include "tests/dosbox/dosbox_machine.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string hex4(uint32_t value) {
    char text[8];
    snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// A section whose script takes several reads of the batch file, so that the script file's buffer
// holds lines when a later read fails. Its interpreter is KEPTSTK.COM's FILL, with the tool's
// code paragraphs and the kept stack's lowest offset.
std::string batch_file(uint32_t code_paragraphs, uint32_t stack_low) {
    std::string bytes =
        "[RUN]\r\nINTERPRETER=FILL\r\nOPTIONS=" + hex4(code_paragraphs) + " " + hex4(stack_low) + "\r\n";
    for (int k = 0; k < 40; ++k)
        bytes += "script line " + std::to_string(k) + " of a script that several reads bring\r\n";
    return bytes + "[ENDSCRIPT]\r\n";
}

struct DeepPath {
    const char* name;
    // The DOS commands before and instead of the plain run; {low} and {top} stand for the kept
    // stack's lowest offset and its top.
    std::vector<std::string> commands;
    std::vector<std::string> reports;  // the texts of the reports, in order
};

std::string with_range(std::string command, uint32_t low, uint32_t top) {
    for (auto [mark, value] : {std::pair<const char*, uint32_t>{"{low}", low}, {"{top}", top}})
        if (size_t at = command.find(mark); at != std::string::npos) command.replace(at, 5, hex4(value));
    return command;
}

TEST(KeptStack, DeepestUseInDosbox) {
    std::string why;
    if (!cases::dosbox_available(&why)) GTEST_SKIP() << why;
    std::optional<dos_image::LinkedProgram> program =
        dos_image::read_linked_program(dos_image::default_elf_path(), &why);
    ASSERT_TRUE(program) << why;
    const uint32_t code_paragraphs = program->symbol("__code_paragraphs");
    const uint32_t low = program->symbol("__kept_state_end");
    const uint32_t top = program->symbol("__kept_end");
    ASSERT_TRUE(code_paragraphs != 0 && low != 0 && top > low) << "the program names no kept stack";

    const DeepPath kPaths[] = {
        // A child that stays resident: the take-backs after it and the end, from inside the
        // launch on the kept stack (the exec's own frames, DOS's saved registers among them,
        // count as used).
        {"the take-backs after a child and the end",
         {"SET COMSPEC=C:\\KEPTSTK.COM", "VORDAXIL STK[RUN] > C:\\REPORT.TXT"},
         {}},
        // The child's start fails: the report and the end from inside the launch, after the
        // execution call, on the kept stack. The tool's is the second 4B00h: the shell's start
        // of the tool is the first.
        {"a report after the child's call",
         {"KEPTSTK EXEC {low} 0002", "VORDAXIL STK[RUN] > C:\\REPORT.TXT"},
         {"Out of memory"}},
        // A critical error while the script file's buffer holds lines: the handler's report from
        // the stack's top, then the flush on the way to the end fails and is reported in turn.
        {"a critical error, and a failing flush reported in turn",
         {"KEPTSTK CRIT {low} {top} 0002", "VORDAXIL STK[RUN] > C:\\REPORT.TXT"},
         {"Disk not ready", "Path/File access error"}},
    };
    for (const DeepPath& path : kPaths) {
        SCOPED_TRACE(path.name);
        char folder_name[] = "/tmp/vordaxil-kept-stack-XXXXXX";
        ASSERT_NE(mkdtemp(folder_name), nullptr);
        const fs::path folder = folder_name;
        fs::copy_file(cases::default_exe_path(), folder / "VORDAXIL.EXE");
        fs::copy_file(VORDAXIL_KEPT_STACK_COM, folder / "KEPTSTK.COM");
        std::ofstream(folder / "STK.BAT", std::ios::binary) << batch_file(code_paragraphs, low);
        std::string command = std::string("'") + VORDAXIL_DOSBOX_RUN + "' '" + folder.string() + "'";
        for (const std::string& line : path.commands) command += " '" + with_range(line, low, top) + "'";
        command += " 'KEPTSTK READ'";
        int status = std::system(command.c_str());
        const std::string out = read_bytes(folder / "REPORT.TXT");
        const std::string figures = read_bytes(folder / "KEPTSTK.TXT");
        fs::remove_all(folder);
        ASSERT_EQ(status, 0) << command;

        // The run took the path: its reports, in order.
        size_t from = 0;
        for (const std::string& text : path.reports) {
            size_t at = out.find("\r\n" + text + " in module VORDAXIL at address ", from);
            ASSERT_NE(at, std::string::npos) << "no report \"" << text << "\" where expected in:\n" << out;
            from = at + text.size();
        }
        unsigned lowest = 0, filled_top = 0;
        ASSERT_EQ(sscanf(figures.c_str(), "%4X %4X", &lowest, &filled_top), 2)
            << "KEPTSTK.COM left no figures: \"" << figures << "\"";
        ASSERT_TRUE(lowest >= low && lowest <= filled_top && filled_top <= top);
        const int64_t used = int64_t(top) - lowest;
        printf("kept stack, %s: %lld of %u bytes\n", path.name, static_cast<long long>(used), top - low);
        EXPECT_LE(used, dos_image::kKeptStackUseLimit) << path.name << " uses " << used << " bytes of the kept stack";
    }
}

}  // namespace
