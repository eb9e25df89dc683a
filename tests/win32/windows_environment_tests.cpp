// The Windows program's environment and its ends, under Wine: every environment string whole, in
// any letters and of any length Windows allows (PATH, COMSPEC, NO87); reports on standard error,
// where a Windows program writes them, so that cmd's `for /f` captures only data and `2>nul`
// hides the report; the script file removed when its script made it read-only, and named when it
// cannot be; paths beyond 260 characters, and the manifest that lets Windows take them.
//
// CHILD.EXE stands as COMSPEC (C:\CHILD.COM) unless a row says otherwise: it records the command
// tail it received and the bytes of the script file that tail names. Under Wine standard output
// and standard error land in one file, in the order written (Outcome::out), as a console shows
// them; which channel a text took shows through cmd's own redirections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

const std::string kChild = "COMSPEC=C:\\CHILD.COM";
const std::string kCyrillic = "\xD0\x96";         // Ж
const std::string kCjk = "\xE6\x97\xA5";          // 日
const std::string kSizeWord = "Gr\u00F6\u00DFe";  // in UTF-8

// One run and what the user sees. In `out` and `command`, "?" stands for one hex digit (a step
// address, the unique part of a script file's name).
struct EnvironmentRow {
    Case run;
    int exit_code = 0;
    std::string out;
    std::optional<std::string> command;  // COMSPEC's tail after "/C "; none: no child
    std::string script = "script line\r\n";
    bool script_file_stays = false;  // the run cannot remove it (and says so)
};

bool matches(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (pattern[k] == '?' ? !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) : pattern[k] != c) return false;
    }
    return true;
}

std::string shown(const std::string& text) { return text.size() > 300 ? text.substr(0, 300) + "..." : text; }

// A script file of a run, left in whatever folder.
bool is_script_file(const std::string& path) {
    const size_t name = path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1;
    return path.compare(name, 3, "VDX") == 0;
}

void check_environment_row(const EnvironmentRow& row, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + row.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, row.exit_code);
    EXPECT_TRUE(matches(outcome.out, row.out))
        << "what the console shows\n  expected: " << shown(row.out) << "\n  actual:   " << shown(outcome.out);
    size_t script_files = 0;
    for (const auto& [path, bytes] : outcome.files) script_files += is_script_file(path);
    EXPECT_EQ(script_files, row.script_file_stays ? 1u : 0u) << "script files left behind";
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!row.command) {
        EXPECT_TRUE(records.empty()) << "a child was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one child";
    const std::optional<std::string> received = command_text_of(records[0]);
    ASSERT_TRUE(received) << "a tail without its count byte and CR";
    const std::string& text = *received;
    EXPECT_TRUE(matches(text, "/C " + *row.command)) << "the command text: " << shown(text);
    EXPECT_EQ(records[0].script.value_or("(no script file)"), row.script);
}

// RUN[S] in B.BAT (wherever the row lays it), run by the stand-in: the command it gets.
EnvironmentRow job(const std::string& name, const std::string& batch_path) {
    EnvironmentRow row;
    row.run.name = name;
    row.run.machines = on_wine;
    row.run.tail = " B[RUN]";
    row.run.env = {kChild};
    row.run.files = {{batch_path, crlf_lines({"[RUN]", "I=CHILD", "O=/E0", "script line", "[ENDSCRIPT]"})}};
    row.command = "CHILD /E0 C:\\TEMP\\VDX??????????.OUT";
    return row;
}

// A PATH of exactly `characters` UTF-16 units whose last entry is `folder` (C:\ `folder`), the
// ones before it folders that do not exist, each `entry_letters` of `letter` (one unit each).
std::string path_of(size_t characters, const std::string& letter, size_t entry_letters, const std::string& folder,
                    size_t folder_units) {
    std::string value;
    size_t units = 0;
    const size_t last = 3 + folder_units;  // "C:\" and the folder
    while (units + 1 + 3 + entry_letters + last < characters) {
        value += "C:\\";
        for (size_t k = 0; k < entry_letters; ++k) value += letter;
        value += ";";
        units += 3 + entry_letters + 1;
    }
    // One short entry takes up what is left, so that the whole value has the units asked for.
    const size_t left = characters - units - last;
    if (left >= 5) {
        value += "C:\\" + std::string(left - 4, 'q') + ";";
    } else {
        value += std::string(left, ';');
    }
    return value + "C:\\" + folder;
}

size_t units_of(const std::string& utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) units += (c & 0xC0) != 0x80;
    return units;
}

// PATH as long and in whatever letters Windows allows, COMSPEC in a folder beyond the OEM code
// page, NO87 in any letters, a batch file beyond 260 characters of path.
std::vector<EnvironmentRow> environment_rows() {
    std::vector<EnvironmentRow> rows;
    struct Path {
        const char* name;
        size_t characters;
        std::string letter;
        std::string folder;
    };
    const Path paths[] = {
        {"a PATH of 5,000 characters", 5000, "a", "Tools"},
        {"a PATH of 32,000 characters", 32000, "a", "Tools"},
        {"a PATH of 32,000 Cyrillic characters (some 64 KB)", 32000, kCyrillic, kCyrillic + "bin"},
        {"a PATH of 32,000 CJK characters (some 96 KB)", 32000, kCjk, kCjk + kCjk + " tools"},
    };
    for (const Path& p : paths) {
        EnvironmentRow row = job(p.name, p.folder + "\\B.BAT");
        const std::string value = path_of(p.characters, p.letter, 120, p.folder, units_of(p.folder));
        EXPECT_EQ(units_of(value), p.characters) << p.name;
        row.run.env.push_back("PATH=" + value);
        rows.push_back(row);
    }
    for (const std::string& folder : {kCyrillic + "bin", kCjk + kCjk}) {
        EnvironmentRow row = job("a PATH entry C:\\" + folder + " among others", folder + "\\B.BAT");
        row.run.env.push_back("PATH=C:\\Nowhere;C:\\" + folder + ";C:\\Other");
        rows.push_back(row);
    }
    for (const std::string& folder :
         {std::string("\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B"), kCjk + "\u672C " + kCjk}) {
        EnvironmentRow row = job("COMSPEC in the folder C:\\" + folder, "B.BAT");
        static const std::string child = read_bytes(default_wine_options().child).value_or("");
        row.run.files.push_back({folder + "\\CHILD.COM", child});
        row.run.env = {"COMSPEC=C:\\" + folder + "\\CHILD.COM"};
        rows.push_back(row);
    }
    // Printed at the start and again after the child, on standard output: whole, also beyond a
    // segment's 64 KB of UTF-8.
    std::string longest;
    for (int k = 0; k < 32000; ++k) longest += kCjk;
    for (const std::string& text : {kSizeWord + " " + kCyrillic + kCjk, longest}) {
        EnvironmentRow no87 = job("NO87 of " + std::to_string(units_of(text)) + " letters beyond ASCII", "B.BAT");
        no87.run.env.push_back("NO87=" + text);
        no87.out = text + "\r\n" + text + "\r\n";
        rows.push_back(no87);
    }

    std::string folder;
    for (int k = 0; k < 3; ++k) folder += (k ? "\\" : "") + std::string(100, static_cast<char>('a' + k));
    EnvironmentRow deep = job("a batch file beyond 260 characters of path", folder + "\\B.BAT");
    deep.run.tail = " C:\\" + folder + "\\B[RUN]";
    EXPECT_GT(deep.run.tail.size(), 300u);
    rows.push_back(deep);
    return rows;
}

// The script file after a script that made it read-only: cmd as COMSPEC (Wine's own) and as the
// interpreter, the script a .CMD that names itself with %~f0.
std::vector<EnvironmentRow> removal_rows() {
    EnvironmentRow row;
    row.run.name = "a script that makes its own file read-only";
    row.run.machines = on_wine;
    row.run.tail = " B[S]";
    row.run.files = {
        {"B.BAT", crlf_lines({"[S]", "INTERPRETER=cmd", "OPTIONS=/c", "@attrib +r \"%~f0\"", "@echo done"})}};
    row.out = "done\r\n";
    return {row};
}

TEST(WindowsEnvironment, Strings) { check_rows_on(kWine, environment_rows(), check_environment_row); }
TEST(WindowsEnvironment, ScriptFileRemoval) { check_rows_on(kWine, removal_rows(), check_environment_row); }

// A script file that cannot be removed (its folder takes new files but gives none up: chattr +a on
// the host) is named on standard error, once the child has run; the exit code is the child's.
TEST(WindowsEnvironment, AScriptFileThatCannotBeRemovedIsNamed) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    options.temporary_folder_append_only = true;
    EnvironmentRow row = job("C:\\TEMP gives up no file", "B.BAT");
    row.out = "Script file not removed: C:\\TEMP\\VDX??????????.OUT\r\n";
    row.script_file_stays = true;
    std::vector<Outcome> outcomes = run_on_wine({row.run}, options);
    ASSERT_EQ(outcomes.size(), 1u);
    if (outcomes[0].machine_error.find("chattr") != std::string::npos) GTEST_SKIP() << outcomes[0].machine_error;
    check_environment_row(row, outcomes[0], "wine");
}

// A batch file that cmd runs, calling VORDAXIL from PATH as Windows users do: `for /f` captures
// the section's output and never a report; `2>nul` hides a report and keeps the exit code; `>nul`
// keeps it; NO87's text, the usage screen and the help stay on standard output. RUNCASE starts
// cmd.exe here in place of the tool.
TEST(WindowsEnvironment, ReportsOnStandardErrorThroughCmd) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    const std::string tool = read_bytes(options.exe).value_or("");
    options.exe = options.prefix + "/drive_c/windows/system32/cmd.exe";
    Case run{.name = "JOB.CMD", .machines = on_wine, .tail = " /C job"};
    run.files = {
        {"Tools\\VORDAXIL.EXE", tool},
        {"WORK\\X.BAT", crlf_lines({"[S]", "INTERPRETER=cmd", "OPTIONS=/c", "@echo data line"})},
        {"WORK\\JOB.CMD",
         crlf_lines({"@echo off", "for /f \"delims=\" %%L in ('VORDAXIL X[S]') do echo got %%L",
                     "for /f \"delims=\" %%L in ('VORDAXIL NOFILE[S]') do echo got %%L", "echo after for",
                     "VORDAXIL NOFILE[S] 2>nul", "echo hidden %ERRORLEVEL%", "VORDAXIL NOFILE[S] >nul",
                     "echo shown %ERRORLEVEL%", "set NO87=no coprocessor", "VORDAXIL NOFILE[S] >NO87.TXT 2>nul",
                     "set NO87=", "VORDAXIL /? >HELP.TXT 2>nul", "VORDAXIL >USAGE.TXT 2>nul"})}};
    run.env = {"PATH=C:\\Tools;C:\\windows\\system32"};
    run.dirs = {"WORK"};
    run.current_dir = "WORK";
    std::vector<Outcome> outcomes = run_on_wine({run}, options);
    ASSERT_EQ(outcomes.size(), 1u);
    const Outcome& outcome = outcomes[0];
    ASSERT_EQ(outcome.machine_error, "");
    const std::string report = "\r\nFile not found in module VORDAXIL at address ????:????\r\n";
    const std::string expected = "got data line\r\n" + report + "after for\r\nhidden 53\r\n" + report + "shown 53\r\n";
    EXPECT_TRUE(matches(outcome.out, expected)) << "expected:\n" << expected << "actual:\n" << outcome.out;
    auto file = [&](const std::string& path) {
        auto found = outcome.files.find(path);
        return found == outcome.files.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(file("WORK\\NO87.TXT"), "no coprocessor\r\n");
    EXPECT_EQ(file("WORK\\HELP.TXT"), help_screen_bytes(true));
    EXPECT_EQ(file("WORK\\USAGE.TXT"), usage_screen_bytes());
    for (const auto& [path, bytes] : outcome.files) EXPECT_FALSE(is_script_file(path)) << path;
}

// --- the manifest -------------------------------------------------------------------------------

uint32_t le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | (at + k < bytes.size() ? static_cast<uint8_t>(bytes[at + k]) : 0u);
    return value;
}

// The data of resource type/id (its first language) in a PE image; none when it has none.
std::optional<std::string> pe_resource(const std::string& image, uint32_t type, uint32_t id) {
    const uint32_t pe = le(image, 0x3C, 4);
    if (image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    const uint32_t sections = le(image, pe + 6, 2), optional_size = le(image, pe + 20, 2);
    const uint32_t optional = pe + 24;
    const bool plus = le(image, optional, 2) == 0x20B;
    const uint32_t resource_rva = le(image, optional + (plus ? 112 : 96) + 2 * 8, 4);
    if (resource_rva == 0) return std::nullopt;
    // The file offset of an address, through the section table.
    auto offset_of = [&](uint32_t rva) -> std::optional<uint32_t> {
        for (uint32_t s = 0; s < sections; ++s) {
            const uint32_t row = optional + optional_size + s * 40;
            const uint32_t address = le(image, row + 12, 4), size = le(image, row + 16, 4);
            if (rva >= address && rva < address + size) return rva - address + le(image, row + 20, 4);
        }
        return std::nullopt;
    };
    const std::optional<uint32_t> root = offset_of(resource_rva);
    if (!root) return std::nullopt;
    // A directory's entry for `name` (0: its first entry); the offset below the root it leads to.
    auto entry = [&](uint32_t directory, uint32_t name, bool any) -> std::optional<uint32_t> {
        const uint32_t count = le(image, directory + 12, 2) + le(image, directory + 14, 2);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t at = directory + 16 + k * 8;
            if (any || le(image, at, 4) == name) return le(image, at + 4, 4);
        }
        return std::nullopt;
    };
    auto types = entry(*root, type, false);
    if (!types || !(*types & 0x80000000u)) return std::nullopt;
    auto names = entry(*root + (*types & 0x7FFFFFFFu), id, false);
    if (!names || !(*names & 0x80000000u)) return std::nullopt;
    auto language = entry(*root + (*names & 0x7FFFFFFFu), 0, true);
    if (!language || (*language & 0x80000000u)) return std::nullopt;
    const uint32_t data = *root + *language;
    const std::optional<uint32_t> bytes = offset_of(le(image, data, 4));
    if (!bytes) return std::nullopt;
    return image.substr(*bytes, le(image, data + 4, 4));
}

// Windows reads a program's manifest from its resource 1 of type 24 (RT_MANIFEST) at the start:
// long paths there, and Windows 10 as a system the program was made for.
TEST(WindowsEnvironment, TheProgramCarriesItsLongPathManifest) {
    const std::optional<std::string> image = read_bytes(default_wine_options().exe);
    if (!image) GTEST_SKIP() << "no Windows program: it is built only where MinGW-w64 is installed";
    const std::optional<std::string> manifest = pe_resource(*image, 24, 1);
    ASSERT_TRUE(manifest) << "no manifest resource";
    EXPECT_NE(manifest->find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << *manifest;
    EXPECT_NE(manifest->find("http://schemas.microsoft.com/SMI/2016/WindowsSettings"), std::string::npos);
    EXPECT_NE(manifest->find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10";
}

}  // namespace
}  // namespace cases
