// Names given to an open and the full names DOS receives, or the errors they raise.
#include <string>
#include <vector>

#include "tests/harness/sim_channels.h"

namespace {

using namespace files_test;

// The sim's call log keeps 128 characters of a name; a longer full name is checked by its
// error alone.
const std::string kUnchecked = "<unchecked>";

struct NameCase {
    std::string name;
    std::string full_name;  // what DOS is asked to open; "" when nothing may be opened
    int exit_code;          // 53 for a file that is not there, or the name's own error
};

std::vector<NameCase> name_cases() {
    const std::string part9 = "ABCDEFGH\\";
    std::string deep;  // "\ABCDEFGH" x 13 below the root: 120 characters with "C:\"
    for (int k = 0; k < 13; ++k) deep += part9;
    std::vector<NameCase> cases = {
        // Current drive C:, current directory \DIR.
        {"mybat.bat", "C:\\DIR\\MYBAT.BAT", 53},
        {"C:\\TOOLS\\..\\MYBAT.BAT", "C:\\MYBAT.BAT", 53},
        {"MY.BATCH", "C:\\DIR\\MY.BAT", 53},
        {"ABC.", "C:\\DIR\\ABC.", 53},  // a closing dot stays
        {"ABCDEFGHIJKLMN", "C:\\DIR\\ABCDEFGH.IJK", 53},
        {"c:\\vordax.out", "C:\\VORDAX.OUT", 53},
        {"c:vordax.out", "C:\\DIR\\VORDAX.OUT", 53},
        {"/x/Y.txt", "C:/X/Y.TXT", 76},  // no folder X
        {"..\\X", "C:\\X", 53},
        {".\\X", "C:\\DIR\\X", 53},
        {"A\\.\\B", "C:\\DIR\\A\\B", 76},  // no folder A
        {"SUB\\..\\X", "C:\\DIR\\X", 53},
        {"ABCDEFGHIJ\\..\\X", "C:\\DIR\\X", 53},  // ".." takes a part cut to 8.3 along
        {"\\DIR\\SUB\\..", "C:\\DIR\\", 53},
        {"C:", "C:\\DIR\\", 53},
        {"MY FILE.BAT", "C:\\DIR\\MY FILE.BAT", 53},
        {"\xe9t\xe9.txt", "C:\\DIR\\\xe9T\xe9.TXT", 53},
        {"D*R\\X.BAT", "C:\\DIR\\D*R\\X.BAT", 76},
        {"D*R\\..", "C:\\DIR\\", 53},    // a folder's wildcard goes with the folder
        {"Q:\\X.BAT", "Q:\\X.BAT", 53},  // DOS: no such drive (15)
        {"KYBD", "C:\\DIR\\KYBD", 53},
        {"KYBDX:", "", 64},
        {"C:\\" + deep + "ABCDEFGH.", kUnchecked, 76},  // 129 characters: no such folders
        // Bad names.
        {".BAT", "", 64},
        {std::string("\0:\\X.BAT", 8), "", 64},  // the character rules hold for the drive too
        {"|:\\X.BAT", "", 64},
        {"A.B.BAT", "", 64},
        {"LONGNAMEXX.BAT", "", 64},
        {"ABCDEFGHI.X", "", 64},
        {"MY*.BAT", "", 64},
        {"MY?.BAT", "", 64},
        {"DIR\\MY.BA*", "", 64},
        {"MY.BAT*", "", 64},  // a wildcard among the extension's dropped characters
        {"C:\\..\\X.BAT", "", 64},
        {"..\\..\\X", "", 64},
        {"...\\X", "", 64},
        {"..X", "", 64},
        {"A\\.BAT", "", 64},
        {"C:\\" + deep + "ABCDEFGH.X", "", 64},  // 130 characters
        {"C:\\" + deep + "ABCDEFGHI", "", 64},   // the ninth character's dot makes 130
        {"C:\\" + deep + deep, "", 64},
        // Drives without a current directory.
        {"Q:X.BAT", "", 68},
        {"Q:", "", 68},
        {"1:X.BAT", "", 68},
    };
    const std::string forbidden("\"+,:;<=>[]|\t\x01\x1f\0", 15);  // NUL included
    for (char bad : forbidden) cases.push_back({std::string("AB") + bad + "C", "", 64});
    return cases;
}

TEST(FilesFullName, NamesBecomeTheirFullNamesOrFail) {
    for (const NameCase& c : name_cases()) {
        SCOPED_TRACE("name: " + c.name);
        fresh_machine("DIR");
        sim::machine().add_folder("C:\\DIR");
        int exit_code = run([&] { open_read(c.name, 1); });
        EXPECT_EQ(exit_code, c.exit_code);
        if (c.full_name != kUnchecked) EXPECT_EQ(last_open_name(), c.full_name);
    }
}

// A rooted name never asks DOS for the current directory, on any current drive.
TEST(FilesFullName, RootedNameNeedsNoCurrentDirectory) {
    fresh_machine();
    sim::machine().add_drive(0);
    sim::machine().current_drive = 0;
    sim::machine().add_file("C:\\VORDAX.OUT", "old");
    EXPECT_EQ(run([] { open_write("c:\\vordax.out", 202); }), 0);
    EXPECT_EQ(sim::machine().count(sim::Call::current_directory), 0u);
    EXPECT_EQ(last_open_name(), "C:\\VORDAX.OUT");
    EXPECT_EQ(file_bytes("C:\\VORDAX.OUT"), "");
}

}  // namespace
