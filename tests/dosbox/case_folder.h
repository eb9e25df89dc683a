// What the machine harnesses that run real programs (DOSBox, Wine) share: the files of a case
// laid in a host folder that stands for its drive C:, and the host programs they start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cases {

std::optional<std::string> read_bytes(const std::filesystem::path& path);
bool write_bytes(const std::filesystem::path& path, const std::string& bytes);

// A DOS name as a harness can lay it: upper case 8.3 parts separated by "\".
bool is_dos_path(const std::string& path);
// Where a DOS path ("DIR\\X.BAT") lies below the host folder that stands for the drive.
std::filesystem::path host_path(const std::filesystem::path& drive, const std::string& dos_path);

// For a shell command line: the text in single quotes.
std::string shell_quoted(const std::string& text);
// Whether a program can be started: a path that is executable, or a name found on PATH.
bool program_on_path(const std::string& program);

}  // namespace cases
