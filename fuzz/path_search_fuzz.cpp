// The search along PATH: the input's bytes, up to the first NUL, are the value of PATH. The batch
// file lies in C:\D1 and in C:\D2, each copy with its own script line, and not in the current
// folder C:\WORK. Whatever PATH holds, the run must end either with one of the copies run or with
// "File not found": an entry is passed over or used, never reported. When the first non-empty
// entry names one of the two folders plainly, that copy runs.
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxValue = 3700;  // the environment block's room, less COMSPEC and "PATH="

std::string batch_file(const char* line) { return std::string("[RUN]\r\nI=X\r\nO=Y\r\n") + line + "\r\n"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string value;
    for (size_t k = 0; k < size && k < kMaxValue && data[k] != 0; ++k) value += static_cast<char>(data[k]);

    sim::Machine& m = fuzz::fresh_machine();
    m.set_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=" + value});
    m.add_folder("C:\\WORK");
    m.add_folder("C:\\D1");
    m.add_folder("C:\\D2");
    m.add_file("C:\\D1\\B.BAT", batch_file("D1"));
    m.add_file("C:\\D2\\B.BAT", batch_file("D2"));
    m.drives[2].current_dir = "WORK";
    m.set_command_tail(" B[RUN]");
    sim::RunResult result = sim::run_tool();
    fuzz::check_ended(result);

    sim::FileNode* script = m.node("C:\\VORDAX.OUT");
    std::string ran = script ? script->bytes : "";
    if (ran.empty()) {
        FUZZ_CHECK(result.exit_code == 53, "exit code %d with no copy run; output \"%s\"", result.exit_code,
                   m.stdout_bytes.c_str());
        FUZZ_CHECK(m.stdout_bytes.find("\r\nFile not found in module VORDAXIL at address ") == 0,
                   "output \"%s\" with no copy run", m.stdout_bytes.c_str());
    } else {
        FUZZ_CHECK(ran == "D1\r\n" || ran == "D2\r\n", "script \"%s\"", ran.c_str());
        FUZZ_CHECK(!fuzz::is_error_report(m.stdout_bytes), "a report after a run: \"%s\"", m.stdout_bytes.c_str());
    }
    FUZZ_CHECK(m.handles_left_open == 0, "%d handles left open", m.handles_left_open);

    size_t first = value.find_first_not_of(';');
    if (first != std::string::npos) {
        std::string entry = fuzz::upper(value.substr(first, value.find(';', first) - first));
        for (const char* folder : {"C:\\D1", "C:\\D2"})
            if (entry == folder || entry == std::string(folder) + "\\")
                FUZZ_CHECK(ran == std::string(folder + 3) + "\r\n", "entry \"%s\" first, script \"%s\"", entry.c_str(),
                           ran.c_str());
    }
    return 0;
}
