// The run of a table of cases under Wine.
//
// The shared prefix (WineOptions::prefix) is made by wineboot the first time, under a lock, so
// that test programs started at once make it only once. A table runs in its own folder
// /tmp/vordaxil-wine-XXXXXX:
//   P\        a private prefix: copies of the shared prefix's registry files and update stamp
//             (so Wine sees it as up to date), dosdevices\z: to the host root, dosdevices\c:
//             pointed at the folder of the case that runs;
//   C<n>\     case n's drive C:, with the link "windows" to the shared prefix's Windows folder;
//   CASE<n>.IN, .OUT, .KEY   RUNCASE's input, standard output and standard error (in the order
//                            the tool wrote them, as a console shows them), standard input;
//   CASE<n>.RC                the tool's exit code in all its 32 bits, as RUNCASE got it.
// Cases run one after another in the private prefix; its wineserver is ended with the table.
//
// A read-only file is made immutable on the host (chattr +i) when Wine runs as root, who is not
// stopped by the host's permissions, and loses its write permission otherwise (make_read_only).
#include "tests/win32/wine_machine.h"

#include "tests/dosbox/case_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

namespace cases {

namespace fs = std::filesystem;

namespace {

// What Wine itself lays on a drive C: and the harness's own copy: never part of a case.
const std::set<std::string> kNotTheCases = {"windows", "users", "ProgramData", "Program Files", "Program Files (x86)"};
const char kChildName[] = "CHILD.COM";
const char kTemporaryFolder[] = "TEMP";

std::string env_or(const char* name, const std::string& fallback) {
    const char* set = getenv(name);
    return set && *set ? set : fallback;
}

// A path below C: that Windows can name and the host can lay: parts separated by "\", none
// empty, none holding a control character or one of Windows' reserved ones.
bool is_windows_path(const std::string& path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos)
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || std::string(":*?\"<>|/").find(static_cast<char>(c)) != std::string::npos) return false;
    return true;
}

// Why Wine cannot carry the case out as written; empty when it can.
std::string not_expressible(const Case& c) {
    if (!(c.machines & on_wine)) return "the case is not marked for Wine";
    if (!c.stdout_redirected) return "the screen of a case is not recorded under Wine (see wine_harness_tests)";
    if (c.dos_major != 5 || c.dos_minor != 0) return "the Windows program always reports DOS 5.00";
    if (c.break_on) return "Windows has no Ctrl-Break checking state to set before the run";
    if (c.tail.size() > 0xFFFF) return "a command line longer than RUNCASE's input allows";
    if (c.tail.find_first_of("\r\n") != std::string::npos)
        return "a command tail with CR or LF has no Windows command line";
    for (const std::string& entry : c.env)
        if (entry.empty() || entry.find('\0') != std::string::npos || entry[0] == '=')
            return "an environment string that is empty, starts with = or holds a NUL";
    for (const File& file : c.files)
        if (!is_windows_path(file.path)) return "no Windows file name: " + file.path;
    for (const std::string& dir : c.dirs)
        if (!is_windows_path(dir)) return "no Windows folder name: " + dir;
    if (!c.current_dir.empty() && !is_windows_path(c.current_dir)) return "no Windows folder name: " + c.current_dir;
    return "";
}

// RUNCASE's input: the tail, then the environment entries: the temporary folder first, which a
// case's own entries may replace.
std::string case_input(const Case& c) {
    std::string in;
    in += static_cast<char>(c.tail.size() & 0xFF);
    in += static_cast<char>(c.tail.size() >> 8);
    in += c.tail;
    for (const char* entry : {"TMP=C:\\TEMP", "TEMP=C:\\TEMP"}) in += std::string(entry) + '\0';
    for (const std::string& entry : c.env) in += entry + '\0';
    return in;
}

std::string lay_case(const Case& c, const fs::path& drive, const WineOptions& options, std::vector<fs::path>& immutable,
                     std::vector<fs::path>& append_only) {
    std::error_code error;
    fs::create_directories(drive, error);
    for (const std::string& dir : c.dirs) fs::create_directories(host_path(drive, dir), error);
    bool child_laid = false;
    for (const File& file : c.files) {
        fs::path path = host_path(drive, file.path);
        fs::create_directories(path.parent_path(), error);
        if (!write_bytes(path, file.bytes)) return "cannot write " + path.string();
        child_laid = child_laid || file.path == kChildName;
    }
    if (!c.current_dir.empty()) fs::create_directories(host_path(drive, c.current_dir), error);
    fs::create_directories(drive / kTemporaryFolder, error);
    if (!child_laid) {
        fs::copy_file(options.child, drive / kChildName, fs::copy_options::overwrite_existing, error);
        if (error) return "cannot copy " + options.child;
    }
    fs::create_directory_symlink(fs::path(options.prefix) / "drive_c" / "windows", drive / "windows", error);
    if (error) return "cannot link the Windows folder";
    for (const File& file : c.files) {
        if (!file.read_only) continue;
        std::string problem = make_read_only(host_path(drive, file.path), immutable);
        if (!problem.empty()) return problem;
    }
    if (options.temporary_folder_append_only) {
        const fs::path temporary = drive / kTemporaryFolder;
        if (std::system(("chattr +a " + shell_quoted(temporary.string()) + " 2>/dev/null").c_str()) != 0)
            return "C:\\TEMP cannot be made append-only here (chattr +a failed)";
        append_only.push_back(temporary);
    }
    if (options.root_read_only) {
        if (std::system(("chattr +i " + shell_quoted(drive.string()) + " 2>/dev/null").c_str()) != 0)
            return "drive C: cannot be made unwritable here (chattr +i failed)";
        immutable.push_back(drive);
    }
    return "";
}

// Every file on the drive, by its DOS path; Wine's folders and the harness's child left out.
std::map<std::string, std::string> files_on(const fs::path& drive, bool child_laid) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(drive, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error) break;
        fs::path relative = fs::relative(it->path(), drive);
        std::string first = relative.begin()->string();
        if (it.depth() == 0 && kNotTheCases.count(first)) {
            if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink() || !it->is_regular_file()) continue;
        std::string dos;
        for (const fs::path& part : relative) dos += (dos.empty() ? "" : "\\") + part.string();
        if (dos == kChildName && !child_laid) continue;
        if (auto bytes = read_bytes(it->path())) files[dos] = *bytes;
    }
    return files;
}

// A lock held across processes while the shared prefix is made.
struct PrefixLock {
    int fd;
    explicit PrefixLock(const std::string& path) : fd(open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~PrefixLock() {
        if (fd >= 0) close(fd);
    }
};

// Wine's cmd.exe warns on standard error of a command line of 8,191 characters, which Windows'
// cmd.exe runs without a word: the warning and the line it shows are Wine's, dropped from what
// the case shows.
std::string without_wine_cmd_warnings(std::string out) {
    static const std::string warning = "Line in Batch processing possibly truncated. Using:";
    for (size_t at; (at = out.find(warning)) != std::string::npos;) {
        size_t end = out.find('\n', at);
        end = end == std::string::npos ? end : out.find('\n', end + 1);
        out.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return out;
}

std::string wine_environment(const fs::path& prefix) {
    return "WINEPREFIX=" + shell_quoted(prefix.string()) + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
}

}  // namespace

WineOptions default_wine_options() {
    WineOptions o;
    o.exe = env_or("VORDAXIL_WIN32_EXE", VORDAXIL_WIN32_OUT "/VORDAXIL.EXE");
    o.child = env_or("VORDAXIL_WIN32_CHILD", VORDAXIL_WIN32_OUT "/CHILD.EXE");
    o.runcase = env_or("VORDAXIL_WIN32_RUNCASE", VORDAXIL_WIN32_OUT "/RUNCASE.EXE");
    o.prefix = env_or("VORDAXIL_WINE_PREFIX", VORDAXIL_WIN32_OUT "/wine-prefix");
    return o;
}

std::string windows_path(const std::string& host) {
    std::string path = "Z:" + fs::absolute(host).string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool wine_available(std::string* why, const WineOptions& options) {
    if (!program_on_path(options.wine)) {
        *why = "wine is not installed (tools/install-deps.sh installs it)";
        return false;
    }
    for (const std::string& program : {options.exe, options.child, options.runcase})
        if (!fs::exists(program)) {
            *why = program + " is missing: the Windows program is built only where MinGW-w64 is installed";
            return false;
        }
    return true;
}

bool ensure_wine_prefix(const WineOptions& options, std::string* why) {
    fs::path prefix = options.prefix;
    std::error_code error;
    fs::create_directories(prefix.parent_path(), error);
    PrefixLock lock(prefix.string() + ".lock");
    if (fs::exists(prefix / "system.reg") && fs::exists(prefix / "drive_c" / "windows" / "system32" / "cmd.exe"))
        return true;
    std::string env = wine_environment(prefix);
    std::string command = env + "wineboot -i >/dev/null 2>&1; " + env + "wineserver -w >/dev/null 2>&1";
    std::system(command.c_str());
    if (fs::exists(prefix / "system.reg")) return true;
    *why = "wineboot could not make the prefix " + prefix.string();
    return false;
}

std::vector<Outcome> run_on_wine(const std::vector<Case>& table) { return run_on_wine(table, default_wine_options()); }

std::vector<Outcome> run_on_wine(const std::vector<Case>& table, const WineOptions& options) {
    std::vector<Outcome> outcomes(table.size());
    std::string why;
    if (!ensure_wine_prefix(options, &why)) {
        for (Outcome& o : outcomes) o.machine_error = why;
        return outcomes;
    }
    char folder_template[] = "/tmp/vordaxil-wine-XXXXXX";
    if (!mkdtemp(folder_template)) {
        for (Outcome& o : outcomes) o.machine_error = "cannot make the run's folder";
        return outcomes;
    }
    const fs::path folder = folder_template;
    const fs::path prefix = folder / "P";
    std::error_code error;
    fs::create_directories(prefix / "dosdevices", error);
    for (const char* name : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"})
        fs::copy_file(fs::path(options.prefix) / name, prefix / name, error);
    fs::create_directory_symlink("/", prefix / "dosdevices" / "z:", error);
    // Wine finds \\SERVER\SHARE at dosdevices/unc/SERVER/SHARE.
    const fs::path unc_share = prefix / "dosdevices" / "unc" / kUncServer / kUncShare;
    fs::create_directories(unc_share.parent_path(), error);
    const std::string env = wine_environment(prefix);
    const std::string exe = windows_path(options.exe);
    std::vector<fs::path> immutable;
    std::vector<fs::path> append_only;

    for (size_t n = 0; n < table.size(); ++n) {
        const Case& c = table[n];
        Outcome& outcome = outcomes[n];
        outcome.machine_error = not_expressible(c);
        if (!outcome.machine_error.empty()) continue;
        // Wine itself may fail to start a program, or run it past the time limit, on a loaded
        // machine; such a case runs once more on a drive laid anew. A tool that hangs or fails
        // to start each time still shows as such.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string number = std::to_string(n) + (attempt == 0 ? "" : "R");
            const fs::path drive = folder / ("C" + number);
            outcome.machine_error = lay_case(c, drive, options, immutable, append_only);
            if (!outcome.machine_error.empty()) break;
            fs::path in = folder / ("CASE" + number + ".IN");
            fs::path out = folder / ("CASE" + number + ".OUT");
            fs::path keys = folder / ("CASE" + number + ".KEY");
            fs::path rc = folder / ("CASE" + number + ".RC");
            write_bytes(in, case_input(c));
            write_bytes(keys, c.stdin_redirected ? c.keys : "");
            fs::remove(prefix / "dosdevices" / "c:", error);
            fs::create_directory_symlink(drive, prefix / "dosdevices" / "c:", error);
            fs::remove(unc_share, error);
            fs::create_directory_symlink(drive, unc_share, error);

            fs::path cwd = c.current_dir.empty() ? drive : host_path(drive, c.current_dir);
            std::string command = "cd " + shell_quoted(cwd.string()) + " && " + env + "timeout -k 5 " +
                                  std::to_string(options.time_limit_seconds) + " " + shell_quoted(options.wine) + " " +
                                  shell_quoted(options.runcase) + " " + shell_quoted(windows_path(in.string())) + " " +
                                  shell_quoted(exe) + " " + shell_quoted(windows_path(rc.string())) + " > " +
                                  shell_quoted(out.string()) + " < " +
                                  shell_quoted(c.stdin_redirected ? keys.string() : "/dev/null") + " 2>&1";
            int status = std::system(command.c_str());
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (code == 124 || code == 137 || code < 0) {
                outcome.machine_error =
                    "the run did not end within " + std::to_string(options.time_limit_seconds) + " s";
                continue;
            }
            if (code == 254) {
                outcome.machine_error = "RUNCASE could not start the tool";
                continue;
            }
            // Wine hands a Unix parent only the low byte; RUNCASE kept all of it.
            std::optional<std::string> full = read_bytes(rc);
            if (!full || full->empty()) {
                outcome.machine_error = "RUNCASE recorded no exit code";
                continue;
            }
            outcome.machine_error.clear();
            outcome.exit_code = std::stoi(*full);
            outcome.out = without_wine_cmd_warnings(read_bytes(out).value_or(""));
            bool child_laid = false;
            for (const File& file : c.files) child_laid = child_laid || file.path == kChildName;
            outcome.files = files_on(drive, child_laid);
            break;
        }
    }

    std::system((env + "wineserver -k >/dev/null 2>&1").c_str());
    give_back_writes(immutable);
    for (const fs::path& path : append_only)
        std::system(("chattr -a " + shell_quoted(path.string()) + " 2>/dev/null").c_str());
    if (options.keep_folder) {
        std::cerr << "wine run folder: " << folder << "\n";
    } else {
        fs::remove_all(folder, error);
    }
    return outcomes;
}

}  // namespace cases
