// The environment block: the input's bytes, split at NULs, are the tool's environment strings
// (the block ends at the first empty one). The tool runs a small job; COMSPEC and NO87 must be
// taken exactly by their rules: the first string beginning with "COMSPEC=" names the program
// run, "\COMMAND.COM" without one; a name DOS cannot take (128 bytes or more) or with an
// extension other than .COM or .EXE is refused unopened, any other is opened once before it is
// run; NO87's value, blanks skipped, is printed before anything else and again after the child.
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxBlock = 3800;  // the block's room, less what DOS 3 puts after it

std::string value_of(const std::vector<std::string>& strings, const std::string& name, bool& found) {
    for (const std::string& s : strings)
        if (s.compare(0, name.size(), name) == 0) {
            found = true;
            return s.substr(name.size());
        }
    found = false;
    return "";
}

// Whether the check before the launch lets DOS have the name: under 128 bytes, and the
// extension of its last part (after "\", "/" or ":") none, empty, or COM or EXE in any case.
bool name_goes_to_dos(const std::string& name) {
    if (name.size() >= 128) return false;
    size_t part = name.find_last_of("\\/:");
    std::string last = part == std::string::npos ? name : name.substr(part + 1);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot + 1 == last.size()) return true;
    std::string extension = fuzz::upper(last.substr(dot + 1));
    return extension == "COM" || extension == "EXE";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxBlock) size = kMaxBlock;
    std::vector<std::string> strings;
    std::string current;
    for (size_t k = 0; k < size; ++k) {
        if (data[k] != 0) {
            current += static_cast<char>(data[k]);
            continue;
        }
        if (current.empty()) break;  // an empty string ends the block
        strings.push_back(current);
        current.clear();
    }
    if (!current.empty()) strings.push_back(current);

    sim::Machine& m = fuzz::fresh_machine();
    m.set_environment(strings);
    m.add_file("C:\\B.BAT", "[RUN]\r\nI=X\r\nO=Y\r\ns\r\n");
    m.set_command_tail(" B[RUN]");
    sim::RunResult result = sim::run_tool();
    fuzz::check_ended(result);

    bool has_comspec = false, has_no87 = false;
    std::string comspec = value_of(strings, "COMSPEC=", has_comspec);
    std::string no87 = value_of(strings, "NO87=", has_no87);
    if (!has_comspec) comspec = "\\COMMAND.COM";
    no87 = no87.substr(no87.find_first_not_of(' ') == std::string::npos ? no87.size() : no87.find_first_not_of(' '));
    std::string printed = no87.empty() ? "" : no87 + "\r\n";

    // The probe comes after the script file is written: a COMSPEC that names the batch file
    // itself matches the batch file's own open before it.
    std::string exec_name;
    size_t execs = 0, probes = 0;
    bool script_written = false;
    for (const sim::CallRecord& r : m.log) {
        if (r.call == sim::Call::exec) exec_name = r.text, ++execs;
        if ((r.call == sim::Call::create || (r.call == sim::Call::open && r.args[0] != 0)) &&
            r.text.find("VORDAX.OUT") != std::string::npos)
            script_written = true;
        if (script_written && r.call == sim::Call::open && r.args[0] == 0 && r.text == comspec) ++probes;  // reading
    }
    const std::string& out = m.stdout_bytes;
    bool goes_to_dos = name_goes_to_dos(comspec);
    FUZZ_CHECK(probes == (goes_to_dos ? 1u : 0u), "COMSPEC \"%s\" opened %zu times", comspec.c_str(), probes);
    if (execs == 0) {
        // Refused by the check: before the launch, so NO87's value only once.
        FUZZ_CHECK(result.exit_code == 5 && fuzz::is_error_report(out), "refused COMSPEC with exit %d",
                   result.exit_code);
        FUZZ_CHECK(out.compare(0, printed.size(), printed) == 0 &&
                       (printed.empty() || out.compare(printed.size(), printed.size(), printed) != 0),
                   "NO87's value not printed once first");
        return 0;
    }
    FUZZ_CHECK(goes_to_dos, "COMSPEC \"%s\" run", comspec.c_str());
    FUZZ_CHECK(execs == 1, "%zu executions", execs);
    FUZZ_CHECK(exec_name == comspec, "program \"%s\" run, expected \"%s\"", exec_name.c_str(), comspec.c_str());
    FUZZ_CHECK(out.compare(0, 2 * printed.size(), printed + printed) == 0, "NO87's value not printed twice first");
    if (m.children.empty()) {
        FUZZ_CHECK(result.exit_code == 5 || result.exit_code == 7, "refused launch with exit %d", result.exit_code);
        FUZZ_CHECK(fuzz::is_error_report(out), "refused launch without a report");
    } else {
        FUZZ_CHECK(result.exit_code == 0 && out == printed + printed, "launch with exit %d", result.exit_code);
        FUZZ_CHECK(m.children[0].context.environment == strings, "the child's environment differs");
    }
    return 0;
}
