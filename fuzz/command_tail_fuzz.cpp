// The command tail: all 127 bytes of the tail area at PSP:81h, any bytes. The tool runs on a
// machine that holds a small batch file; the argument text and its split must keep their
// invariants, and nothing outside the tail area may change what the tool does.
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "runner/run_state.h"

namespace {

constexpr uint16_t kTailArea = 0x81;
constexpr uint16_t kTailAreaSize = 127;

struct Seen {
    int exit_code;
    std::string out, argument, name, tag, arguments;
};

// The bytes around the tail area (the count byte before it, what follows it) are set to
// `around`; a tool that reads only the area does the same for every value of them.
Seen run(const uint8_t* data, size_t size, uint8_t around) {
    sim::Machine& m = fuzz::fresh_machine();
    m.add_file("C:\\B.BAT", "[RUN]\r\nI=X\r\nO=NONE\r\ns\r\n");
    m.byte_at(sim::kPspSegment, 0x80) = around;
    for (uint16_t k = 0; k < kTailAreaSize; ++k)
        m.byte_at(sim::kPspSegment, static_cast<uint16_t>(kTailArea + k)) = k < size ? data[k] : 0x0D;
    for (uint16_t k = 0x100; k < 0x110; ++k) m.byte_at(sim::kPspSegment, k) = around;
    run_state = RunState{};
    sim::RunResult result = sim::run_tool();
    fuzz::check_ended_or_reads_the_keyboard(result);
    return {result.exit_code,
            m.stdout_bytes,
            fuzz::text_of(run_state.argument_text),
            fuzz::text_of(run_state.batch_file_name),
            fuzz::text_of(run_state.section_tag),
            fuzz::text_of(run_state.script_arguments)};
}

// The argument text as the tail area gives it: leading blanks skipped, up to the first CR or
// NUL, upper-cased; at most 126 characters, since the area's last byte is the CR's place.
std::string reference_argument(const uint8_t* data, size_t size) {
    std::string tail;
    for (uint16_t k = 0; k + 1 < kTailAreaSize; ++k) tail += static_cast<char>(k < size ? data[k] : 0x0D);
    size_t at = 0;
    while (at < tail.size() && tail[at] == ' ') ++at;
    std::string text;
    for (; at < tail.size() && tail[at] != '\r' && tail[at] != '\0'; ++at) text += tail[at];
    return fuzz::upper(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kTailAreaSize) size = kTailAreaSize;
    Seen a = run(data, size, 0x0D);
    Seen b = run(data, size, 'a');
    FUZZ_CHECK(a.exit_code == b.exit_code && a.out == b.out && a.argument == b.argument && a.tag == b.tag,
               "a byte outside the tail area changed the run (exit %d and %d)", a.exit_code, b.exit_code);

    const std::string& argument = a.argument;
    FUZZ_CHECK(argument.size() <= 126, "argument text of %zu characters", argument.size());
    FUZZ_CHECK(!fuzz::has_lower_case(argument), "argument text with a lower-case letter");
    FUZZ_CHECK(argument.empty() || argument[0] != ' ', "argument text beginning with a blank");
    std::string expected = reference_argument(data, size);
    FUZZ_CHECK(argument == expected, "argument text \"%s\", expected \"%s\"", argument.c_str(), expected.c_str());

    if (argument.empty()) {
        FUZZ_CHECK(a.exit_code == 0, "usage screen with exit code %d", a.exit_code);
        return 0;
    }
    FUZZ_CHECK(!fuzz::has_lower_case(a.name) && !fuzz::has_outer_blank(a.name), "batch file name \"%s\"",
               a.name.c_str());
    FUZZ_CHECK(a.name.find(".BAT") != std::string::npos, "batch file name \"%s\" without .BAT", a.name.c_str());
    FUZZ_CHECK(!a.tag.empty(), "empty section tag");
    FUZZ_CHECK(!fuzz::has_lower_case(a.tag) && !fuzz::has_outer_blank(a.tag), "section tag \"%s\"", a.tag.c_str());
    if (argument.find('[') != std::string::npos)
        FUZZ_CHECK(a.tag[0] == '[', "section tag \"%s\" not beginning with [", a.tag.c_str());

    // The split by its rules: the name before the first "[" (".BAT" added when absent), the
    // tag from it on without outer blanks.
    size_t bracket = argument.find('[');
    std::string name = bracket == std::string::npos || bracket == 0 ? "" : argument.substr(0, bracket);
    std::string tag = fuzz::trim(bracket == std::string::npos || bracket == 0 ? argument : argument.substr(bracket));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.find(".BAT") == std::string::npos) name += ".BAT";
    // A tag that no line of B.BAT is is read as "[NAME] ARGS" once the file is open: the tag up
    // to the first "]" that a blank or a tab follows, the script's arguments from the first byte
    // past those. A name that only may reach B.BAT (".\B.BAT", "C:B.BAT") may do either.
    const bool a_line = tag == "[RUN]" || tag == "I=X" || tag == "O=NONE" || tag == "S";
    const bool split_expected = name == "B.BAT" && !a_line;
    std::string arguments;
    const size_t close = [&] {
        for (size_t at = 0; at + 1 < tag.size(); ++at)
            if (tag[at] == ']' && (tag[at + 1] == ' ' || tag[at + 1] == '\t')) return at;
        return std::string::npos;
    }();
    const size_t from = close == std::string::npos ? close : tag.find_first_not_of(" \t", close + 1);
    if ((split_expected || a.tag != tag) && from != std::string::npos) {
        arguments = tag.substr(from);
        tag.resize(close + 1);
    }
    FUZZ_CHECK(a.name == name && a.tag == tag, "split into \"%s\" and \"%s\", expected \"%s\" and \"%s\"",
               a.name.c_str(), a.tag.c_str(), name.c_str(), tag.c_str());
    FUZZ_CHECK(a.arguments == arguments, "script arguments \"%s\", expected \"%s\"", a.arguments.c_str(),
               arguments.c_str());
    return 0;
}
