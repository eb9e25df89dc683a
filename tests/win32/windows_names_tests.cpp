// Names through the Windows program and through Wine's cmd.exe: a quoted batch file name ends at
// its closing quote, the script file's full name reaches the interpreter unchanged whatever
// characters its folder holds, and %NAME% in the interpreter command is read as cmd expands it
// when the script file's extension is chosen. The stand-in CHILD.EXE records the command line it
// got after its name and the bytes of the script file its last argument names; where a cmd of
// the section's own runs the script, what the script prints and its exit code show it ran.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/dosbox/case_folder.h"
#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

// One run. In `command`, "#" stands for the unique part of the script file's name.
struct NameRow {
    Case run;
    int exit_code = 0;
    std::string out;
    std::optional<std::string> command;  // what the stand-in received; none: no stand-in ran
    std::string script;                  // the script file's bytes, as the stand-in read them
};

void check_name_row(const NameRow& row, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + row.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, row.exit_code);
    EXPECT_EQ(outcome.out, row.out);
    static const std::regex script_file("(.*\\\\)?VDX[0-9A-F]{10}\\.[A-Z0-9]+");
    for (const auto& [path, bytes] : outcome.files)
        EXPECT_FALSE(std::regex_match(path, script_file)) << "script file left behind: " << path;
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!row.command) {
        EXPECT_TRUE(records.empty()) << "the stand-in was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one run of the stand-in";
    const std::optional<std::string> received = command_text_of(records[0]);
    ASSERT_TRUE(received) << "a tail without its count byte and CR";
    static const std::regex unique("VDX[0-9A-F]{10}");
    EXPECT_EQ(std::regex_replace(*received, unique, "VDX#"), *row.command);
    EXPECT_EQ(records[0].script.value_or("(no script file)"), row.script) << "the script file's bytes";
}

File stand_in(const std::string& path) {
    static const std::string child = read_bytes(default_wine_options().child).value_or("");
    return {path, child};
}

// --- a quoted name ends at its closing quote -----------------------------------------------------

// COMSPEC is the stand-in: it receives "/C CHILD /E0" and the script file's name.
NameRow name_row(const std::string& name, const std::string& tail, const std::string& path) {
    NameRow row;
    row.run = {.name = name, .machines = on_wine, .tail = tail};
    row.run.env = {"COMSPEC=C:\\CHILD.COM"};
    row.run.files = {{path, crlf_lines({"[S]", "I=CHILD", "O=/E0", path})}};
    row.command = "/C CHILD /E0 C:\\TEMP\\VDX#.OUT";
    row.script = path + "\r\n";
    return row;
}

// A "[" outside the quotes starts the tag; a "[" inside them does so only where none outside
// does, so a name and tag quoted together still split at the first "[".
TEST(WindowsNames, AQuotedNameEndsAtItsClosingQuote) {
    // clang-format off
    std::vector<NameRow> rows = {
        name_row("\"%~f0\"[S] in a folder with [ ]", " \"C:\\Tools [old]\\x.bat\"[S]", "Tools [old]\\x.bat"),
        name_row("\"%~f0\"[S] of a file named with [ ]", " \"C:\\Work\\report [v2].bat\"[S]", "Work\\report [v2].bat"),
        name_row("a quoted name given without .BAT", " \"C:\\Tools [old]\\x\"[S]", "Tools [old]\\x.BAT"),
        name_row("a quoted folder before the file name", " \"C:\\Tools [old]\"\\x.bat[S]", "Tools [old]\\x.bat"),
        name_row("a blank before the tag", " \"C:\\Tools [old]\\x.bat\" [S]", "Tools [old]\\x.bat"),
        name_row("\"%~f0\"[S] without [ in the path", " \"C:\\My Tools\\x.bat\"[S]", "My Tools\\x.bat"),
        name_row("\"%~f0[S]\": name and tag quoted together", " \"C:\\My Tools\\x.bat[S]\"", "My Tools\\x.bat"),
        name_row("%~f0[S] unquoted, blanks in the path", " C:\\My Tools\\x.bat[S]", "My Tools\\x.bat"),
        name_row("a quoted tag after an unquoted name", " C:\\Work\\y.bat\"[S]\"", "Work\\y.bat"),
    };
    // clang-format on
    // A tag holding a "[" in quotes: the first "[" outside quotes starts it all the same.
    NameRow tag = name_row("a quoted [ inside the tag", " C:\\Work\\z.bat[S \"[\" T]", "Work\\z.bat");
    tag.run.files[0].bytes = crlf_lines({"[S [ T]", "I=CHILD", "O=/E0", "Work\\z.bat"});
    rows.push_back(tag);
    check_rows_on(kWine, rows, check_name_row);
}

// --- the script file's full name through cmd -----------------------------------------------------

struct Folder {
    const char* label;
    std::string name;      // the temporary folder under C:\, as TMP names it
    std::string expected;  // the script file's folder as the stand-in's command line shows it
};

// Each character that cmd reads as more than itself outside quotes, alone and with a blank beside
// it. A "%" pair names a variable that is set (VDXVAR): left unguarded, cmd would expand it.
std::vector<Folder> special_folders() {
    std::vector<Folder> folders;
    for (const char* c : {"&", "^", "!", "(", ")", ",", ";", "=", "'"}) {
        folders.push_back({c, std::string("Tom") + c + "Jerry", std::string("\"C:\\Tom") + c + "Jerry"});
        folders.push_back({c, std::string("Tom ") + c + " Jerry", std::string("\"C:\\Tom ") + c + " Jerry"});
    }
    folders.push_back({"%", "T%VDXVAR%x", "\"C:\\T\"%\"VDXVAR\"%\"x"});
    folders.push_back({"%", "T %VDXVAR% x", "\"C:\\T \"%\"VDXVAR\"%\" x"});
    folders.push_back({"%%", "T%%x", "\"C:\\T\"%%\"x"});
    return folders;
}

NameRow cmd_row(const std::string& name, const Folder& folder, const std::string& interpreter,
                const std::string& options, const std::vector<std::string>& script) {
    NameRow row;
    row.run = {.name = name + " in TMP=C:\\" + folder.name, .machines = on_wine, .tail = " RUN[S]"};
    row.run.env = {"TMP=C:\\" + folder.name, "VDXVAR=expanded"};
    row.run.dirs = {folder.name};
    std::vector<std::string> lines = {"[S]", "INTERPRETER=" + interpreter, "OPTIONS=" + options};
    lines.insert(lines.end(), script.begin(), script.end());
    row.run.files = {{"RUN.BAT", crlf_lines(lines)}, stand_in("Tools\\SHOWARGS.EXE")};
    return row;
}

// COMSPEC is Wine's cmd.exe. A program section: the stand-in gets the name whole, in quotes, each
// run of "%" outside them. A cmd section (the script a .CMD that cmd itself runs, "/c" right
// before the name): the script runs, from the folder named.
TEST(WindowsNames, TheScriptFileNameSurvivesCmd) {
    std::vector<NameRow> rows;
    for (const Folder& folder : special_folders()) {
        NameRow program = cmd_row(std::string("a program section, ") + folder.label, folder, "C:\\Tools\\SHOWARGS.EXE",
                                  "/E0", {"a script line"});
        program.command = "/E0 " + folder.expected + "\\VDX#.OUT\"";
        program.script = "a script line\r\n";
        rows.push_back(program);
        NameRow section =
            cmd_row(std::string("a cmd section, ") + folder.label, folder, "cmd", "/c", {"@echo ran", "@exit /b 7"});
        section.out = "ran\r\n";
        section.exit_code = 7;
        rows.push_back(section);
    }
    // A cmd section whose options go on past "/c": the name in one pair of quotes, which that
    // cmd keeps.
    NameRow call = cmd_row("a cmd section run through call", special_folders()[1], "cmd", "/c call",
                           {"@C:\\Tools\\SHOWARGS.EXE /E0 \"%~f0\""});
    call.command = "/E0 \"C:\\Tom & Jerry\\VDX#.CMD\"";
    call.script = "@C:\\Tools\\SHOWARGS.EXE /E0 \"%~f0\"\r\n";
    rows.push_back(call);
    // Inside a cmd section, %~f0 names the script file.
    NameRow own =
        cmd_row("%~f0 in a cmd section", special_folders()[1], "cmd", "/c", {"@C:\\Tools\\SHOWARGS.EXE /E0 \"%~f0\""});
    own.command = "/E0 \"C:\\Tom & Jerry\\VDX#.CMD\"";
    own.script = "@C:\\Tools\\SHOWARGS.EXE /E0 \"%~f0\"\r\n";
    rows.push_back(own);
    check_rows_on(kWine, rows, check_name_row);
}

// --- %NAME% in the interpreter command ---------------------------------------------------------

// The extension is chosen from the command as cmd will run it; the command itself goes to cmd as
// written, and a name that is not set stays as written, as cmd leaves it.
TEST(WindowsNames, VariablesInTheInterpreterCommand) {
    const Folder plain{"", "TEMP", ""};
    auto row = [&](const std::string& name, const std::string& interpreter, const std::string& options) {
        NameRow r = cmd_row(name, plain, interpreter, options, {"a script line"});
        r.run.name = name;
        r.run.dirs.clear();
        r.run.env = {"TOOLS=C:\\Tools", "PF=C:\\Program Files"};
        r.run.files.push_back(stand_in("Program Files\\Show\\PWSH.EXE"));
        r.script = "a script line\r\n";
        return r;
    };
    NameRow comspec = row("%ComSpec% /d /c: a .CMD that cmd runs", "%ComSpec%", "/d /c");
    comspec.run.files[0].bytes =
        crlf_lines({"[S]", "INTERPRETER=%ComSpec%", "OPTIONS=/d /c", "@echo ran", "@exit /b 7"});
    comspec.out = "ran\r\n";
    comspec.exit_code = 7;
    NameRow tools = row("%TOOLS%\\POWERSHELL.EXE: .PS1", "%TOOLS%\\POWERSHELL.EXE", "-File");
    tools.run.files.push_back(stand_in("Tools\\POWERSHELL.EXE"));
    tools.command = "-File C:\\TEMP\\VDX#.PS1";
    NameRow any_case =
        row("a name in another case, quoted with a blank in its value: .PS1", "\"%pf%\\Show\\PWSH.EXE\"", "-f");
    any_case.command = "-f C:\\TEMP\\VDX#.PS1";
    NameRow unset = row("a name that is not set stays as written", "C:\\Tools\\%NOPE%\\CMD.EXE", "/c");
    unset.run.files.push_back(stand_in("Tools\\%NOPE%\\CMD.EXE"));
    unset.command = "/c C:\\TEMP\\VDX#.CMD";
    NameRow engine = row("%ENGINE% in the options: .JS", "C:\\Tools\\CSCRIPT.EXE", "%ENGINE%");
    engine.run.env.push_back("ENGINE=//E:JScript");
    engine.run.files.push_back(stand_in("Tools\\CSCRIPT.EXE"));
    engine.command = "//E:JScript C:\\TEMP\\VDX#.JS";
    check_rows_on(kWine, std::vector<NameRow>{comspec, tools, any_case, unset, engine}, check_name_row);
}

}  // namespace
}  // namespace cases
