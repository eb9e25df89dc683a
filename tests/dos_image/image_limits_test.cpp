// The size of VORDAXIL.EXE, and the memory it keeps while its child runs, against their limits
// (tests/dos_image/image_limits.h). Both are deterministic: figures of the same build never vary.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/dos_image/image_limits.h"
#include "tests/dosbox/dosbox_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(ImageLimits, ExeSize) {
    std::error_code error;
    uintmax_t size = fs::file_size(cases::default_exe_path(), error);
    ASSERT_FALSE(error) << "no VORDAXIL.EXE at " << cases::default_exe_path();
    EXPECT_LE(int64_t(size), dos_image::kExeSizeLimit) << "VORDAXIL.EXE has " << size << " bytes";
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In one DOSBox start, with COMSPEC naming CHILD.COM: CHILD.COM started by the shell, then
// VORDAXIL running a section, which starts CHILD.COM itself. Each records the largest free block.
TEST(ImageLimits, MemoryTakenFromTheChildInDosbox) {
    std::string why;
    if (!cases::dosbox_available(&why)) GTEST_SKIP() << why;
    char folder_name[] = "/tmp/vordaxil-memory-XXXXXX";
    ASSERT_NE(mkdtemp(folder_name), nullptr);
    const fs::path folder = folder_name;
    fs::copy_file(cases::default_exe_path(), folder / "VORDAXIL.EXE");
    fs::copy_file(cases::default_child_path(), folder / "CHILD.COM");
    std::ofstream(folder / "MEM.BAT", std::ios::binary) << "@ECHO OFF\r\n[RUN]\r\nINTERPRETER=C:\\CHILD.COM\r\n"
                                                           "OPTIONS=/E0\r\nREM the script\r\n[ENDSCRIPT]\r\n";
    std::string command = std::string("'") + VORDAXIL_DOSBOX_RUN + "' '" + folder.string() +
                          "' 'SET COMSPEC=C:\\CHILD.COM' 'C:\\CHILD.COM /E0' 'VORDAXIL MEM[RUN]'";
    int status = std::system(command.c_str());
    std::optional<std::vector<cases::ChildRecord>> records = cases::read_child_log(read_bytes(folder / "CHILD.LOG"));
    fs::remove_all(folder);
    ASSERT_EQ(status, 0) << command;
    ASSERT_TRUE(records && records->size() == 2) << "the DOSBox run left no two CHILD.COM records";
    int64_t direct = int64_t((*records)[0].largest_free) * 16;
    int64_t through = int64_t((*records)[1].largest_free) * 16;
    EXPECT_LE(direct - through, dos_image::kChildMemoryLimit)
        << "CHILD.COM finds " << direct << " bytes free started directly, " << through << " started by VORDAXIL";
    EXPECT_GT(direct - through, 256) << "the tool keeps at least its PSP";
}

}  // namespace
