// The batch file's bytes with a section tag: the first input byte gives the tag's length, the
// tag's bytes follow, the rest is B.BAT. The tool runs `VORDAXIL B[tag]` (which may end in the
// script's arguments, "[NAME] ARGS"); a small reference,
// written from the line rules and the section format on its own, says what the script file,
// the command text and the exit code must be.
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxTag = 100;
const std::string kOldScript = "old script\r\n";

// --- the reference ---------------------------------------------------------------------------

// The lines of a disk file: its data ends at the first Ctrl-Z; a CR ends a line and takes an
// LF after it along; an LF is part of the line, and so is a CR right after it; NULs are
// dropped; the data's end ends the last line.
std::vector<std::string> reference_lines(const std::string& file) {
    std::string data = file.substr(0, file.find('\x1A'));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < data.size()) {
        std::string line;
        while (at < data.size()) {
            char byte = data[at++];
            if (byte == '\r') {
                if (at < data.size() && data[at] == '\n') ++at;
                break;
            }
            if (byte == '\n') {
                line += byte;
                if (at < data.size() && data[at] == '\r') line += data[at++];
                continue;
            }
            if (byte != '\0') line += byte;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string normalised(const std::string& line) { return fuzz::trim(fuzz::upper(line)); }

struct Job {
    bool quiet = false;
    std::string script;        // the script file's bytes
    std::string command_text;  // handed to the interpreter
};

size_t tag_line(const std::vector<std::string>& lines, const std::string& tag) {
    size_t k = 0;
    while (k < lines.size() && normalised(lines[k]) != tag) ++k;
    return k;
}

Job reference_job(const std::vector<std::string>& lines, const std::string& tag) {
    Job job;
    std::string arguments;
    size_t k = tag_line(lines, tag);
    // No line is the whole tag: a tag "[NAME] ARGS" (the first "]" that a blank or a tab
    // follows, text after those) is looked for once more as "[NAME]", ARGS for the script.
    for (size_t close = tag.find(']'); k == lines.size() && close != std::string::npos;
         close = tag.find(']', close + 1)) {
        if (close + 1 >= tag.size() || (tag[close + 1] != ' ' && tag[close + 1] != '\t')) continue;
        size_t from = tag.find_first_not_of(" \t", close + 1);
        if (from == std::string::npos) break;
        arguments = tag.substr(from);
        k = tag_line(lines, tag.substr(0, close + 1));
        break;
    }
    if (k++ == lines.size()) return {true};
    std::string values[2];
    for (std::string& value : values) {
        while (k < lines.size() && lines[k].empty()) ++k;
        std::string header = k < lines.size() ? normalised(lines[k++]) : "";
        size_t equals = header.find('=');
        if (equals == std::string::npos) return {true};
        value = header.substr(equals + 1);
    }
    for (; k < lines.size() && normalised(lines[k]) != "[ENDSCRIPT]"; ++k) job.script += lines[k] + "\r\n";
    if (values[1] == "NONE") values[1].clear();
    job.command_text = values[0] + " " + values[1] + " C:\\VORDAX.OUT";
    if (!arguments.empty()) job.command_text += " " + arguments;
    return job;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t tag_length = data[0] % (kMaxTag + 1);
    if (tag_length > size - 1) tag_length = size - 1;
    std::string typed = "[";
    for (size_t k = 0; k < tag_length; ++k) {
        char c = static_cast<char>(data[1 + k]);
        if (c != '\r' && c != '\0') typed += c;
    }
    std::string batch(reinterpret_cast<const char*>(data + 1 + tag_length), size - 1 - tag_length);

    sim::Machine& m = fuzz::fresh_machine();
    m.add_file("C:\\B.BAT", batch);
    m.add_file("C:\\VORDAX.OUT", kOldScript);
    m.set_command_tail(" B" + typed);
    sim::RunResult result = sim::run_tool();
    fuzz::check_ended(result);

    const std::string tag = fuzz::trim(fuzz::upper(typed));
    Job job = reference_job(reference_lines(batch), tag);
    const sim::FileNode* script = m.node("C:\\VORDAX.OUT");
    const sim::FileNode* batch_after = m.node("C:\\B.BAT");
    FUZZ_CHECK(batch_after && batch_after->bytes == batch, "the batch file changed");
    FUZZ_CHECK(script != nullptr, "the script file is gone");
    if (job.quiet) {
        FUZZ_CHECK(result.exit_code == 1 && m.stdout_bytes.empty(), "quiet end expected, exit %d", result.exit_code);
        FUZZ_CHECK(script->bytes == kOldScript, "the script file changed on a quiet end");
        FUZZ_CHECK(m.children.empty(), "a child ran on a quiet end");
        return 0;
    }
    FUZZ_CHECK(script->bytes == job.script, "script file of %zu bytes, expected %zu", script->bytes.size(),
               job.script.size());
    if (job.command_text.size() > 124) {
        FUZZ_CHECK(result.exit_code == 5 && m.children.empty(), "command text of %zu: exit %d", job.command_text.size(),
                   result.exit_code);
        return 0;
    }
    FUZZ_CHECK(result.exit_code == 0 && !fuzz::is_error_report(m.stdout_bytes), "launch expected, exit %d",
               result.exit_code);
    FUZZ_CHECK(m.children.size() == 1, "%zu children", m.children.size());
    FUZZ_CHECK(m.children[0].context.tail == "/C " + job.command_text, "command tail \"%s\", expected \"/C %s\"",
               m.children[0].context.tail.c_str(), job.command_text.c_str());
    return 0;
}
