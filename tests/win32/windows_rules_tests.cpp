// The rules of the Windows program that DOS does not have, under Wine: names as Windows has
// them, the script file of each run's own in the temporary folder (C:\TEMP in every case), and
// the command text up to Windows' own limit. The stand-in interpreter CHILD.EXE stands as
// COMSPEC: it records the command tail it received and the bytes of the script file that tail
// names. The scripts Windows users write run through Wine's own cmd.exe as COMSPEC, with
// CHILD.EXE as the section's interpreter under the names of the interpreters (SHOWARGS.EXE,
// POWERSHELL.EXE, CSCRIPT.EXE, a CMD.EXE of its own ...): every exit code, quoted paths, the
// script file's extension, case kept, cmd's limit, batch files found as cmd finds them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/harness/every_machine.h"
#include "tests/dosbox/dosbox_machine.h"
#include "tests/win32/wine_machine.h"

namespace cases {
namespace {

const std::string kChild = "COMSPEC=C:\\CHILD.COM";
const std::string kUniquePart = "[0-9A-F]{10}";  // as a pattern

// One run and what the user sees. In `command`, "@" stands for the script file's full name in
// C:\TEMP, "$" for the same without its extension, "%" for the unique part of a script file's
// name, "*" for any text.
struct WindowsRow {
    Case run;
    int exit_code = 0;
    std::string out;
    std::optional<std::string> command;  // none: no child was started
    std::string script;                  // the script file's bytes, as the child read them
    bool through_cmd = false;            // COMSPEC is cmd.exe: `command` is the interpreter's
                                         // own command line, not COMSPEC's tail "/C ..."
};

// A script file of a run, in whatever folder: VDX, the unique part, an extension of the table.
bool is_script_file(const std::string& path) {
    static const std::regex script("(.*\\\\)?VDX" + kUniquePart + "\\.(OUT|PS1|CMD|JS|VBS)");
    return std::regex_match(path, script);
}

std::string regex_quoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Whether the text is the command, "@", "$", "%" and "*" as above. Matched by hand: std::regex
// recurses once a character, which command texts of thousands of characters overflow.
bool matches_command(const std::string& text, const std::string& command) {
    std::string expanded;  // "#" a hex digit of the unique part, "*" any text
    for (char c : command)
        expanded += c == '@'   ? "C:\\TEMP\\VDX##########.OUT"
                    : c == '$' ? "C:\\TEMP\\VDX##########"
                    : c == '%' ? "##########"
                               : std::string(1, c);
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    // Recursion only at a "*", of which a command holds few.
    auto match = [&](auto& self, size_t p, size_t t) -> bool {
        for (; p < expanded.size(); ++p, ++t) {
            if (expanded[p] == '*') {
                for (size_t k = t; k <= text.size(); ++k)
                    if (self(self, p + 1, k)) return true;
                return false;
            }
            if (t >= text.size()) return false;
            if (expanded[p] == '#' ? !hex(text[t]) : expanded[p] != text[t]) return false;
        }
        return t == text.size();
    };
    return match(match, 0, 0);
}

// Standard output as a pattern: "????:????" any step address.
std::regex output_pattern(const std::string& out) {
    const std::string address = "????:????";
    std::string pattern;
    for (size_t at = 0; at < out.size();) {
        if (out.compare(at, address.size(), address) == 0) {
            pattern += "[0-9A-F]{4}:[0-9A-F]{4}";
            at += address.size();
        } else {
            pattern += regex_quoted(std::string(1, out[at++]));
        }
    }
    return std::regex(pattern);
}

std::string shown(const std::string& text) { return text.size() > 300 ? text.substr(0, 300) + "..." : text; }

void check_windows_row(const WindowsRow& row, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + row.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, row.exit_code);
    EXPECT_TRUE(std::regex_match(outcome.out, output_pattern(row.out)))
        << "standard output\n  expected: " << row.out << "\n  actual:   " << outcome.out;
    for (const auto& [path, bytes] : outcome.files) {
        EXPECT_FALSE(is_script_file(path)) << "script file left behind: " << path;
        EXPECT_NE(path, "VORDAX.OUT") << "a file written to C:\\";
    }
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!row.command) {
        EXPECT_TRUE(records.empty()) << "a child was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one child";
    const std::optional<std::string> received = command_text_of(records[0]);
    ASSERT_TRUE(received) << "a tail without its count byte and CR";
    const std::string& text = *received;
    EXPECT_EQ(static_cast<uint8_t>(records[0].tail[0]), text.size() < 127 ? text.size() : 127) << "count byte";
    EXPECT_EQ(records[0].tail.back(), '\r');
    const std::string command = (row.through_cmd ? "" : "/C ") + *row.command;
    EXPECT_TRUE(matches_command(text, command))
        << "the command text\n  expected: " << shown(command) << "\n  actual:   " << shown(text);
    EXPECT_EQ(records[0].script.value_or("(no script file)"), row.script) << "the script file's bytes";
}

std::string section(const std::string& options) {
    return crlf_lines({"[RUN]", "I=CHILD", "O=" + options, "script line", "[ENDSCRIPT]"});
}

WindowsRow job(const std::string& name, const std::string& tail, std::vector<File> files) {
    WindowsRow row;
    row.run.name = name;
    row.run.machines = on_wine;
    row.run.tail = tail;
    row.run.env = {kChild};
    row.run.files = std::move(files);
    row.command = "CHILD /E0 @";
    row.script = "script line\r\n";
    return row;
}

// Names as Windows has them, each leading to the one batch file that holds the section.
std::vector<WindowsRow> name_rows() {
    const std::string batch = section("/E0");
    const File in_folder{"My Scripts\\build tools.bat", batch};
    // clang-format off
    std::vector<WindowsRow> rows = {
        job("a long folder and file name with blanks", " C:\\My Scripts\\build tools[RUN]", {in_folder}),
        job("quotes around the name", " \"C:\\My Scripts\\build tools.bat\"[RUN]", {in_folder}),
        job("quotes around the name and the tag", " \"C:\\My Scripts\\build tools[RUN]\"", {in_folder}),
        job("arguments joined by one blank", " \"C:\\My Scripts\\build\"   tools [RUN]", {in_folder}),
        job("forward slashes", " C:/My Scripts/build tools.bat[RUN]", {in_folder}),
        job("dot and dot-dot parts", " C:\\My Scripts\\..\\My Scripts\\.\\build tools[RUN]", {in_folder}),
        job("a UNC path", " \\\\VDXHOST\\C\\My Scripts\\build tools[RUN]", {in_folder}),
        job("a long name relative to the current folder", " build tools[RUN]", {in_folder}),
        job("a Unicode name", " C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xE6\x97\xA5\xE6\x9C\xAC.BAT[RUN]",
            {{"\xE6\x97\xA5\xE6\x9C\xAC\\\xE6\x97\xA5\xE6\x9C\xAC.BAT", batch}}),
        job("a lower-case accented name", " donn\xC3\xA9""es[RUN]", {{"donn\xC3\xA9""es.bat", batch}}),
        job("a .CMD file gets no .BAT", " X.CMD[RUN]", {{"X.CMD", batch}, {"X.CMD.BAT", section("/E9")}}),
        job("a name that is only .BAT gets no .BAT", " .bat[RUN]", {{".bat", batch}, {".bat.BAT", section("/E9")}}),
        job("a name that is only .CMD gets no .BAT", " .cmd[RUN]", {{".cmd", batch}, {".cmd.BAT", section("/E9")}}),
        job("a name of many dots", " deploy.production.v2[RUN]", {{"deploy.production.v2.bat", batch}}),
    };
    // clang-format on
    rows[7].run.current_dir = "My Scripts";
    WindowsRow quoted =
        job("a temporary folder with a blank: the script file's name in quotes", " B[RUN]", {{"B.BAT", batch}});
    quoted.run.env.push_back("TMP=C:\\My Temp");
    quoted.run.dirs = {"My Temp"};
    quoted.command = "CHILD /E0 \"C:\\My Temp\\VDX%.OUT\"";
    rows.push_back(quoted);
    // The child sees its command line in the OEM code page, where these characters may not
    // exist ("*"); that it read the script shows that the name reached Windows intact.
    WindowsRow unicode = job("a temporary folder with a Unicode name", " B[RUN]", {{"B.BAT", batch}});
    unicode.run.env.push_back("TMP=C:\\Temp \xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC");
    unicode.run.dirs = {"Temp \xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC"};
    unicode.command = "CHILD /E0 \"C:\\Temp *\\VDX%.OUT\"";
    rows.push_back(unicode);
    return rows;
}

// The split at the first "[" and the line rules through the Windows script file (the line ends
// as cmd reads them: tests/win32/windows_lines_tests.cpp).
std::vector<WindowsRow> split_and_line_rows() {
    auto batch = [](const std::string& tag, const std::string& options, const std::string& lines) {
        return crlf_lines({tag, "I=CHILD", "O=" + options}) + lines;
    };
    const std::string decoy = batch("[NAME]", "/E9", "decoy\r\n");
    // clang-format off
    std::vector<WindowsRow> rows = {
        job("upper-casing before the split", " mybat[name]", {{"MYBAT.BAT", batch("[NAME]", "/E0", "script line\r\n")}}),
        job("blanks before [ leave the name", " MYBAT   [NAME]", {{"MYBAT.BAT", batch("[NAME]", "/E0", "script line\r\n")}}),
        job("text after ] and a second [ belong to the tag", " MYBAT[NAME] X[Y]",
            {{"MYBAT.BAT", decoy + batch("[NAME] X[Y]", "/E0", "script line\r\n")}}),
    };
    // clang-format on
    struct Lines {
        const char* name;
        std::string bytes;
        std::string script;
    };
    // clang-format off
    const Lines lines[] = {
        {"no line end after the last line", "A\r\nB", "A\r\nB\r\n"},
        {"data ends at the first Ctrl-Z", std::string("A\r\n\x1A" "B\r\n"), "A\r\n"},
        {"a carriage return alone and a line feed alone end a line, and stay", "A\rB\nC\r\n", "A\rB\nC\r\n"},
        {"NUL bytes are dropped", std::string("A\0B\r\n", 5), "AB\r\n"},
        {"control bytes, high bytes and UTF-8 pass", "\x01\t\x7F\xE9\xFF \xE6\x97\xA5\r\n",
         "\x01\t\x7F\xE9\xFF \xE6\x97\xA5\r\n"},
        {"a 600-character line is read whole", std::string(600, 'x') + "\r\n", std::string(600, 'x') + "\r\n"},
    };
    // clang-format on
    for (const Lines& l : lines) {
        WindowsRow row = job(l.name, " B[RUN]", {{"B.BAT", batch("[RUN]", "/E0", l.bytes)}});
        row.script = l.script;
        rows.push_back(row);
    }
    return rows;
}

// A name without drive and folder, not in the current folder, is looked for along PATH; on
// Windows the entries are Windows folders, long names and blanks included.
std::vector<WindowsRow> path_rows() {
    auto copy = [](const std::string& folder) {
        return File{folder + "\\build tools.bat", crlf_lines({"[RUN]", "I=CHILD", "O=/E0", folder})};
    };
    // clang-format off
    std::vector<WindowsRow> rows = {
        job("found in the second entry of long names", " build tools[RUN]",
            {copy("Other Tools"), copy("Third Tools")}),
        job("a long folder name is no malformed entry", " build tools[RUN]", {copy("LONGFOLDER")}),
    };
    // clang-format on
    rows[0].run.env.push_back("PATH=C:\\My Tools;C:\\Other Tools\\;C:\\Third Tools");
    rows[0].script = "Other Tools\r\n";
    rows[1].run.env.push_back("PATH=C:\\LONGFOLDER");
    rows[1].script = "LONGFOLDER\r\n";
    for (WindowsRow& row : rows) {
        row.run.dirs = {"WORK", "My Tools"};
        row.run.current_dir = "WORK";
    }
    return rows;
}

// Reports, and the script file gone after every end that follows its creation.
std::vector<WindowsRow> end_rows() {
    const std::string batch = section("/E0");
    std::vector<WindowsRow> rows;
    auto refused = [&](std::string name, std::string tail, int error, std::string text) {
        WindowsRow row = job(std::move(name), std::move(tail), {{"My Scripts\\b.bat", batch}});
        row.exit_code = error;
        row.out = report_bytes(text);
        row.command.reset();
        rows.push_back(row);
    };
    refused("a missing file in a long folder", " C:\\My Scripts\\no such file[RUN]", 53, "File not found");
    refused("a missing folder", " C:\\No Such Folder\\b[RUN]", 76, "Path not found");
    refused("a character Windows refuses in a name", " C:\\My Scripts\\a|b[RUN]", 53, "File not found");
    refused("a folder where the batch file should be", " C:\\My Scripts[RUN]", 75, "Path/File access error");
    rows.back().run.dirs = {"My Scripts.BAT"};

    WindowsRow fails = job("a child that fails", " C:\\My Scripts\\b[RUN]", {{"My Scripts\\b.bat", section("/E3")}});
    fails.exit_code = 3;
    fails.command = "CHILD /E3 @";
    rows.push_back(fails);

    WindowsRow no_temporary_folder =
        job("a temporary folder that does not exist", " C:\\My Scripts\\b[RUN]", {{"My Scripts\\b.bat", batch}});
    no_temporary_folder.run.env = {kChild, "TMP=C:\\NO SUCH FOLDER"};
    no_temporary_folder.exit_code = 76;
    no_temporary_folder.out = report_bytes("Path not found");
    no_temporary_folder.command.reset();
    rows.push_back(no_temporary_folder);

    WindowsRow no_interpreter =
        job("a report after the script file was made", " C:\\My Scripts\\b[RUN]", {{"My Scripts\\b.bat", batch}});
    no_interpreter.run.env = {"COMSPEC=C:\\NONE.EXE"};
    no_interpreter.exit_code = 5;
    no_interpreter.out = report_bytes("Illegal function call");
    no_interpreter.command.reset();
    rows.push_back(no_interpreter);
    return rows;
}

// The command text: far past DOS's 124 characters. Windows' own limit (32,767 characters for the
// whole command line) lies beyond what the tool's string space holds at once (the header line as
// read, its upper-cased form and its value; then the values, the command text and the tail): a
// header line of 20,000 characters is out of string space, as any value that does not fit.
std::vector<WindowsRow> limit_rows() {
    std::vector<WindowsRow> rows;
    for (size_t length : {size_t(2000), size_t(12000), size_t(20000)}) {
        std::string options = "/E0" + std::string(length - 3, 'X');
        WindowsRow row =
            job(std::to_string(length) + " characters of options", " B[RUN]", {{"B.BAT", section(options)}});
        row.command = "CHILD " + options + " @";
        if (length > 12000) {
            row.exit_code = 14;
            row.out = report_bytes("Out of string space");
            row.command.reset();
        }
        rows.push_back(row);
    }
    return rows;
}

// --- the scripts Windows users write, through Wine's cmd.exe ------------------------------------

// CHILD.EXE under an interpreter's name: it records the command line it got after its name and
// reads the script file its last argument names.
File stand_in(const std::string& path) {
    static const std::string child = read_bytes(default_wine_options().child).value_or("");
    return {path, child};
}

// RUN.BAT's section [S] run through COMSPEC, Wine's own cmd.exe; `command` is what the stand-in
// at `program` (none: a real program of Wine's) receives after its own name.
WindowsRow script_job(const std::string& name, const std::string& program, const std::string& interpreter,
                      const std::string& options, const std::optional<std::string>& command) {
    WindowsRow row;
    row.run.name = name;
    row.run.machines = on_wine;
    row.run.tail = " RUN[S]";
    row.run.files = {{"RUN.BAT", crlf_lines({"@echo off", "goto :eof", "[S]", "INTERPRETER=" + interpreter,
                                             "OPTIONS=" + options, "a script line", "[ENDSCRIPT]"})}};
    if (!program.empty()) row.run.files.push_back(stand_in(program));
    row.command = command;
    row.script = "a script line\r\n";
    row.through_cmd = true;
    return row;
}

// The child's exit code in all its 32 bits is the tool's: cmd itself as the interpreter.
std::vector<WindowsRow> exit_code_rows() {
    std::vector<WindowsRow> rows;
    for (int code : {256, 1000, -1, 3}) {
        std::string n = std::to_string(code);
        rows.push_back(script_job("cmd /c exit " + n, "", "cmd", "/c exit " + n, std::nullopt));
        rows.back().exit_code = code;
    }
    // The script file is a .CMD, so that cmd runs it as a batch script.
    WindowsRow script = script_job("a script that ends with exit 256", "", "cmd", "/c", std::nullopt);
    script.run.files[0].bytes = crlf_lines({"[S]", "I=cmd", "O=/c", "@echo off", "echo before", "exit 256"});
    script.exit_code = 256;
    script.out = "before\r\n";
    rows.push_back(script);
    return rows;
}

// A quoted interpreter path with a blank, quotes in the options, a temporary folder with a
// blank and letters beyond ASCII, the batch file in such a folder too: cmd gets the whole text.
// The child sees its command line in the OEM code page ("*" for those letters).
std::vector<WindowsRow> quoting_rows() {
    const std::string size_word = "Gr\u00F6\u00DFe";  // in UTF-8
    const std::string folder = "My Scripts\\" + size_word;
    const std::string temporary = "My Temp " + size_word;
    const std::string program = "\"C:\\Program Files\\Show Args\\SHOWARGS.EXE\"";
    const std::string shown_path = "\"C:\\My Temp Gr*e\\VDX%.OUT\"";
    std::vector<WindowsRow> rows = {
        script_job("a quoted interpreter path with a blank", "Program Files\\Show Args\\SHOWARGS.EXE", program, "/x",
                   "/x " + shown_path),
        script_job("quotes in the options too", "Program Files\\Show Args\\SHOWARGS.EXE", program, "-m \"a b\" \"c\"",
                   "-m \"a b\" \"c\" " + shown_path),
    };
    for (WindowsRow& row : rows) {
        row.run.env = {"TMP=C:\\" + temporary};
        row.run.dirs = {temporary};
        row.run.files[0].path = folder + "\\RUN.BAT";
        row.run.tail = " \"C:\\" + folder + "\\RUN\"[S]";
    }
    return rows;
}

// The script file's extension for its interpreter: every row of the table, and names that only
// look like one.
std::vector<WindowsRow> extension_rows() {
    // clang-format off
    std::vector<WindowsRow> rows = {
        script_job("POWERSHELL: .PS1", "Tools\\POWERSHELL.EXE", "C:\\Tools\\POWERSHELL.EXE -NoProfile -ExecutionPolicy Bypass",
                   "-File", "-NoProfile -ExecutionPolicy Bypass -File $.PS1"),
        script_job("powershell along PATH, in lower case: .PS1", "Tools\\POWERSHELL.EXE", "powershell -NoProfile", "-File",
                   "-NoProfile -File $.PS1"),
        script_job("PWSH in quotes: .PS1", "Tools\\PWSH.EXE", "\"C:\\Tools\\PWSH.EXE\"", "-f", "-f $.PS1"),
        script_job("a CMD of its own: .CMD", "Tools\\CMD.EXE", "C:\\Tools\\cmd.exe /d", "/c", "/d /c $.CMD"),
        script_job("CSCRIPT //E:JScript in the options: .JS", "Tools\\CSCRIPT.EXE", "C:\\Tools\\CSCRIPT.EXE //NoLogo",
                   "//E:JScript", "//NoLogo //E:JScript $.JS"),
        script_job("CSCRIPT //E:javascript in the command: .JS", "Tools\\CSCRIPT.EXE", "C:\\Tools\\cscript //E:javascript",
                   "NONE", "//E:javascript  $.JS"),
        script_job("CSCRIPT //e:vbscript: .VBS", "Tools\\CSCRIPT.EXE", "C:\\Tools\\CSCRIPT.EXE", "//e:vbscript",
                   "//e:vbscript $.VBS"),
        script_job("WSCRIPT //E:JScript: .JS", "Tools\\WSCRIPT.EXE", "C:\\Tools\\WSCRIPT.EXE", "//E:JScript",
                   "//E:JScript $.JS"),
        script_job("WSCRIPT //E:VBScript: .VBS", "Tools\\WSCRIPT.EXE", "C:\\Tools\\WSCRIPT.EXE", "//E:VBScript",
                   "//E:VBScript $.VBS"),
        script_job("CSCRIPT without //E: .OUT", "Tools\\CSCRIPT.EXE", "C:\\Tools\\CSCRIPT.EXE", "//NoLogo",
                   "//NoLogo $.OUT"),
        script_job("another program: .OUT", "Tools\\SHOWARGS.EXE", "C:\\Tools\\SHOWARGS.EXE", "/x", "/x $.OUT"),
        script_job("a name that begins like one: .OUT", "Tools\\CMDX.EXE", "C:\\Tools\\CMDX.EXE", "/c", "/c $.OUT"),
        script_job("a folder named like one: .OUT", "CMD\\TOOL.EXE", "C:\\CMD\\TOOL.EXE", "/c", "/c $.OUT"),
    };
    // clang-format on
    rows[1].run.env = {"PATH=C:\\Tools"};
    return rows;
}

// Case kept: the interpreter command and the options as written; NONE in any case is none.
std::vector<WindowsRow> case_rows() {
    return {
        script_job("lower-case options and quoted code arrive unchanged", "Tools\\SHOWARGS.EXE",
                   "C:\\Tools\\SHOWARGS.EXE -x", "-c \"print('hello')\"", "-x -c \"print('hello')\" @"),
        script_job("none in lower case is no options", "Tools\\SHOWARGS.EXE", "C:\\Tools\\SHOWARGS.EXE", "none", " @"),
    };
}

// cmd's limit of 8,191 characters for the text it runs, counted as Windows counts them: the
// interpreter command, a blank, the options, a blank and the script file's name (25 here).
std::vector<WindowsRow> cmd_limit_rows() {
    const std::string program = "C:\\Tools\\SHOWARGS.EXE";
    std::vector<WindowsRow> rows;
    auto row_of = [&](std::string name, size_t characters, const std::string& letter, size_t letters) {
        size_t fixed = program.size() + 1 + 1 + 25 + 3;  // "/E0" first
        std::string options = "/E0";
        for (size_t k = 0; k < letters; ++k) options += letter;
        options += std::string(characters - fixed - letters, 'x');
        // The child sees the letters beyond ASCII in the OEM code page ("*").
        std::string shown = letters == 0 ? options : "/E0*" + options.substr(3 + letters * letter.size());
        WindowsRow row = script_job(std::move(name), "Tools\\SHOWARGS.EXE", program, options, shown + " @");
        if (characters > 8191) {
            row.exit_code = 5;
            row.out = report_bytes("Illegal function call");
            row.command.reset();
        }
        rows.push_back(row);
    };
    row_of("8,191 characters run", 8191, "x", 0);
    row_of("8,192 characters are refused before anything runs", 8192, "x", 0);
    row_of("8,191 characters in 8,291 bytes run", 8191, "\xC3\xA9", 100);
    return rows;
}

// Batch files found as cmd finds them: .BAT, then .CMD, in each folder in turn; PATH entries in
// quotes. The script of the file found names it.
std::vector<WindowsRow> cmd_name_rows() {
    auto batch = [](const std::string& path) {
        return File{path, crlf_lines({"[S]", "I=C:\\Tools\\SHOWARGS.EXE", "O=/x", path})};
    };
    auto job = [&](std::string name, std::string tail, std::vector<File> files, std::string found) {
        WindowsRow row = script_job(std::move(name), "Tools\\SHOWARGS.EXE", "", "", "/x @");
        row.run.tail = std::move(tail);
        row.run.files = {row.run.files[1]};
        for (File& file : files) row.run.files.push_back(file);
        row.run.dirs = {"WORK"};
        row.run.current_dir = "WORK";
        row.script = found + "\r\n";
        return row;
    };
    // clang-format off
    std::vector<WindowsRow> rows = {
        job("%0 of a .CMD started by name", " hellocmd[S]", {batch("WORK\\HELLOCMD.CMD")}, "WORK\\HELLOCMD.CMD"),
        job(".BAT before .CMD in one folder", " both[S]", {batch("WORK\\BOTH.CMD"), batch("WORK\\BOTH.BAT")},
            "WORK\\BOTH.BAT"),
        job("a .CMD of the current folder before a .BAT along PATH", " x[S]",
            {batch("WORK\\X.CMD"), batch("Tools2\\X.BAT")}, "WORK\\X.CMD"),
        job("through a quoted PATH entry", " hellocmd[S]", {batch("My Scripts\\HELLOCMD.CMD")},
            "My Scripts\\HELLOCMD.CMD"),
        job("a quoted PATH entry holding a ;", " x[S]", {batch("A;B\\X.BAT")}, "A;B\\X.BAT"),
        job("a name with its folder is tried as .CMD too", " \"C:\\My Scripts\\hellocmd\"[S]",
            {batch("My Scripts\\HELLOCMD.CMD")}, "My Scripts\\HELLOCMD.CMD"),
        job("a name given as .BAT is not tried as .CMD", " x.bat[S]", {batch("WORK\\X.CMD")}, ""),
    };
    // clang-format on
    rows[2].run.env = {"PATH=C:\\Tools2"};
    rows[3].run.env = {"PATH=C:\\Nowhere;\"C:\\My Scripts\";C:\\Other"};
    rows[4].run.env = {"PATH=\"C:\\A;B\""};
    rows[6].exit_code = 53;
    rows[6].out = report_bytes("File not found");
    rows[6].command.reset();
    return rows;
}

// A standard user may make folders in the root of C: but no files. Drive C:'s root is made
// unwritable once the case is laid; the user's temporary folder stays writable. cmd.exe (Wine's
// own COMSPEC) types the script.
TEST(WindowsRules, AStandardUserWhoMayNotWriteIntoTheRootOfC) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    options.root_read_only = true;
    Case run{.name = "C:\\ unwritable", .machines = on_wine, .tail = " C:\\My Scripts\\b[RUN]"};
    const std::string script = crlf_lines({"echo one", "two"});
    run.files = {{"My Scripts\\b.bat", crlf_lines({"[RUN]", "I=TYPE", "O=NONE"}) + script}};
    std::vector<Outcome> outcomes = run_on_wine({run}, options);
    ASSERT_EQ(outcomes.size(), 1u);
    const Outcome& outcome = outcomes[0];
    if (outcome.machine_error.find("chattr") != std::string::npos) GTEST_SKIP() << outcome.machine_error;
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, script);
    std::vector<std::string> files;
    for (const auto& [path, bytes] : outcome.files) files.push_back(path);
    EXPECT_EQ(files, std::vector<std::string>{"My Scripts\\b.bat"}) << "nothing written, nothing left";
}

// Two runs at once: the first run's child starts a second run (with another batch file) and
// waits for it, and only then reads its own script file. Each child reads its own run's script.
TEST(WindowsRules, TwoRunsAtOnceEachRunTheirOwnScript) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    Case run{.name = "two runs at once", .machines = on_wine, .tail = " OUTER[RUN]"};
    run.env = {kChild, "VDXTOOL=" + windows_path(options.exe)};
    run.files = {{"OUTER.BAT", crlf_lines({"[RUN]", "I=CHILD", "O=/RINNER[RUN]", "outer script"})},
                 {"INNER.BAT", crlf_lines({"[RUN]", "I=CHILD", "O=/E0", "inner script"})}};
    std::vector<Outcome> outcomes = run_on_wine({run}, options);
    ASSERT_EQ(outcomes.size(), 1u);
    const Outcome& outcome = outcomes[0];
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, 0);
    auto log = outcome.files.find("CHILD.LOG");
    ASSERT_NE(log, outcome.files.end());
    auto records = read_child_log(log->second);
    ASSERT_TRUE(records && records->size() == 2) << "two children, the inner one first";
    EXPECT_EQ((*records)[0].script.value_or(""), "inner script\r\n");
    EXPECT_EQ((*records)[1].script.value_or(""), "outer script\r\n");
    std::string inner = (*records)[0].tail, outer = (*records)[1].tail;
    EXPECT_TRUE(matches_command(inner.substr(1, inner.size() - 2), "/C CHILD /E0 @")) << inner;
    EXPECT_TRUE(matches_command(outer.substr(1, outer.size() - 2), "/C CHILD /RINNER[RUN] @")) << outer;
    EXPECT_NE(inner.substr(inner.size() - 20), outer.substr(outer.size() - 20)) << "two script files";
    for (const auto& [path, bytes] : outcome.files) EXPECT_FALSE(is_script_file(path)) << path;
}

TEST(WindowsRules, Names) { check_rows_on(kWine, name_rows(), check_windows_row); }
TEST(WindowsRules, SplitAndLines) { check_rows_on(kWine, split_and_line_rows(), check_windows_row); }
TEST(WindowsRules, PathSearch) { check_rows_on(kWine, path_rows(), check_windows_row); }
TEST(WindowsRules, EndsAndReports) { check_rows_on(kWine, end_rows(), check_windows_row); }
TEST(WindowsRules, CommandTextLimit) { check_rows_on(kWine, limit_rows(), check_windows_row); }

// Batch files that cmd itself runs, calling VORDAXIL from a folder of PATH: a .CMD started by its
// name through a quoted PATH entry names itself with %0, and inside CALL :label (where %0 is the
// label) with "%~f0". RUNCASE starts cmd.exe here in place of the tool.
TEST(WindowsScripts, ACmdFileThatRunsItsOwnSection) {
    WineOptions options = default_wine_options();
    std::string why;
    if (!wine_available(&why, options)) GTEST_SKIP() << why;
    const std::string tool = read_bytes(options.exe).value_or("");
    options.exe = options.prefix + "/drive_c/windows/system32/cmd.exe";
    Case run{.name = "JOB.CMD", .machines = on_wine, .tail = " /C job"};
    run.files = {{"Tools\\VORDAXIL.EXE", tool},
                 stand_in("Tools\\SHOWARGS.EXE"),
                 {"My Scripts\\JOB.CMD",
                  crlf_lines({"@echo off", "VORDAXIL %0[S]", "echo first %ERRORLEVEL%", "call :again", "goto :eof",
                              ":again", "VORDAXIL \"%~f0\"[s]", "echo again %ERRORLEVEL%", "goto :eof", "[S]",
                              "INTERPRETER=C:\\Tools\\SHOWARGS.EXE", "OPTIONS=/E7", "a script line", "[ENDSCRIPT]"})}};
    run.env = {"PATH=C:\\Tools;\"C:\\My Scripts\";C:\\windows\\system32"};
    run.dirs = {"WORK"};
    run.current_dir = "WORK";
    std::vector<Outcome> outcomes = run_on_wine({run}, options);
    ASSERT_EQ(outcomes.size(), 1u);
    const Outcome& outcome = outcomes[0];
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.out, "first 7\r\nagain 7\r\n");
    auto log = outcome.files.find("CHILD.LOG");
    ASSERT_NE(log, outcome.files.end());
    auto records = read_child_log(log->second);
    ASSERT_TRUE(records && records->size() == 2) << "two runs of the section";
    for (const ChildRecord& record : *records) {
        EXPECT_EQ(record.script.value_or(""), "a script line\r\n");
        EXPECT_TRUE(matches_command(record.tail.substr(1, record.tail.size() - 2), "/E7 @")) << record.tail;
    }
    for (const auto& [path, bytes] : outcome.files) EXPECT_FALSE(is_script_file(path)) << path;
}

// One table through Wine's cmd.exe, the scripts Windows users write.
TEST(WindowsScripts, ThroughCmd) {
    std::vector<WindowsRow> rows;
    for (auto part : {exit_code_rows, quoting_rows, extension_rows, case_rows, cmd_limit_rows, cmd_name_rows})
        for (WindowsRow& row : part()) rows.push_back(std::move(row));
    check_rows_on(kWine, rows, check_windows_row);
}

}  // namespace
}  // namespace cases
