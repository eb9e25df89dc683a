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
// Windows splits them; a batch file may be a ".CMD"; each run has a script file of its own in
// the user's temporary folder, removed at every end; a command text may be as long as a string
// value (and the string space) allows, and Windows itself refuses a command line beyond its own
// limit. No COMSPEC check comes before the launch there: Windows' loader never runs a file that
// is no Windows program as code (it refuses a text, as a failed start), and Windows has no
// critical-error prompt to meet during the load. Windows programs answer "-?", "/H", "-H" and
// "--HELP" too.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/strings/string_value.h"

// The argument texts that ask for the help, as the argument text reads (upper-cased).
inline constexpr const char* kDosHelpSpellings[] = {"/?"};
inline constexpr const char* kWindowsHelpSpellings[] = {"/?", "-?", "/H", "-H", "--HELP"};

struct SystemRules {
    bool dos_names;               // full names by DOS's rules
    uint16_t full_name_limit;     // bytes of a full name, without the closing NUL
    bool system_argument_text;    // the arguments from the system, not the command tail
    bool cmd_batch_files;         // a name holding ".CMD" gets no ".BAT"
    bool own_script_file;         // a script file of each run's own
    uint16_t command_text_limit;  // characters
    bool comspec_checked;         // COMSPEC's extension and a probe open before the give-back
    const char* const* help_spellings;
    uint8_t help_spelling_count;
};

inline constexpr SystemRules kSystemRuleSets[] = {
    /* dos */ {true, 129, false, false, false, 124, true, kDosHelpSpellings,
               sizeof kDosHelpSpellings / sizeof *kDosHelpSpellings},
    // A Windows path of up to 260 UTF-16 units takes at most three UTF-8 bytes for each.
    /* windows */
    {false, 1023, true, true, true, kMaxStringLength, false, kWindowsHelpSpellings,
     sizeof kWindowsHelpSpellings / sizeof *kWindowsHelpSpellings},
};

inline constexpr const SystemRules& kRules = kSystemRuleSets[static_cast<uint8_t>(machine::kSystemKind)];

// The script file of a run on a system where each run has its own: its name and extension.
inline constexpr char kOwnScriptFilePrefix[] = "VDX";
inline constexpr char kOwnScriptFileExtension[] = ".OUT";
