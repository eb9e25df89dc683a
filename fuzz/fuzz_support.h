// Shared pieces of the fuzz targets: a fresh machine, the run, and the checks' way of failing.
//
// A target lays its input onto a fresh simulated machine, runs the tool (or one service) and
// checks properties of what came out. A broken property aborts with a message, which libFuzzer
// records as a crash together with the input.
#pragma once

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/sim/sim.h"
#include "services/strings/string_value.h"

namespace fuzz {

[[noreturn]] inline void broken(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "property broken: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    abort();
}

#define FUZZ_CHECK(condition, ...)                   \
    do {                                             \
        if (!(condition)) fuzz::broken(__VA_ARGS__); \
    } while (0)

// A fresh machine with standard output redirected into a file, so that nothing waits for a
// key and every report is kept.
inline sim::Machine& fresh_machine() {
    sim::reset();
    sim::Machine& m = sim::machine();
    m.stdout_to_file();
    m.stdin_from_nul();
    m.call_bound = 200000;
    return m;
}

// Every run must end through DOS's terminate: never a hang, never a refusal of the machine.
inline void check_ended(const sim::RunResult& result) {
    FUZZ_CHECK(result.end == sim::End::terminated, "the run did not terminate (end %d): %s",
               static_cast<int>(result.end), result.failure.c_str());
}

// As check_ended, but a run may also stop in a keyboard read: a batch file name that names the
// console device (CON, CON.BAT, ...) is read from the keyboard, which on DOS waits for the user.
inline void check_ended_or_reads_the_keyboard(const sim::RunResult& result) {
    if (result.end == sim::End::failure && result.failure.rfind("the tool waits for a key", 0) == 0) return;
    check_ended(result);
}

inline std::string text_of(const StringValue& value) {
    return value.length ? std::string(reinterpret_cast<const char*>(value.bytes), value.length) : std::string();
}

inline bool has_lower_case(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

inline bool has_outer_blank(const std::string& s) { return !s.empty() && (s.front() == ' ' || s.back() == ' '); }

inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return s;
}

inline std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Whether the output holds a full-form error report.
inline bool is_error_report(const std::string& out) {
    return out.find(" in module VORDAXIL at address ") != std::string::npos;
}

}  // namespace fuzz
