// The run of a table of cases in DOSBox.
//
// The run's folder (/tmp/vordaxil-dosbox-XXXXXX) holds dosbox.conf, dosbox.log, D\ and one
// folder C<n> per case. D\ is mounted as drive D: for the whole start: RUNCASE.COM, RUN.BAT and
// each case's CASE<n>.IN (what RUNCASE sets up), .RES (what it recorded), .OUT (standard output,
// when redirected) and .KEY (standard input, when redirected).
//
// Files are isolated by drive, not by deleting: for each case RUN.BAT mounts C<n> as drive C:,
// so the case finds on C: exactly its own files and folders plus copies of VORDAXIL.EXE and
// CHILD.COM, and whatever it writes there (C:\VORDAX.OUT, C:\CHILD.LOG) stays in its folder. Per
// case, RUN.BAT runs: MOUNT C, C:, CD to the current folder, VER SET when the case asks for
// another DOS version, D:\RUNCASE <n> with the redirections, VER SET 5 0, D:, MOUNT -u C.
//
// The environment strings of a case are not SET in the batch file: RUNCASE builds the child's
// environment block itself from its own strings and the case's, so the tool receives them byte
// for byte (names in lower case, blanks, "=" in values) and nothing needs clearing afterwards.
//
// A read-only file is made immutable on the host (chattr +i) when DOSBox runs as root, who
// ignores permissions, and loses its write permission otherwise (make_read_only); the flag is
// removed again before the folder is deleted.
#include "tests/dosbox/dosbox_machine.h"

#include "tests/dosbox/case_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace cases {

namespace fs = std::filesystem;

std::string default_exe_path() {
    const char* set = getenv("VORDAXIL_EXE");
    return set ? set : VORDAXIL_DOSBOX_EXE;
}

std::string default_runcase_path() {
    const char* set = getenv("VORDAXIL_RUNCASE");
    return set ? set : VORDAXIL_DOSBOX_RUNCASE;
}

std::string default_child_path() {
    const char* set = getenv("VORDAXIL_CHILD");
    return set ? set : VORDAXIL_DOSBOX_CHILD;
}

namespace {

// The two programs every case folder gets besides its own files.
const char* const kToolCopies[] = {"VORDAXIL.EXE", "CHILD.COM"};

// CASEn.RES as RUNCASE writes it (tests/dosbox/runcase.S, `result`).
constexpr size_t kResultSize = 4100;
constexpr size_t kVectorsBefore = 28, kVectorsAfter = 64, kScreen = 100;

uint16_t word_at(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t dword_at(const std::string& bytes, size_t at) {
    return word_at(bytes, at) | static_cast<uint32_t>(word_at(bytes, at + 2)) << 16;
}

void put_word(std::string& bytes, uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// Why DOSBox cannot carry the case out as written; empty when it can.
std::string not_expressible(const Case& c) {
    if (!(c.machines & on_dosbox)) return "the case is not marked for DOSBox";
    if (c.tail.size() > 126) return "a command tail longer than 126 bytes does not fit the PSP";
    size_t env_bytes = 0;
    for (const std::string& entry : c.env) {
        if (entry.empty() || entry.find('\0') != std::string::npos)
            return "an environment string that is empty or holds a NUL";
        env_bytes += entry.size() + 1;
    }
    if (env_bytes > 4096) return "more than 4,096 bytes of environment strings";
    for (const File& file : c.files)
        if (!is_dos_path(file.path)) return "file name is not upper case 8.3: " + file.path;
    for (const std::string& dir : c.dirs)
        if (!is_dos_path(dir)) return "folder name is not upper case 8.3: " + dir;
    if (!c.current_dir.empty()) {
        if (!is_dos_path(c.current_dir)) return "current folder is not upper case 8.3: " + c.current_dir;
        bool laid = false;
        for (const std::string& dir : c.dirs) laid = laid || dir == c.current_dir;
        const std::string prefix = c.current_dir + "\\";
        for (const File& file : c.files) laid = laid || file.path.compare(0, prefix.size(), prefix) == 0;
        if (!laid) return "the current folder is not among the folders laid: " + c.current_dir;
    }
    if (c.video_mode != 3 && c.video_mode != 7) return "only video modes 3 and 7 can be set up";
    if (c.cursor_row >= 25 || c.cursor_column >= 80) return "cursor outside the 80x25 screen";
    if (c.screen_text.size() > 25) return "more than 25 rows of screen text";
    for (const std::string& row : c.screen_text)
        if (row.size() > 80) return "a row of screen text longer than 80 characters";
    if (!c.stdin_redirected && c.keys.size() > 255) return "more than 255 keys for the key wait";
    return "";
}

// The scan code that goes with a typed character, for the few keys that matter here.
uint16_t key_word(char c) {
    uint8_t ascii = static_cast<uint8_t>(c);
    uint8_t scan = ascii == '\r' ? 0x1C : ascii == 0x1B ? 0x01 : ascii == ' ' ? 0x39 : 0;
    return static_cast<uint16_t>(scan << 8 | ascii);
}

}  // namespace

std::string runcase_input(const Case& c, bool set_up_screen) {
    std::string env;
    for (const std::string& entry : c.env) env += entry + '\0';
    std::string keys = c.stdin_redirected ? "" : c.keys;
    std::string in;
    in += static_cast<char>((c.break_on ? 1 : 0) | (set_up_screen ? 2 : 0) |
                            (c.line_after && !c.stdout_redirected ? 4 : 0));
    in += static_cast<char>(c.video_mode);
    in += static_cast<char>(c.fill_attribute);
    in += static_cast<char>(c.cursor_row);
    in += static_cast<char>(c.cursor_column);
    in += static_cast<char>(c.screen_text.size());
    in += static_cast<char>(keys.size());
    in += static_cast<char>(c.tail.size());
    put_word(in, static_cast<uint16_t>(env.size()));
    in += c.tail;
    in += env;
    for (char key : keys) put_word(in, key_word(key));
    for (const std::string& row : c.screen_text) {
        in += static_cast<char>(row.size());
        in += row;
    }
    return in;
}

std::optional<RuncaseRecord> read_runcase_record(const std::string& r) {
    if (r.size() != kResultSize || r.compare(0, 4, "RCR1") != 0) return std::nullopt;
    RuncaseRecord record;
    record.exec_failed = r[4] != 0;
    record.ended_dos1 = r[5] != 0;
    record.exec_error = word_at(r, 6);
    record.exit_code = static_cast<uint8_t>(r[8]);
    record.break_before = static_cast<uint8_t>(r[10]);
    record.break_after = static_cast<uint8_t>(r[11]);
    record.setup_mode = static_cast<uint8_t>(r[15]);
    record.cursor_column = static_cast<uint8_t>(r[16]);
    record.cursor_row = static_cast<uint8_t>(r[17]);
    record.cursor_shape = word_at(r, 18);
    record.keys_left = word_at(r, 20);
    record.keys_fed = word_at(r, 22);
    record.keys_forced = word_at(r, 24);
    for (size_t i = 0; i < 9; ++i) {
        record.vectors_before[i] = dword_at(r, kVectorsBefore + 4 * i);
        record.vectors_after[i] = dword_at(r, kVectorsAfter + 4 * i);
    }
    record.screen.resize(2000);
    for (size_t i = 0; i < 2000; ++i) record.screen[i] = word_at(r, kScreen + 2 * i);
    return record;
}

namespace {

// Lays the case's folder: its folders, its files, the two programs. Empty, or why not.
std::string lay_case(const Case& c, const fs::path& drive, const DosboxOptions& options,
                     std::vector<fs::path>& immutable) {
    std::error_code error;
    fs::create_directories(drive, error);
    for (const std::string& dir : c.dirs) fs::create_directories(host_path(drive, dir), error);
    std::set<std::string> laid;
    for (const File& file : c.files) {
        fs::path path = host_path(drive, file.path);
        fs::create_directories(path.parent_path(), error);
        if (!write_bytes(path, file.bytes)) return "cannot write " + path.string();
        laid.insert(file.path);
    }
    const std::string sources[] = {options.exe, options.child};
    for (size_t i = 0; i < 2; ++i) {
        if (laid.count(kToolCopies[i])) continue;
        // a copy, not a link: nothing a case does may reach the build's own files
        fs::copy_file(sources[i], drive / kToolCopies[i], fs::copy_options::overwrite_existing, error);
        if (error) return "cannot copy " + sources[i];
    }
    for (const File& file : c.files) {
        if (!file.read_only) continue;
        std::string problem = make_read_only(host_path(drive, file.path), immutable);
        if (!problem.empty()) return problem;
    }
    return "";
}

// The batch lines that run case n from the folder `drive`.
std::string batch_lines(const Case& c, int n, const fs::path& drive) {
    std::ostringstream bat;
    std::string number = std::to_string(n);
    bat << "MOUNT C " << drive.string() << " > NUL\r\n";
    bat << "C:\r\n";
    if (!c.current_dir.empty()) bat << "CD \\" << c.current_dir << "\r\n";
    bool other_version = c.dos_major != 5 || c.dos_minor != 0;
    if (other_version) bat << "VER SET " << int(c.dos_major) << ' ' << int(c.dos_minor) << "\r\n";
    bat << "D:\\RUNCASE " << number;
    if (c.stdout_redirected) bat << " > D:\\CASE" << number << ".OUT";
    if (c.stdin_redirected) bat << " < D:\\CASE" << number << ".KEY";
    bat << "\r\n";
    if (other_version) bat << "VER SET 5 0\r\n";
    bat << "D:\r\n";
    bat << "MOUNT -u C > NUL\r\n";
    return bat.str();
}

std::string dosbox_conf(const DosboxOptions& options, const fs::path& d_drive) {
    std::ostringstream conf;
    conf << "[sdl]\noutput=surface\n"
         << "[dosbox]\nmachine=" << options.machine << "\nmemsize=16\n"
         << "[render]\nframeskip=10\n"
         << "[cpu]\ncore=normal\ncputype=auto\ncycles=" << options.cycles << "\n"
         << "[mixer]\nnosound=true\n"
         << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
         << "[midi]\nmpu401=none\nmididevice=none\n"
         << "[autoexec]\n"
         << "MOUNT D " << d_drive.string() << "\n"
         << "D:\n"
         << "CALL RUN.BAT\n"
         << "exit\n";
    return conf.str();
}

// Reads case n back into `outcome`; false when it left no result.
bool read_result(const Case& c, int n, const fs::path& d_drive, const fs::path& drive, Outcome& outcome) {
    std::string number = std::to_string(n);
    std::optional<std::string> bytes = read_bytes(d_drive / ("CASE" + number + ".RES"));
    std::optional<RuncaseRecord> result = bytes ? read_runcase_record(*bytes) : std::nullopt;
    if (!result) return false;
    const RuncaseRecord& r = *result;
    if (r.exec_failed) {
        outcome.machine_error = "DOS refused to start VORDAXIL.EXE, error " + std::to_string(r.exec_error);
        return true;
    }
    if (r.setup_mode != c.video_mode) {
        outcome.machine_error =
            "not run as meant: this DOSBox machine has no video mode " + std::to_string(c.video_mode);
        return true;
    }
    if (!r.ended_dos1) outcome.exit_code = r.exit_code;
    outcome.break_before = r.break_before;
    outcome.break_after = r.break_after;
    outcome.cursor_row = r.cursor_row;
    outcome.cursor_column = r.cursor_column;
    outcome.cursor_shape = r.cursor_shape;
    int keys_given = c.stdin_redirected ? 0 : static_cast<int>(c.keys.size());
    outcome.keys_left = r.keys_left + keys_given - r.keys_fed;
    if (r.keys_forced)
        outcome.machine_error =
            "the run waited for " + std::to_string(r.keys_forced) + " key(s) more than the case gives";
    for (size_t i = 0; i < std::size(Vectors::kRecorded); ++i) {
        uint8_t vector = Vectors::kRecorded[i];
        outcome.before.vector[vector] = r.vectors_before[i];
        outcome.after.vector[vector] = r.vectors_after[i];
    }
    outcome.before.at_0512 = r.vectors_before[8];
    outcome.after.at_0512 = r.vectors_after[8];
    outcome.screen = r.screen;

    if (c.stdout_redirected) outcome.out = read_bytes(d_drive / ("CASE" + number + ".OUT")).value_or("");

    std::set<std::string> laid;
    for (const File& file : c.files) laid.insert(file.path);
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(drive, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file()) continue;
        std::string path = fs::relative(it->path(), drive).string();
        for (char& ch : path)
            if (ch == '/') ch = '\\';
        bool tool_copy = path == kToolCopies[0] || path == kToolCopies[1];
        if (tool_copy && !laid.count(path)) continue;
        outcome.files[path] = read_bytes(it->path()).value_or("");
    }
    return true;
}

void note_all(std::vector<Outcome>& outcomes, const std::string& why) {
    for (Outcome& outcome : outcomes)
        if (outcome.machine_error.empty()) outcome.machine_error = why;
}

}  // namespace

bool dosbox_available(std::string* why, const DosboxOptions& options) {
    std::string missing;
    if (!program_on_path(options.dosbox))
        missing = "DOSBox (" + options.dosbox + ") is not installed";
    else if (!program_on_path("timeout"))
        missing = "timeout is not installed";
    else
        for (const std::string& program : {options.exe, options.runcase, options.child})
            if (!fs::is_regular_file(program)) {
                missing = program + " has not been built";
                break;
            }
    if (why) *why = missing;
    return missing.empty();
}

std::vector<Outcome> run_on_dosbox(const std::vector<Case>& table, const DosboxOptions& options) {
    std::vector<Outcome> outcomes(table.size());
    std::string why;
    if (!dosbox_available(&why, options)) {
        note_all(outcomes, why);
        return outcomes;
    }
    char pattern[] = "/tmp/vordaxil-dosbox-XXXXXX";
    if (!mkdtemp(pattern)) {
        note_all(outcomes, "cannot make a temporary folder");
        return outcomes;
    }
    const fs::path root = pattern;
    const fs::path d_drive = root / "D";
    std::error_code error;
    fs::create_directories(d_drive, error);
    fs::copy_file(options.runcase, d_drive / "RUNCASE.COM", error);
    write_bytes(root / "dosbox.conf", dosbox_conf(options, d_drive));

    // Case i is CASE<i+1> and runs from folder C<i+1>.
    auto number = [](size_t i) { return static_cast<int>(i + 1); };
    auto drive = [&](size_t i) { return root / ("C" + std::to_string(number(i))); };
    std::vector<fs::path> immutable;
    std::vector<size_t> pending;
    for (size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        std::string problem = not_expressible(c);
        if (problem.empty() && number(i) > 9999) problem = "RUNCASE numbers at most 9,999 cases";
        if (problem.empty()) problem = lay_case(c, drive(i), options, immutable);
        if (!problem.empty()) {
            outcomes[i].machine_error = "not run on DOSBox: " + problem;
            continue;
        }
        std::string stem = "CASE" + std::to_string(number(i));
        write_bytes(d_drive / (stem + ".IN"), runcase_input(c));
        if (c.stdin_redirected) write_bytes(d_drive / (stem + ".KEY"), c.keys);
        pending.push_back(i);
    }

    // One DOSBox start runs every pending case. A case that hangs stops the start at its time
    // limit; it is reported, and the cases after it get a start of their own, up to three times.
    constexpr int kStarts = 4;
    for (int start = 0; start < kStarts && !pending.empty(); ++start) {
        std::string batch = "@ECHO OFF\r\n";
        for (size_t i : pending) batch += batch_lines(table[i], number(i), drive(i));
        write_bytes(d_drive / "RUN.BAT", batch);
        int limit =
            options.time_limit_seconds ? options.time_limit_seconds : 15 + static_cast<int>(pending.size()) / 10;
        // HOME points into the run's folder so that no DOSBox settings of the user take part.
        std::string command = "cd " + shell_quoted(root.string()) + " && HOME=" + shell_quoted(root.string()) +
                              " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " + std::to_string(limit) +
                              " " + shell_quoted(options.dosbox) +
                              " -conf dosbox.conf -noconsole -exit >> dosbox.log 2>&1";
        std::system(command.c_str());

        std::vector<size_t> not_reached;
        bool hung = false;
        for (size_t i : pending) {
            if (hung) {
                not_reached.push_back(i);
                continue;
            }
            if (!read_result(table[i], number(i), d_drive, drive(i), outcomes[i])) {
                outcomes[i].machine_error =
                    "no result: the case did not end within the " + std::to_string(limit) + " s of its DOSBox run";
                hung = true;
            }
        }
        pending = not_reached;
    }
    for (size_t i : pending) outcomes[i].machine_error = "not reached: too many cases of this table hung";

    give_back_writes(immutable);
    if (options.keep_folder)
        std::fprintf(stderr, "DOSBox run kept in %s\n", root.c_str());
    else
        fs::remove_all(root, error);
    return outcomes;
}

std::optional<std::vector<ChildRecord>> read_child_log(const std::string& bytes) {
    std::vector<ChildRecord> records;
    size_t at = 0;
    auto take = [&](size_t count) { return at + count <= bytes.size(); };
    while (at < bytes.size()) {
        ChildRecord record;
        if (!take(2)) return std::nullopt;
        size_t tail = word_at(bytes, at);
        at += 2;
        if (!take(tail + 2)) return std::nullopt;
        record.tail = bytes.substr(at, tail);
        at += tail;
        uint16_t script = word_at(bytes, at);
        at += 2;
        if (script != 0xFFFF) {
            if (!take(script)) return std::nullopt;
            record.script = bytes.substr(at, script);
            at += script;
        }
        if (!take(3)) return std::nullopt;
        record.largest_free = word_at(bytes, at);
        record.exit_code = static_cast<uint8_t>(bytes[at + 2]);
        at += 3;
        records.push_back(record);
    }
    return records;
}

}  // namespace cases
