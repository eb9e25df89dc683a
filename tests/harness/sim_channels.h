// Running the text channels on the simulated machine: a fresh machine with C: as the current
// drive, standard output redirected (so that a report never waits for a key), and the channel
// steps called with std::string values.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "services/files/text_channels.h"
#include "services/strings/string_value.h"
#include "tests/harness/run_in_tool.h"

namespace files_test {

constexpr uint8_t kDriveC = 2;

inline void fresh_machine(const std::string& current_dir = "") {
    sim::reset();
    sim::machine().stdout_to_file();
    sim::machine().drives[kDriveC].current_dir = current_dir;
}

// The exit code of a run of the services: 0 after the normal end, else the error number.
inline int run(const std::function<void()>& body) {
    sim::RunResult result = sim::run_in_tool(body);
    EXPECT_EQ(result.end, sim::End::terminated) << result.failure;
    return result.end == sim::End::terminated ? result.exit_code : -1;
}

// String values made here live on the stack for one step and are cleared before they go.
inline void set_value(StringValue& value, const std::string& text) {
    string_set(value, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

inline void open(const std::string& name, uint16_t number, uint8_t mode) {
    StringValue value{};
    set_value(value, name);
    channel_open(value, number, mode);
    string_clear(value);
}

inline void open_read(const std::string& name, uint16_t number) { open(name, number, kOpenForReading); }
inline void open_write(const std::string& name, uint16_t number) { open(name, number, kOpenForWriting); }

// The runner's entries: a line written as it lies, and the end test and the read in one.
inline void write_line(uint16_t number, const std::string& text) {
    LineText line{};
    set_value(line.long_line, text);
    line.bytes = line.long_line.bytes;
    line.length = line.long_line.length;
    channel_write_line_text(number, line);
    string_clear(line.long_line);
}

// The next line; none at the end.
inline std::optional<std::string> next_line(uint16_t number) {
    LineText line{};
    std::optional<std::string> read;
    if (channel_next_line(number, line)) read.emplace(reinterpret_cast<const char*>(line.bytes), line.length);
    string_clear(line.long_line);
    return read;
}

// Every line up to the end.
inline std::vector<std::string> read_all(uint16_t number) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = next_line(number)) lines.push_back(*line);
    return lines;
}

inline std::string file_bytes(const std::string& path) {
    sim::FileNode* node = sim::machine().node(path);
    return node ? node->bytes : std::string("<no file>");
}

// The name handed to DOS by the last open (3Dh), or "" when none was made.
inline std::string last_open_name() {
    const auto& log = sim::machine().log;
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->call == sim::Call::open) return it->text;
    return "";
}

// Calls of a kind in the log whose first argument is `handle`.
inline size_t calls_on(sim::Call call, uint32_t handle) {
    size_t n = 0;
    for (const sim::CallRecord& record : sim::machine().log)
        if (record.call == call && record.args[0] == handle) ++n;
    return n;
}

// The last open DOS made of `path` (a file's path from the root, or a device name), with its
// transfer counts; null when there is none.
inline const sim::OpenFile* last_open_of(const std::string& path) {
    const auto& opens = sim::machine().opens;
    for (auto it = opens.rbegin(); it != opens.rend(); ++it)
        if (it->path == path) return &*it;
    return nullptr;
}

}  // namespace files_test
