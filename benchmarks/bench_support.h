// What the benchmarks share: the big batch file, the link map of VORDAXIL.EXE, a DOSBox run of a
// batch file on a host folder mounted as C:, and the printing of figures.
#pragma once

#include <stdint.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// Where the programs are: the environment variables VORDAXIL_EXE, VORDAXIL_MAP, VORDAXIL_CHILD,
// VORDAXIL_TIMER, VORDAXIL_REFERENCE and VORDAXIL_FIXED_REFERENCE when set, else the paths of the
// build that compiled the benchmarks. TIMER.COM times a program in DOSBox (benchmarks/timer.S),
// REFX.COM is the hand-written extractor that the tool is measured against
// (benchmarks/reference_extractor.S), REFF.COM the same that also takes over, gives back and
// launches as the tool does.
std::string exe_path();
std::string map_path();
std::string child_path();
std::string timer_path();
std::string reference_path();
std::string fixed_reference_path();

// A batch file of exactly `size` bytes: ordinary lines, then at its end the section [RUN]
// whose interpreter is `interpreter` and whose script is three REM lines.
struct BigBatch {
    std::string bytes;
    uint32_t lines = 0;  // every line of the file
    std::string script;  // the lines VORDAX.OUT must hold, with their line ends
};
BigBatch big_batch(uint32_t size, const std::string& interpreter);

// The parts of VORDAXIL.EXE from its link map (platform/dos/vordaxil.ld), in bytes: what is kept
// while a child runs, below the cut, and the rest above it.
struct LinkMap {
    uint32_t kept_code = 0;       // .kept_text, to a whole paragraph
    uint32_t kept_constants = 0;  // .kept_data, as loaded from the file
    uint32_t kept_state = 0;      // .kept_state before the kept stack
    uint32_t kept_stack = 0;      // up to the cut, a paragraph boundary
    uint32_t kept_end = 0;        // the cut, as a data segment offset
    uint32_t entry = 0;           // the program entry, in the file where the kept state lies
    uint32_t text = 0;            // code above the cut, padded to a whole doubleword
    uint32_t data = 0;            // .rodata and .data above the cut
    uint32_t bss_start = 0;       // data segment offsets
    uint32_t bss_end = 0;
    uint32_t stack_top = 0;
    uint32_t file_size = 0;  // header, code and data
    uint32_t tail = 0;       // the last bytes above the cut, which the entry moves into place
};
std::optional<LinkMap> read_link_map(const std::string& path, std::string* why);

// A folder under /tmp that is removed when the object goes (unless VORDAXIL_BENCH_KEEP is set).
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool write_file(const fs::path& path, const std::string& bytes);
std::optional<std::string> read_file(const fs::path& path);
bool copy_program(const std::string& from, const fs::path& to, std::string* why);

// The DOSBox settings every benchmark uses.
constexpr const char* kDosboxCycles = "fixed 300000";

// Runs the batch lines (CR LF added) in one headless DOSBox start with `folder` as C:.
// While it runs, the host watches `watched` (a file in the folder) and notes the host time
// whenever its size changes: one entry per change. False when DOSBox could not be started or
// did not end within the limit.
struct DosboxRun {
    bool ended = false;
    double seconds = 0;                   // the whole start, host wall time
    std::vector<double> watched_changes;  // host seconds since the start, one per change
};
// With a record size, the watched file grows by whole records, and a growth by several records
// between two looks counts as that many changes at the same moment.
DosboxRun run_dosbox(const fs::path& folder, const std::vector<std::string>& lines, const std::string& watched,
                     int time_limit_seconds, int record_size = 0);
bool dosbox_installed();

// Figures: "  name ........ value unit", so that the lines align.
void figure(const std::string& name, const std::string& value);
std::string bytes_text(int64_t bytes);  // "19,486 bytes"
// Against a limit of at most `limit`: "met, 1,024 bytes to spare" or "NOT met, 12 bytes over".
std::string limit_text(int64_t bytes, int64_t limit);
std::string grouped(int64_t value);  // "19,486"
std::string fixed(double value, int decimals);

}  // namespace bench
