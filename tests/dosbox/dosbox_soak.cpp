// The soak: the whole job (VORDAXIL B[RUN], its script copied, the command interpreter run, the
// section's interpreter CHILD.COM started by it) run many times in one DOSBox start. The first
// and the last runs go through RUNCASE.COM, which records the vectors and the Ctrl-Break state
// around them; CHILD.COM records the largest free memory block at every run. Prints the runs and
// the drift between the first run and the last; fails when anything drifted or a run is missing.
//
//   dosbox_soak [runs, default 1000]      (tools/soak.sh runs it from the build folder)
//
// The programs are the build's, or those named by VORDAXIL_EXE, VORDAXIL_RUNCASE and
// VORDAXIL_CHILD. The run's folder, /tmp/vordaxil-soak-XXXXXX, holds C\ (the tool, CHILD.COM and
// B.BAT), D\ (RUNCASE.COM, CASE1.IN, CASE2.IN, SOAK.BAT and what they leave) and dosbox.conf.
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/dosbox/case_folder.h"
#include "tests/dosbox/dosbox_machine.h"

namespace {

namespace fs = std::filesystem;
using cases::crlf_lines;
using cases::RuncaseRecord;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// The section's script: a few kilobytes, run by CHILD.COM through the command interpreter.
std::string script_line(int k) { return format("echo soak script line %03d of a longer script", k); }

std::string batch_file() {
    std::vector<std::string> lines = {"@echo off", "[RUN]", "INTERPRETER=C:\\CHILD.COM", "OPTIONS=/E0"};
    for (int k = 0; k < 100; ++k) lines.push_back(script_line(k));
    lines.push_back("[ENDSCRIPT]");
    lines.push_back("after the section");
    return crlf_lines(lines);
}

std::string expected_script() {
    std::vector<std::string> lines;
    for (int k = 0; k < 100; ++k) lines.push_back(script_line(k));
    return crlf_lines(lines);
}

// RUNCASE's case: Ctrl-Break checking switched on first, no screen set-up, no keys.
std::string runcase_case() {
    cases::Case c;
    c.tail = " B[RUN]";
    c.break_on = true;
    return cases::runcase_input(c, /*set_up_screen=*/false);
}

// The first and the last runs under RUNCASE, the others from the shell.
std::string soak_batch(int runs) {
    std::vector<std::string> lines = {"@ECHO OFF", "D:\\RUNCASE 1 > D:\\FIRST.OUT"};
    for (int i = 0; i < runs - 2; ++i) lines.push_back("C:\\VORDAXIL B[RUN] > NUL");
    lines.push_back("D:\\RUNCASE 2 > D:\\LAST.OUT");
    return crlf_lines(lines);
}

std::string dosbox_conf(const fs::path& work) {
    return "[sdl]\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[render]\nframeskip=10\n"
           "[cpu]\ncore=normal\ncputype=auto\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[speaker]\npcspeaker=false\n"
           "[autoexec]\n"
           "MOUNT C \"" +
           (work / "C").string() + "\"\n" + "MOUNT D \"" + (work / "D").string() + "\"\n" +
           "C:\n"
           "CALL D:\\SOAK.BAT\n"
           "exit\n";
}

struct Findings {
    std::vector<std::string> problems, drift;
};

// CASEn.RES of the first (1) or the last (2) run.
std::optional<RuncaseRecord> run_result(const fs::path& work, int n, Findings& findings) {
    std::optional<std::string> bytes = cases::read_bytes(work / "D" / format("CASE%d.RES", n));
    if (!bytes) {
        findings.problems.push_back(format("CASE%d.RES missing", n));
        return std::nullopt;
    }
    std::optional<RuncaseRecord> record = cases::read_runcase_record(*bytes);
    if (!record) {
        findings.problems.push_back(format("CASE%d.RES is not a whole record", n));
        return std::nullopt;
    }
    if (record->exec_failed) findings.problems.push_back(format("run %d: RUNCASE could not start the tool", n));
    if (record->exit_code != 0) findings.problems.push_back(format("run %d: exit code %d", n, record->exit_code));
    return record;
}

void check_vectors(const RuncaseRecord& first, const RuncaseRecord& last, Findings& findings) {
    std::vector<std::string> names;
    for (uint8_t vector : cases::Vectors::kRecorded) names.push_back(format("%02Xh", vector));
    names.push_back("0000:0512h");
    for (size_t i = 0; i < names.size(); ++i)
        if (first.vectors_after[i] != last.vectors_after[i])
            findings.drift.push_back(format("vector %s after the first run %08X, after the last %08X", names[i].c_str(),
                                            first.vectors_after[i], last.vectors_after[i]));
    // 0000:0512h keeps the timer-tick vector the tool found; it is not given back.
    const std::pair<const char*, const RuncaseRecord*> runs[] = {{"first", &first}, {"last", &last}};
    for (const auto& [run, r] : runs)
        for (size_t i = 0; i + 1 < names.size(); ++i)
            if (r->vectors_before[i] != r->vectors_after[i])
                findings.drift.push_back(format("vector %s not given back by the %s run", names[i].c_str(), run));
    if (first.break_after != last.break_after || last.break_after != last.break_before)
        findings.drift.push_back(
            format("Ctrl-Break state after the first run %d, after the last %d", first.break_after, last.break_after));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string exe = cases::default_exe_path(), runcase = cases::default_runcase_path(),
                      child = cases::default_child_path();
    for (const std::string& file : {exe, runcase, child})
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr, "soak: %s is missing (build first)\n", file.c_str());
            return 1;
        }
    if (!cases::program_on_path("dosbox")) {
        std::fprintf(stderr, "soak: dosbox is not installed\n");
        return 1;
    }
    if (runs < 2) {
        std::fprintf(stderr, "soak: at least 2 runs\n");
        return 1;
    }

    char pattern[] = "/tmp/vordaxil-soak-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "soak: cannot make a temporary folder\n");
        return 1;
    }
    const fs::path work = pattern;
    std::error_code error;
    fs::create_directories(work / "C", error);
    fs::create_directories(work / "D", error);
    fs::copy_file(exe, work / "C" / "VORDAXIL.EXE", error);
    fs::copy_file(child, work / "C" / "CHILD.COM", error);
    fs::copy_file(runcase, work / "D" / "RUNCASE.COM", error);
    bool laid = !error && cases::write_bytes(work / "C" / "B.BAT", batch_file());
    for (int n = 1; n <= 2; ++n) laid = laid && cases::write_bytes(work / "D" / format("CASE%d.IN", n), runcase_case());
    laid = laid && cases::write_bytes(work / "D" / "SOAK.BAT", soak_batch(runs)) &&
           cases::write_bytes(work / "dosbox.conf", dosbox_conf(work));
    if (!laid) {
        std::fprintf(stderr, "soak: cannot lay the run's files in %s\n", work.c_str());
        fs::remove_all(work, error);
        return 1;
    }

    // HOME points into the run's folder so that no DOSBox settings of the user take part. A
    // start that hangs ends at its time limit; the runs it missed show below.
    const std::string folder = cases::shell_quoted(work.string());
    const std::string command =
        "cd " + folder + " && HOME=" + folder + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
        std::to_string(60 + runs) + " dosbox -conf dosbox.conf -noconsole -exit >dosbox.log 2>&1";
    const std::time_t started = std::time(nullptr);
    std::system(command.c_str());
    const long seconds = static_cast<long>(std::time(nullptr) - started);

    Findings findings;
    // CHILD.LOG: one record per run that reached the interpreter.
    std::vector<uint16_t> largest;
    std::optional<std::string> log = cases::read_bytes(work / "C" / "CHILD.LOG");
    std::optional<std::vector<cases::ChildRecord>> records = cases::read_child_log(log.value_or(""));
    if (!records) {
        findings.problems.push_back("CHILD.LOG ends inside a record");
        records.emplace();
    }
    const std::string script = expected_script();
    for (const cases::ChildRecord& record : *records) {
        if (record.script != script)
            findings.problems.push_back(format("run %zu: the interpreter found another script", largest.size() + 1));
        largest.push_back(record.largest_free);
    }
    if (static_cast<int>(largest.size()) != runs)
        findings.problems.push_back(format("%zu of %d runs reached the interpreter", largest.size(), runs));

    std::optional<RuncaseRecord> first = run_result(work, 1, findings);
    std::optional<RuncaseRecord> last = run_result(work, 2, findings);

    // The first and the last run start under RUNCASE, which holds memory of its own; the runs
    // between start from the shell. Each group must measure one size throughout.
    if (largest.size() >= 2 && largest.front() != largest.back())
        findings.drift.push_back(format("largest free block at the first run %d, at the last %d paragraphs",
                                        largest.front(), largest.back()));
    std::vector<uint16_t> middle;
    if (largest.size() > 2) middle.assign(largest.begin() + 1, largest.end() - 1);
    if (!middle.empty()) {
        auto [low, high] = std::minmax_element(middle.begin(), middle.end());
        if (*low != *high)
            findings.drift.push_back(
                format("largest free block between %d and %d paragraphs over the runs from the shell", *low, *high));
    }
    if (first && last) check_vectors(*first, *last, findings);

    std::string block = "none";
    if (!largest.empty()) {
        block = format("%d paragraphs under RUNCASE", largest.front());
        if (!middle.empty()) block += format(", %d from the shell", middle.front());
    }
    std::printf("soak: %d runs in one DOSBox start (%ld s), %zu reached the interpreter, largest "
                "free block %s, drift: %s\n",
                runs, seconds, largest.size(), block.c_str(),
                findings.drift.empty() ? "none" : joined(findings.drift).c_str());
    for (size_t i = 0; i < findings.problems.size() && i < 10; ++i)
        std::printf("soak: %s\n", findings.problems[i].c_str());
    if (findings.problems.size() > 10) std::printf("soak: and %zu problems more\n", findings.problems.size() - 10);

    fs::remove_all(work, error);
    return findings.problems.empty() && findings.drift.empty() ? 0 : 1;
}
