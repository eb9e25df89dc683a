// The release packages as a user gets them: VORDAXIL.ZIP unpacked the way a DOS user unpacks it,
// its names, its text files, its LSM, and the packaged program run in DOSBox on the packaged
// sample batch file; VORDAXILW.ZIP when the Windows program was built. Made by the target
// `release`; every test here is skipped when its package is not there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef VORDAXIL_RELEASE_ZIP
const char* const kDosZip = VORDAXIL_RELEASE_ZIP;
const char* const kWinZip = VORDAXIL_RELEASE_WIN_ZIP;
const char* const kVersion = VORDAXIL_RELEASE_VERSION;
const char* const kDosboxRun = VORDAXIL_DOSBOX_RUN;
#else
const char* const kDosZip = "";
const char* const kWinZip = "";
const char* const kVersion = "";
const char* const kDosboxRun = "";
#endif

std::string package_path(const char* variable, const char* built) {
    const char* chosen = getenv(variable);
    return chosen && *chosen ? chosen : built;
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool have_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a shell command prints on standard output.
std::string command_output(const std::string& command) {
    std::string bytes;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return bytes;
    for (int c; (c = fgetc(pipe)) != EOF;) bytes += static_cast<char>(c);
    pclose(pipe);
    return bytes;
}

// The names an archive holds, as stored; folders end with "/".
std::vector<std::string> archive_names(const std::string& archive) {
    std::vector<std::string> names;
    std::string listing = command_output("unzip -Z1 " + shell_quoted(archive) + " 2>/dev/null");
    for (size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        names.push_back(listing.substr(start, end - start));
    return names;
}

bool unzip_into(const std::string& archive, const fs::path& folder) {
    return std::system(("unzip -q " + shell_quoted(archive) + " -d " + shell_quoted(folder.string())).c_str()) == 0;
}

std::string archive_member(const std::string& archive, const std::string& name) {
    return command_output("unzip -p " + shell_quoted(archive) + " " + shell_quoted(name));
}

// The lines of a CR LF text, without their line ends. *why says what is wrong when a CR or an LF
// stands anywhere but in a CR LF pair (then no lines come back) or the last line has no line end.
std::vector<std::string> crlf_lines(const std::string& bytes, std::string* why) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            *why =
                "a lone " + std::string(bytes[i] == '\r' ? "CR" : "LF") + " after line " + std::to_string(lines.size());
            return {};
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) *why = "the last line has no CR LF";
    return lines;
}

// The columns a line takes on the DOS screen: a tab goes on to the next multiple of 8.
size_t columns(const std::string& line) {
    size_t column = 0;
    for (char c : line) column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

bool is_text_file(const std::string& name) {
    static const std::regex text_name(R"(.*\.(TXT|LSM|BAT)$)");
    return std::regex_match(name, text_name);
}

std::map<std::string, std::string> lsm_fields(const std::string& bytes, std::string* why) {
    std::vector<std::string> lines = crlf_lines(bytes, why);
    std::map<std::string, std::string> fields;
    if (lines.size() < 2 || lines.front() != "Begin3" || lines.back() != "End") {
        *why += " the LSM is not framed by Begin3 and End";
        return fields;
    }
    static const std::regex key_value(R"(([A-Za-z][A-Za-z-]*):[ \t]*(.*[^ \t])?[ \t]*)");
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::smatch match;
        if (!std::regex_match(lines[i], match, key_value)) {
            *why += " not a key: value line: \"" + lines[i] + "\"";
            continue;
        }
        fields[match[1]] = match[2];
    }
    return fields;
}

class ReleasePackage : public ::testing::Test {
protected:
    void SetUp() override {
        zip = package_path("VORDAXIL_RELEASE_ZIP", kDosZip);
        if (zip.empty() || !fs::exists(zip)) GTEST_SKIP() << "no release package (target release)";
        if (!have_program("unzip")) GTEST_SKIP() << "unzip is not installed";
        char folder[] = "/tmp/vordaxil-release-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        drive_c = folder;
        ASSERT_TRUE(unzip_into(zip, drive_c));
        names = archive_names(zip);
    }
    void TearDown() override {
        if (!drive_c.empty()) fs::remove_all(drive_c);
    }

    std::string file(const std::string& name) const { return read_bytes(drive_c / name); }

    std::string zip;
    fs::path drive_c;  // the package unpacked: the C: drive of the DOSBox run
    std::vector<std::string> names;
};

TEST_F(ReleasePackage, HoldsTheDosPackageLayoutIn83UpperCaseNames) {
    static const std::regex dos_name(R"([A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?)");
    for (const std::string& name : names) {
        std::string path = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
        for (size_t start = 0, end; start <= path.size(); start = end + 1) {
            end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            EXPECT_TRUE(std::regex_match(path.substr(start, end - start), dos_name))
                << "not an upper-case 8.3 name: " << name;
        }
        static const std::regex top(R"((APPINFO|BIN|DOC/VORDAXIL|SOURCE/VORDAXIL)/.*|DOC/|SOURCE/)");
        EXPECT_TRUE(std::regex_match(name, top)) << "outside the package folders: " << name;
    }
    for (const char* wanted : {"APPINFO/VORDAXIL.LSM", "BIN/VORDAXIL.EXE", "DOC/VORDAXIL/VORDAXIL.TXT",
                               "DOC/VORDAXIL/SAMPLE.BAT", "DOC/VORDAXIL/LICENSE.TXT", "SOURCE/VORDAXIL/SOURCES.ZIP"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << "missing " << wanted;
    EXPECT_EQ(file("BIN/VORDAXIL.EXE").substr(0, 2), "MZ");
}

// An 80th column would make TYPE wrap the line on an 80-column screen: 79 at most.
TEST_F(ReleasePackage, TextFilesHaveCrLfLineEndsAndAtMost79Columns) {
    int text_files = 0;
    for (const std::string& name : names) {
        if (!is_text_file(name)) continue;
        ++text_files;
        std::string why;
        std::vector<std::string> lines = crlf_lines(file(name), &why);
        EXPECT_EQ(why, "") << name;
        EXPECT_FALSE(lines.empty()) << name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_LE(columns(lines[i]), 79u) << name << " line " << i + 1 << ": " << lines[i];
    }
    EXPECT_GE(text_files, 3);  // at least the LSM, the help text, the sample batch file
}

TEST_F(ReleasePackage, LsmHoldsKeyValueLinesBetweenBegin3AndEnd) {
    std::string why;
    std::map<std::string, std::string> fields = lsm_fields(file("APPINFO/VORDAXIL.LSM"), &why);
    EXPECT_EQ(why, "");
    for (const char* key : {"Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
                            "Primary-site", "Platforms", "Copying-policy"})
        EXPECT_NE(fields[key], "") << "no " << key;
    EXPECT_EQ(fields["Title"], "VORDAXIL");
    EXPECT_EQ(fields["Version"], kVersion);
    EXPECT_TRUE(std::regex_match(fields["Entered-date"],
                                 std::regex(R"(20[0-9][0-9]-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01]))")))
        << fields["Entered-date"];
    EXPECT_NE(fields["Platforms"].find("DOS 2.10 or later"), std::string::npos) << fields["Platforms"];
    EXPECT_NE(fields["Platforms"].find("\"Requires a 386 or later\""), std::string::npos) << fields["Platforms"];
    EXPECT_EQ(fields["Copying-policy"], "MIT");
}

// The licence: the sources' LICENSE as a DOS text file, and the help text names it.
TEST_F(ReleasePackage, HoldsTheLicenceTheHelpTextNames) {
    std::string sources = (drive_c / "SOURCE/VORDAXIL/SOURCES.ZIP").string();
    std::string licence = archive_member(sources, "LICENSE");
    ASSERT_NE(licence, "") << "SOURCES.ZIP holds no LICENSE";
    EXPECT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 The VORDAXIL developers\n", 0), 0u) << licence;
    std::string crlf;
    for (char c : licence) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(file("DOC/VORDAXIL/LICENSE.TXT"), crlf);
    std::string help = file("DOC/VORDAXIL/VORDAXIL.TXT");
    EXPECT_NE(help.find("MIT licence"), std::string::npos);
    EXPECT_NE(help.find("LICENSE.TXT"), std::string::npos);
}

TEST_F(ReleasePackage, HelpTextNamesTheLsmVersionAndDate) {
    std::string why;
    std::map<std::string, std::string> fields = lsm_fields(file("APPINFO/VORDAXIL.LSM"), &why);
    std::vector<std::string> help = crlf_lines(file("DOC/VORDAXIL/VORDAXIL.TXT"), &why);
    ASSERT_FALSE(help.empty()) << why;
    EXPECT_EQ(help[0].rfind("VORDAXIL " + fields["Version"] + " (" + fields["Entered-date"] + ")", 0), 0u) << help[0];
    EXPECT_EQ(help.back(), "Home page: " + fields["Primary-site"]);
}

TEST_F(ReleasePackage, SourcesZipHoldsTheTreeAsItIs) {
    std::string sources = (drive_c / "SOURCE/VORDAXIL/SOURCES.ZIP").string();
    std::vector<std::string> tree = archive_names(sources);
    for (const char* wanted :
         {"CMakeLists.txt", "README.md", "runner/runner.cpp", "platform/machine.h", "examples/SAMPLE.BAT"})
        EXPECT_NE(std::find(tree.begin(), tree.end(), wanted), tree.end()) << "missing " << wanted;
    for (const std::string& name : tree) EXPECT_NE(name.rfind("build", 0), 0u) << name;
    fs::path unpacked = drive_c / "TREE";
    ASSERT_TRUE(unzip_into(sources, unpacked));
    std::string top = read_bytes(unpacked / "CMakeLists.txt");
    EXPECT_EQ(top.find('\r'), std::string::npos) << "line ends changed";
    EXPECT_NE(top.find("project(VORDAXIL VERSION " + std::string(kVersion)), std::string::npos);
}

// The packaged program on a fresh C: holding only the package: the usage screen, both sections
// of the sample batch file run by name, a section it lacks, and the sample batch file itself
// finding VORDAXIL on the PATH, started in its own folder, from another folder by its path, and
// by its name alone along PATH: it names itself with %0.
TEST_F(ReleasePackage, PackagedProgramRunsTheSampleSectionsInDosbox) {
    if (!have_program("dosbox")) GTEST_SKIP() << "dosbox is not installed";
    const std::string run = "C:\\BIN\\VORDAXIL C:\\DOC\\VORDAXIL\\SAMPLE";
    const std::vector<std::string> commands = {
        "C:\\BIN\\VORDAXIL > C:\\USAGE.TXT",
        run + "[GREETING] > C:\\GREET.TXT",
        run + "[LISTING] > C:\\LIST.TXT",
        "COPY C:\\VORDAX.OUT C:\\LISTING.OUT > NUL",
        run + "[NOSUCH] > C:\\NOSUCH.TXT",
        "IF ERRORLEVEL 1 ECHO NOSUCH 1 >> C:\\RC.TXT",
        "IF ERRORLEVEL 2 ECHO NOSUCH 2 >> C:\\RC.TXT",
        "SET PATH=C:\\BIN;Z:\\",
        "CD \\DOC\\VORDAXIL",
        "COMMAND /C SAMPLE.BAT > C:\\JOB.TXT",
        "CD \\",
        "COMMAND /C DOC\\VORDAXIL\\SAMPLE.BAT > C:\\AWAY.TXT",
        "SET PATH=C:\\BIN;C:\\DOC\\VORDAXIL;Z:\\",
        "CD \\BIN",
        "COMMAND /C SAMPLE > C:\\ALONG.TXT",
    };
    std::string line =
        shell_quoted(package_path("VORDAXIL_DOSBOX_RUN", kDosboxRun)) + " " + shell_quoted(drive_c.string());
    for (const std::string& command : commands) line += " " + shell_quoted(command);
    ASSERT_EQ(std::system(line.c_str()), 0) << line;

    std::string why;
    std::map<std::string, std::string> fields = lsm_fields(file("APPINFO/VORDAXIL.LSM"), &why);
    EXPECT_EQ(file("USAGE.TXT"),
              "\r\nRUNS SCRIPTS EMBEDDED IN BATCH FILES\r\n====================================\r\n\r\n"
              "For more information please visit my site.\r\n" +
                  fields["Primary-site"] + "\r\n\r\n");
    const std::string greeting = "Hello from a script kept inside SAMPLE.BAT.\r\n"
                                 "  Its lines reach C:\\VORDAX.OUT exactly as written,\r\n"
                                 "\ttabs, blanks and lower case included.\r\n";
    EXPECT_EQ(file("GREET.TXT"), greeting);
    EXPECT_EQ(file("LISTING.OUT"), "This script is never read by DIR: DIR just lists its options' files.\r\n");
    EXPECT_NE(file("LIST.TXT").find("VORDAX.OUT"), std::string::npos) << file("LIST.TXT");
    EXPECT_EQ(file("NOSUCH.TXT"), "");
    EXPECT_EQ(file("RC.TXT"), "NOSUCH 1\r\n");
    EXPECT_EQ(file("JOB.TXT"), "Showing the GREETING script through TYPE:\r\n" + greeting);
    EXPECT_EQ(file("AWAY.TXT"), "Showing the GREETING script through TYPE:\r\n" + greeting);
    EXPECT_EQ(file("ALONG.TXT"), "Showing the GREETING script through TYPE:\r\n" + greeting);
    EXPECT_EQ(file("VORDAX.OUT"), greeting);
}

class WindowsPackage : public ::testing::Test {
protected:
    void SetUp() override {
        win_zip = package_path("VORDAXIL_RELEASE_WIN_ZIP", kWinZip);
        dos_zip = package_path("VORDAXIL_RELEASE_ZIP", kDosZip);
        if (win_zip.empty() || !fs::exists(win_zip)) GTEST_SKIP() << "no Windows package";
        if (!have_program("unzip")) GTEST_SKIP() << "unzip is not installed";
    }
    std::string win_zip, dos_zip;
};

TEST_F(WindowsPackage, HoldsTheWindowsProgramItsOwnHelpTextAndTheLicence) {
    std::vector<std::string> names = archive_names(win_zip);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LICENSE.TXT", "VORDAXIL.EXE", "VORDAXIL.TXT"}));
    EXPECT_EQ(archive_member(win_zip, "VORDAXIL.EXE").substr(0, 2), "MZ");
    EXPECT_EQ(archive_member(win_zip, "LICENSE.TXT"), archive_member(dos_zip, "DOC/VORDAXIL/LICENSE.TXT"));
    EXPECT_NE(archive_member(win_zip, "VORDAXIL.TXT"), archive_member(dos_zip, "DOC/VORDAXIL/VORDAXIL.TXT"));
}

// The Windows help text says what holds for the Windows program, and nothing that holds for DOS
// alone: no C:\VORDAX.OUT, no 8.3 names, no 124 characters, none of the DOS package's files.
TEST_F(WindowsPackage, HelpTextIsTheWindowsProgramsOwn) {
    std::string why;
    const std::string help = archive_member(win_zip, "VORDAXIL.TXT");
    std::vector<std::string> lines = crlf_lines(help, &why);
    ASSERT_EQ(why, "");
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_LE(columns(lines[i]), 80u) << "line " << i + 1 << ": " << lines[i];
    std::map<std::string, std::string> fields = lsm_fields(archive_member(dos_zip, "APPINFO/VORDAXIL.LSM"), &why);
    EXPECT_EQ(lines[0].rfind("VORDAXIL " + fields["Version"] + " (" + fields["Entered-date"] + ") for Windows", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines.back(), "Home page: " + fields["Primary-site"]);
    // clang-format off
    for (const char* windows : {
             "\"%~f0\"", ".CMD", "CALL :label", "double quotes",   // names and how a batch file names itself
             "TMP", "TEMP", ".PS1", ".JS", ".VBS", ".OUT", "deleted", // the script file and its extension
             "case included",                            // case kept
             "all 32 bits", "exit 256", "-1",                        // every exit code
             "/S /C", "8,191 characters", "32,767", "string space",  // the limits
             "key wait", "Hit any key", "MIT licence", "LICENSE.TXT"})
        EXPECT_NE(help.find(windows), std::string::npos) << "does not say " << windows;
    for (const char* dos_only : {
             "VORDAX.OUT", "8.3", "124", "109 characters", "COMMAND.COM", "DOS 2", "386", "NO87",
             "BIN\\", "DOC\\", "APPINFO", "SOURCES.ZIP", "SAMPLE.BAT", "upper-cased"})
        EXPECT_EQ(help.find(dos_only), std::string::npos) << "says what holds for DOS alone: " << dos_only;
    // clang-format on
}

}  // namespace
