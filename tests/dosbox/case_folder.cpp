/*
 * Moves case files between byte strings and the host disk, maps DOS names to host paths, and
 * prepares what the harness hands to the shell. host_path() does not check names, so is_dos_path()
 * has to approve them first. make_read_only() and give_back_writes() share a list of flagged files
 * that the caller keeps between the two calls.
 */
#include "tests/dosbox/case_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace cases {

namespace fs = std::filesystem;

std::optional<std::string> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool is_dos_path(const std::string& path) {
    static const std::string kSymbols = "!#$%&'()-@^_`{}~";
    if (path.empty()) return false;
    size_t start = 0;
    // The `<=` lets a trailing backslash produce an empty last part, which is refused: after "DIR"
    // in "DIR\", start is 4, equal to the size.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        size_t dot = part.find('.');
        std::string name = part.substr(0, dot);
        // A second dot stays in the extension and fails the character test, so "A.B.C" is refused.
        std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
        if (name.empty() || name.size() > 8 || extension.size() > 3) return false;
        if (dot != std::string::npos && extension.empty()) return false;
        for (char c : name + extension) {
            bool fits = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kSymbols.find(c) != std::string::npos;
            if (!fits) return false;
        }
        start = end + 1;
    }
    return true;
}

fs::path host_path(const fs::path& drive, const std::string& dos_path) {
    fs::path path = drive;
    size_t start = 0;
    while (start < dos_path.size()) {
        size_t end = dos_path.find('\\', start);
        if (end == std::string::npos) end = dos_path.size();
        path /= dos_path.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

// A name holding a slash is tested as given and never searched for. Empty PATH entries are
// skipped, and an unset PATH finds nothing.
bool program_on_path(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string make_read_only(const fs::path& path, std::vector<fs::path>& immutable) {
    if (geteuid() != 0) {
        std::error_code error;
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        return error ? "cannot take write permission from " + path.string() : "";
    }
    if (std::system(("chattr +i " + shell_quoted(path.string()) + " 2>/dev/null").c_str()) != 0)
        return "read-only files cannot be laid here (chattr +i failed)";
    // Listed only once chattr has succeeded, so give_back_writes() touches just the files flagged
    // here.
    immutable.push_back(path);
    return "";
}

void give_back_writes(const std::vector<fs::path>& immutable) {
    for (const fs::path& path : immutable)
        std::system(("chattr -i " + shell_quoted(path.string()) + " 2>/dev/null").c_str());
}

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace cases
