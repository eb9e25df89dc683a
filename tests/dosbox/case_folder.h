// What the machine harnesses that run real programs (DOSBox, Wine) share: the files of a case
// laid in a host folder that stands for its drive C:, and the host programs they start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cases {

std::optional<std::string> read_bytes(const std::filesystem::path& path);
bool write_bytes(const std::filesystem::path& path, const std::string& bytes);

// A DOS name as a harness can lay it: upper case 8.3 parts separated by "\".
bool is_dos_path(const std::string& path);
// Where a DOS path ("DIR\\X.BAT") lies below the host folder that stands for the drive.
std::filesystem::path host_path(const std::filesystem::path& drive, const std::string& dos_path);

// Makes a laid file read-only to the program that runs on it. Run as root, the emulator ignores
// the host's permissions, so the file is made immutable (chattr +i) and added to `immutable`
// for give_back_writes(); run as any other user, taking away write permission stops it. Empty,
// or why the file could not be made read-only.
std::string make_read_only(const std::filesystem::path& path, std::vector<std::filesystem::path>& immutable);
// Lifts the immutable flag again, so that the folder can be deleted.
void give_back_writes(const std::vector<std::filesystem::path>& immutable);

// For a shell command line: the text in single quotes.
std::string shell_quoted(const std::string& text);
// Whether a program can be started: a path that is executable, or a name found on PATH.
bool program_on_path(const std::string& program);

}  // namespace cases
