// The rules that differ between DOS and Windows, one set per kind of system, as data.
//
// DOS: names are brought to DOS's full names (8.3 parts, DOS's character rules, 129
// characters); the argument text is the command tail; the script file is C:\VORDAX.OUT; a
// command text has room for 124 characters in the 127 bytes of a child's command tail.
// DOS also refuses, before anything is given back, a COMSPEC that DOS would load as code but
// is not a program (an extension other than .COM or .EXE), and opens the COMSPEC once under the
// tool's own critical-error handler, so that a drive not ready is the tool's report and not
// DOS's prompt during the launch. DOS programs answer "/?" with their help.
// Windows: names are Windows paths, handed to Windows as they are (UTF-8, upper-cased as on
// DOS: Windows' names are not case-sensitive); the argument text is the program's arguments as
// Windows splits them; a batch file may be a ".CMD", and is looked for as cmd finds one (".BAT",
// then ".CMD"; PATH entries in quotes); each run has a script file of its own in the user's
// temporary folder, with the extension its interpreter needs, removed at every end; the
// interpreter command and the options keep their case (Windows programs' options are
// case-sensitive); a command text may be as long as a string value (and the string space)
// allows, cmd.exe gets it in the form that keeps its quotes and within its own limit, and
// Windows itself refuses a command line beyond its own limit; an exit code has 32 bits. No COMSPEC check comes
// before the launch there: Windows' loader never runs a file that is no Windows program as code
// (it refuses a text, as a failed start), and Windows has no critical-error prompt to meet during
// the load. Windows programs answer "-?", "/H", "-H" and "--HELP" too. Windows finds a variable's
// name in any case (it keeps "ComSpec" and "Path" in mixed case), where DOS finds a name only in
// the case it was set in (DOS's SET upper-cases); the environment block holds Windows' strings as
// Windows gives them, its own "=C:" strings (per-drive folders) too: their name is empty, so no
// name the tool looks for matches them. DOS's block is at most 32 KB; Windows' strings come whole,
// in UTF-8 as the arguments do, and may fill more than a segment. A report goes where a Windows
// program's reports go, to standard error (handle 2); on DOS it goes through DOS's console output
// (standard output), as it always has.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/strings/string_value.h"

// The argument texts that ask for the help, as the argument text reads (upper-cased).
inline constexpr const char* kDosHelpSpellings[] = {"/?"};
inline constexpr const char* kWindowsHelpSpellings[] = {"/?", "-?", "/H", "-H", "--HELP"};

struct SystemRules {
    bool dos_names;                 // full names by DOS's rules
    uint16_t full_name_limit;       // bytes of a full name, without the closing NUL
    bool system_argument_text;      // the arguments from the system, not the command tail
    bool cmd_batch_files;           // a name holding ".CMD" gets no ".BAT", and one given with
                                    // neither is looked for as ".BAT", then as ".CMD"
    bool quoted_path_entries;       // a PATH entry may stand in double quotes (";" inside them too)
    bool own_script_file;           // a script file of each run's own
    bool header_values_as_written;  // the interpreter command and options not upper-cased
    uint16_t command_text_limit;    // characters
    bool comspec_checked;           // COMSPEC's extension and a probe open before the give-back
    bool environment_any_case;      // a variable's name found in any case
    const char* const* help_spellings;
    uint8_t help_spelling_count;
    bool quoted_names_whole;       // a "[" that stood between double quotes starts the tag only
                                   // where no "[" outside them does
    bool reports_on_error_handle;  // a report goes to handle 2, not to DOS's console output
    uint32_t environment_limit;    // bytes of the environment block read at most
    bool cmd_lines;                // lines as cmd reads a batch file: a line ends at CR LF, LF or
                                   // CR; a UTF-8 byte order mark opens no line; a script line keeps
                                   // its line end and any length; a line passed over, any length
    bool code_page_tags;           // a tag matches a line in the code page cmd read the file in, too
};

inline constexpr SystemRules kSystemRuleSets[] = {
    /* dos */ {true, 129, false, false, false, false, false, 124, true, false, kDosHelpSpellings,
               sizeof kDosHelpSpellings / sizeof *kDosHelpSpellings, false, false, 0x8000, false, false},
    // A Windows path of up to 260 UTF-16 units takes at most three UTF-8 bytes for each.
    /* windows */
    // The environment: room for many of Windows' largest variables (32,767 UTF-16 units each, up
    // to 3 bytes a unit in UTF-8), more than one segment holds.
    {false, 1023, true, true, true, true, true, kMaxStringLength, false, true, kWindowsHelpSpellings,
     sizeof kWindowsHelpSpellings / sizeof *kWindowsHelpSpellings, true, true, 0x7E000, true, true},
};

inline constexpr const SystemRules& kRules = kSystemRuleSets[static_cast<uint8_t>(machine::kSystemKind)];

// The script file of a run on a system where each run has its own: its name and extension.
inline constexpr char kOwnScriptFilePrefix[] = "VDX";
inline constexpr char kOwnScriptFileExtension[] = ".OUT";

// The script file's extension where it depends on the interpreter (each run's own script file):
// a row fits when the interpreter command's program name (its first word without quotes, folder
// and ".EXE") is `program` and, where a row names one, `engine_option` stands in the command or
// the options; both compared in any case (the table holds them in upper case). The first row that fits gives the extension; with none,
// it is kOwnScriptFileExtension. PowerShell's -File takes only a .ps1 file, cmd runs only .bat
// and .cmd files as batch scripts, and the script hosts choose their engine by the extension
// unless //E: names one.
struct ScriptExtensionRule {
    const char* program;
    const char* engine_option;  // null: the program name alone decides
    const char* extension;
};

// clang-format off
inline constexpr ScriptExtensionRule kScriptExtensionRules[] = {
    {"POWERSHELL", nullptr,          ".PS1"},
    {"PWSH",       nullptr,          ".PS1"},
    {"CMD",        nullptr,          ".CMD"},
    {"CSCRIPT",    "//E:JSCRIPT",    ".JS"},
    {"CSCRIPT",    "//E:JAVASCRIPT", ".JS"},
    {"CSCRIPT",    "//E:VBSCRIPT",   ".VBS"},
    {"WSCRIPT",    "//E:JSCRIPT",    ".JS"},
    {"WSCRIPT",    "//E:JAVASCRIPT", ".JS"},
    {"WSCRIPT",    "//E:VBSCRIPT",   ".VBS"},
};
// clang-format on
inline constexpr char kProgramFileExtension[] = ".EXE";  // taken off the program name

// How the command tail hands the command text to the interpreter COMSPEC names, where a command
// text may be longer than DOS's: the text between `before` and `after`, and the most characters
// (UTF-16 units) the interpreter takes (0: only the system's own limit). cmd.exe strips the first
// and the last quote of a "/C" text that holds more than two, which breaks a quoted program
// beside a quoted script file name; after "/S /C" it strips exactly the outer pair. It takes at
// most 8,191 characters and runs nothing beyond that.
struct CommandForm {
    const char* before;
    const char* after;
    uint16_t character_limit;
};

inline constexpr char kCmdFileName[] = "CMD.EXE";  // COMSPEC's file name, any case
inline constexpr CommandForm kCmdForm = {"/S /C \"", "\"", 8191};
inline constexpr CommandForm kPlainForm = {"/C ", "", 0};

// The characters of a Windows name that cmd.exe reads as more than themselves on its command
// line outside double quotes (blanks and tabs end an argument; "," ";" "=" end one for its own
// commands such as TYPE; the rest join, escape, group or expand): a script file name that holds
// one goes to the interpreter in quotes (command_form.h). "%" expands even inside quotes.
inline constexpr char kCmdSpecialCharacters[] = " \t&^%!(),;='";
