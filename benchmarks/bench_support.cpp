/*
 * Gives the DOS benchmarks their inputs, their DOSBox runs and their printed results. A benchmark
 * asks for program paths, copies the programs and its batch files into a TempFolder, hands that
 * folder to run_dosbox as drive C:, then reads back what the DOS programs wrote. The link map
 * reader works apart from this and turns linker output into sizes. Failures come back as empty
 * optionals, false or an unset `ended`, often with a reason for the caller to print. The
 * TempFolder must outlive the run and the reading of its files.
 */
#include "benchmarks/bench_support.h"

#include "tests/dosbox/case_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace bench {

namespace {

std::string from_environment(const char* name, const char* built) {
    const char* set = getenv(name);
    // A variable that is set but empty counts as unset, so the built-in path still applies.
    return set && *set ? set : built;
}

// The first hexadecimal number ("0x...") at or after `from` in `line`.
std::optional<uint32_t> hex_after(const std::string& line, size_t from) {
    size_t at = line.find("0x", from);
    if (at == std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(line.substr(at + 2), nullptr, 16));
}

}  // namespace

std::string exe_path() { return from_environment("VORDAXIL_EXE", VORDAXIL_BENCH_EXE); }
std::string map_path() { return from_environment("VORDAXIL_MAP", VORDAXIL_BENCH_MAP); }
std::string child_path() { return from_environment("VORDAXIL_CHILD", VORDAXIL_BENCH_CHILD); }
std::string timer_path() { return from_environment("VORDAXIL_TIMER", VORDAXIL_BENCH_TIMER); }
std::string reference_path() { return from_environment("VORDAXIL_REFERENCE", VORDAXIL_BENCH_REFERENCE); }
std::string fixed_reference_path() {
    return from_environment("VORDAXIL_FIXED_REFERENCE", VORDAXIL_BENCH_FIXED_REFERENCE);
}

// Fills the file with numbered lines until the next one would no longer fit before the tail, then
// closes the gap with one padded line. `size` must have room for the first line, the tail and at
// least 5 bytes more, since the gap is computed unsigned.
BigBatch big_batch(uint32_t size, const std::string& interpreter) {
    BigBatch batch;
    batch.script = "REM first script line\r\nREM second script line\r\nREM third script line\r\n";
    // GOTO END carries the shell past the section, so its lines are data for the extractor and are
    // not run as commands.
    const std::string tail = "GOTO END\r\n[RUN]\r\nINTERPRETER=" + interpreter + "\r\nOPTIONS=NONE\r\n" + batch.script +
                             "[ENDSCRIPT]\r\n:END\r\n";
    std::string& bytes = batch.bytes;
    bytes = "@ECHO OFF\r\n";
    batch.lines = 1;
    char line[96];
    for (uint32_t n = 1;; ++n) {
        int length =
            std::snprintf(line, sizeof line, "ECHO filler line %06u of a long batch file, never reached\r\n", n);
        // Holding back 8 bytes keeps the padding line possible: a filler line is 61 bytes, so once
        // one has been added the gap left is 8 to 68 bytes.
        if (bytes.size() + length + tail.size() + 8 > size) break;
        bytes.append(line, length);
        ++batch.lines;
    }
    // One REM line of the right length makes the size exact.
    size_t pad = size - tail.size() - bytes.size();
    // The 5 is REM plus CR LF. A gap of 20 bytes gives 15 dots, and 3 + 15 + 2 fills it exactly.
    bytes += "REM" + std::string(pad - 5, '.') + "\r\n";
    ++batch.lines;
    bytes += tail;
    for (char c : tail) batch.lines += c == '\n';
    return batch;
}

std::optional<LinkMap> read_link_map(const std::string& path, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        *why = "no link map at " + path;
        return std::nullopt;
    }
    LinkMap map;
    int found = 0;
    std::string line;
    auto symbol = [&](const char* name, uint32_t& into) {
        size_t at = line.find(name);
        // The name must be followed at once by " = ", so a longer symbol that merely begins with
        // it is not taken, nor is a mere mention in an expression.
        if (at == std::string::npos || line.find(" = ", at) != at + std::string(name).size()) return;
        if (auto value = hex_after(line, 0)) into = *value, ++found;
    };
    auto section = [&](const char* name, uint32_t& into) {
        std::string prefix = std::string(name) + " ";
        // Only a line that starts with the name and a space counts. This passes over indented
        // input sections and names such as .text.startup.
        if (line.rfind(prefix, 0) != 0) return;
        std::optional<uint32_t> address = hex_after(line, 0);
        if (!address) return;
        // The first number on the line is the address and the second the size. Searching from just
        // past the first "0x" finds the second: ".text 0x100 0xabc" gives 0xabc.
        if (auto value = hex_after(line, line.find("0x") + 2)) into = *value, ++found;
    };
    uint32_t kept_file_end = 0, kept_state_start = 0, kept_state_end = 0;
    while (std::getline(in, line)) {
        section(".text", map.text);
        section(".data", map.data);
        section(".entry", map.entry);
        symbol("__kept_text_bytes", map.kept_code);
        symbol("__kept_file_end", kept_file_end);
        symbol("__kept_state_start", kept_state_start);
        symbol("__kept_state_end", kept_state_end);
        symbol("__kept_end", map.kept_end);
        symbol("__bss_start", map.bss_start);
        symbol("__bss_end", map.bss_end);
        symbol("__stack_top", map.stack_top);
        symbol("__file_size", map.file_size);
        symbol("__tail_bytes", map.tail);
    }
    // Three sections and ten symbols make 13; a new lookup above must raise this number too.
    if (found < 13) {
        *why = "the link map " + path + " lacks .text, .data, .entry or the layout symbols";
        return std::nullopt;
    }
    map.kept_constants = kept_file_end;
    // The symbols are offsets, so sizes are differences. With the state from 0x200 to 0x340 and
    // the cut at 0x400, the state is 320 bytes and the stack 192.
    map.kept_state = kept_state_end - kept_state_start;
    map.kept_stack = map.kept_end - kept_state_end;
    return map;
}

TempFolder::TempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place. If it fails, path_
    // stays empty and the destructor has nothing to remove.
    char pattern[] = "/tmp/vordaxil-bench-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    // Being set is enough here, even to an empty value, unlike the path variables.
    if (getenv("VORDAXIL_BENCH_KEEP")) {
        std::fprintf(stderr, "kept %s\n", path_.c_str());
        return;
    }
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives nullopt, while an empty one gives an empty string; callers
    // can tell them apart.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool copy_program(const std::string& from, const fs::path& to, std::string* why) {
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
        *why = from + " is missing (build it first)";
        return false;
    }
    return true;
}

// Both are needed, because run_dosbox starts DOSBox through timeout.
bool dosbox_installed() { return cases::program_on_path("dosbox") && cases::program_on_path("timeout"); }

DosboxRun run_dosbox(const fs::path& folder, const std::vector<std::string>& lines, const std::string& watched,
                     int time_limit_seconds, int record_size) {
    DosboxRun run;
    std::string batch = "@ECHO OFF\r\n";
    for (const std::string& line : lines) batch += line + "\r\n";
    write_file(folder / "RUN.BAT", batch);

    TempFolder settings;  // dosbox.conf, HOME and the log stay off drive C:
    std::ostringstream conf;
    conf << "[sdl]\noutput=surface\n"
         << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         << "[render]\nframeskip=10\n"
         << "[cpu]\ncore=normal\ncputype=auto\ncycles=" << kDosboxCycles << "\n"
         << "[mixer]\nnosound=true\n"
         << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
         << "[midi]\nmpu401=none\nmididevice=none\n"
         << "[autoexec]\n"
         << "MOUNT C " << folder.string() << "\n"
         << "C:\n"
         << "CALL RUN.BAT\n"
         << "exit\n";
    const fs::path conf_path = settings.path() / "dosbox.conf";
    write_file(conf_path, conf.str());
    const std::string log_path = (settings.path() / "dosbox.log").string();
    const std::string limit = std::to_string(time_limit_seconds);
    const fs::path watched_path = folder / watched;

    // The clock starts before the fork, so all times include the launch of DOSBox.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        setenv("HOME", settings.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        // At the limit timeout sends a termination signal, and 5 seconds later a kill if DOSBox is
        // still there.
        execlp("timeout", "timeout", "-k", "5", limit.c_str(), "dosbox", "-conf", conf_path.c_str(), "-noconsole",
               "-exit", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips destructors and the flushing of stdio buffers
        // copied from the parent; a normal exit path through `settings` would delete the folder
        // the parent still owns.
        _exit(127);
    }
    // Polling the size of the watched file every 100 microseconds: each change is one event.
    off_t last_size = -1;
    int status = 0;
    for (bool ended = false; !ended;) {
        ended = waitpid(pid, &status, WNOHANG) == pid;  // one last look after the end
        struct stat info;
        // -1 stands for a file that doesn't exist, which keeps its creation as an empty file
        // distinct from no change.
        off_t size = stat(watched_path.c_str(), &info) == 0 ? info.st_size : -1;
        if (size != last_size) {
            double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            off_t before = last_size > 0 ? last_size : 0;
            // With 14-byte records, a file that first appears at 28 bytes gives two events, and
            // growth to 42 one more. Creation as an empty file, emptying and deletion give none.
            // Without a record size, any change to a non-empty size is one event.
            int events = size <= 0 ? 0 : record_size > 0 ? int((size - before) / record_size) : 1;
            for (int i = 0; i < events; ++i) run.watched_changes.push_back(now);
            last_size = size;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // timeout passes on DOSBox's own exit code but returns 124 at the limit, so a run cut short
    // does not count as ended.
    run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string grouped(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 12345 gets it before the 3.
        // The test on `i` prevents a leading comma in 123456.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (value < 0 ? "-" : "") + out;
}

std::string bytes_text(int64_t bytes) { return grouped(bytes) + " bytes"; }

std::string limit_text(int64_t bytes, int64_t limit) {
    // Reaching the limit exactly still meets it, with 0 bytes to spare.
    return bytes <= limit ? "met, " + bytes_text(limit - bytes) + " to spare"
                          : "NOT met, " + bytes_text(bytes - limit) + " over";
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void figure(const std::string& name, const std::string& value) {
    // Names shorter than 52 characters are filled so that the values share a column. Longer ones
    // get a single space, which also keeps the unsigned subtraction from wrapping.
    std::string dots = name.size() < 52 ? " " + std::string(52 - name.size() - 1, '.') + " " : " ";
    std::printf("  %s%s%s\n", name.c_str(), dots.c_str(), value.c_str());
}

}  // namespace bench
