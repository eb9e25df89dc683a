// Wine as a machine of the shared cases: runs a table of cases through the Windows program
// (build/win32/VORDAXIL.EXE) under Wine and reads back what each run did.
//
// How a run is laid out (details in wine_machine.cpp):
// - a Wine prefix is made once per build folder (wineboot), when missing; each table then runs
//   in a private prefix of its own that shares its Windows folder, so tables may run at once;
// - every case gets a folder of its own that is the prefix's drive C: for that case alone (the
//   prefix's dosdevices/c: link is pointed at it, and so is the UNC share \\VDXHOST\C): the
//   case's files lie there (any Windows names, in UTF-8), and C:\CHILD.LOG lands there. TMP and
//   TEMP name C:\TEMP, so that the script file of each run lands in that folder (Outcome::files
//   shows it as "TEMP\\..."). The folder also holds a link "windows" to
//   the shared Windows folder, so that C:\windows\system32\cmd.exe is there, and CHILD.COM (the
//   Windows child, tests/win32/child.cpp, under the name the cases give COMSPEC);
// - RUNCASE.EXE (tests/win32/runcase.cpp) starts the tool with the case's exact command tail
//   and environment; standard output and standard error go to one host file, in the order they
//   were written (Outcome::out: what a console would show; the Windows program reports on
//   standard error), standard input comes from the case's keys or /dev/null.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/case.h"

namespace cases {

struct WineOptions {
    std::string exe;      // build/win32/VORDAXIL.EXE (VORDAXIL_WIN32_EXE overrides)
    std::string child;    // build/win32/CHILD.EXE
    std::string runcase;  // build/win32/RUNCASE.EXE
    std::string prefix;   // the shared prefix (VORDAXIL_WINE_PREFIX overrides)
    std::string wine = "wine";
    int time_limit_seconds = 20;  // for one case
    bool keep_folder = false;     // leave the run's folder in place (its path goes to stderr)
    bool root_read_only = false;  // the root folder of C: unwritable once the case is laid, as
                                  // for a standard user (chattr +i; undone after the table)
    // C:\TEMP takes new files but lets none be removed (chattr +a; undone after the table).
    bool temporary_folder_append_only = false;
};

// Every case's drive C: is also the UNC share \\VDXHOST\C.
inline constexpr char kUncServer[] = "VDXHOST";
inline constexpr char kUncShare[] = "C";

WineOptions default_wine_options();

// Whether Wine and the three programs are there; when not, *why says what is missing.
bool wine_available(std::string* why, const WineOptions& options = default_wine_options());

// Makes the shared prefix when it is missing; false (and *why) when that fails.
bool ensure_wine_prefix(const WineOptions& options, std::string* why);

// Runs every case marked on_wine and gives one Outcome per case, in order. Outcome::files holds
// every file on the case's C: after the run except the harness's CHILD.COM and Wine's own
// folders. A case that Wine cannot express comes back with Outcome::machine_error set.
std::vector<cases::Outcome> run_on_wine(const std::vector<cases::Case>& table);
std::vector<cases::Outcome> run_on_wine(const std::vector<cases::Case>& table, const WineOptions& options);

// The Windows path of a host path: Wine's drive Z: is the host's root.
std::string windows_path(const std::string& host_path);

}  // namespace cases
