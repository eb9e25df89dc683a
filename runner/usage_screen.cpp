#include "runner/usage_screen.h"

#include "services/console/console.h"
#include "services/ends/termination.h"
#include "services/strings/bytes.h"

namespace {

// The usage screen, and the help's own lines below it (the screen's last line, empty, stands
// between them): one text, each line ended by a NUL, so that the lines need no table of pointers.
// alignas(1): a long array is otherwise aligned to 32 bytes, and the EXE would carry the filler.
// clang-format off
#define VORDAXIL_USAGE_LINES                                                   \
    "\0"                                                                       \
    "RUNS SCRIPTS EMBEDDED IN BATCH FILES\0"                                   \
    "====================================\0"                                   \
    "\0"                                                                       \
    "For more information please visit my site.\0"                             \
    VORDAXIL_HOME_PAGE "\0"                                                    \
    "\0"
alignas(1) constexpr char kDosScreenLines[] =
    VORDAXIL_USAGE_LINES
    "VORDAXIL batchfile[NAME] runs section [NAME] of batchfile.BAT:\0"
    "[NAME]\0"
    "INTERPRETER=PROG /X\0"
    "OPTIONS=/Y or OPTIONS=NONE\0"
    "script lines, copied to C:\\VORDAX.OUT\0"
    "[ENDSCRIPT]\0"
    "COMSPEC runs /C PROG /X /Y C:\\VORDAX.OUT. In a batch file: VORDAXIL %0[NAME]\0"
    "VORDAXIL %0[NAME] args hands args to the script after its file name\0"
    "Exit code: the interpreter's, 1 for no such section, or the error number\0"
    "Full help: VORDAXIL.TXT (DOC\\VORDAXIL), best read with MORE.";
// The Windows program's own: its names, its script file, its idiom and its package.
alignas(1) constexpr char kWindowsScreenLines[] =
    VORDAXIL_USAGE_LINES
    "VORDAXIL batchfile[NAME] runs section [NAME] of batchfile.BAT or .CMD:\0"
    "[NAME]\0"
    "INTERPRETER=PROG /X\0"
    "OPTIONS=/Y or OPTIONS=NONE\0"
    "script lines, copied to a new file in %TEMP%, deleted when the run ends\0"
    "[ENDSCRIPT]\0"
    "cmd.exe runs PROG /X /Y scriptfile. In a batch file: VORDAXIL \"%~f0\"[NAME]\0"
    "VORDAXIL \"%~f0\"[NAME] args hands args to the script after its file name\0"
    "Exit code: the interpreter's, 1 for no such section, or the error number\0"
    "Full help: VORDAXIL.TXT, beside VORDAXIL.EXE in its zip.";
// clang-format on
constexpr uint16_t kUsageBytes = sizeof VORDAXIL_USAGE_LINES - 1;  // the seven lines' NULs included
#undef VORDAXIL_USAGE_LINES

template <uint16_t size>
[[noreturn]] void show_lines(const char (&lines)[size], bool with_help) {
    const char* end = lines + (with_help ? size : kUsageBytes);
    for (const char* line = lines; line < end; line += text_length(line) + 1) print_line_text(line);
    end_program(exit_code::usage);
}

}  // namespace

void show_usage_screen_and_end(bool with_help) {
    if constexpr (machine::kSystemKind == machine::SystemKind::windows)
        show_lines(kWindowsScreenLines, with_help);
    else
        show_lines(kDosScreenLines, with_help);
}
