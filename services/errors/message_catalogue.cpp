#include "services/errors/message_catalogue.h"

#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"

// One entry: the number's two bytes, low first, then the text and its closing 00h. The pieces
// are separate literals so that no hex escape runs on into the text.
#define ENTRY(low, high, text) low high text "\0"

// clang-format off
extern constexpr char kMessageCatalogue[] =
    "<<FMSG>>"
    // Run-time errors, 1000h + n. Those the tool raises come first in the list of numbers the
    // users see; the others exist for completeness and are never raised.
    ENTRY("\x02", "\x10", "Syntax error")
    ENTRY("\x03", "\x10", "Return without a call")
    ENTRY("\x04", "\x10", "Out of data")
    ENTRY("\x05", "\x10", "Illegal function call")
    ENTRY("\x06", "\x10", "Overflow")
    ENTRY("\x07", "\x10", "Out of memory")
    ENTRY("\x09", "\x10", "Subscript out of range")
    ENTRY("\x0A", "\x10", "Duplicate definition")
    ENTRY("\x0B", "\x10", "Division by zero")
    ENTRY("\x0D", "\x10", "Type mismatch")
    ENTRY("\x0E", "\x10", "Out of string space")
    ENTRY("\x0F", "\x10", "String too long")
    ENTRY("\x10", "\x10", "String formula too complex")
    ENTRY("\x11", "\x10", "Cannot continue")
    ENTRY("\x12", "\x10", "Function not defined")
    ENTRY("\x13", "\x10", "No resume")
    ENTRY("\x14", "\x10", "Resume without error")
    ENTRY("\x18", "\x10", "Device timeout")
    ENTRY("\x19", "\x10", "Device fault")
    ENTRY("\x1B", "\x10", "Out of paper")
    ENTRY("\x32", "\x10", "Field overflow")
    ENTRY("\x33", "\x10", "Internal error")
    ENTRY("\x34", "\x10", "Bad file name or number")
    ENTRY("\x35", "\x10", "File not found")
    ENTRY("\x36", "\x10", "Bad file mode")
    ENTRY("\x37", "\x10", "File already open")
    ENTRY("\x39", "\x10", "Device I/O error")
    ENTRY("\x3A", "\x10", "File already exists")
    ENTRY("\x3B", "\x10", "Bad record length")
    ENTRY("\x3D", "\x10", "Disk full")
    ENTRY("\x3E", "\x10", "Input past end of file")
    ENTRY("\x3F", "\x10", "Bad record number")
    ENTRY("\x40", "\x10", "Bad file name")
    ENTRY("\x43", "\x10", "Too many files")
    ENTRY("\x44", "\x10", "Device unavailable")
    ENTRY("\x45", "\x10", "Communication buffer overflow")
    ENTRY("\x46", "\x10", "Permission denied")
    ENTRY("\x47", "\x10", "Disk not ready")
    ENTRY("\x48", "\x10", "Disk-media error")
    ENTRY("\x49", "\x10", "Feature unavailable")
    ENTRY("\x4A", "\x10", "Rename across disks")
    ENTRY("\x4B", "\x10", "Path/File access error")
    ENTRY("\x4C", "\x10", "Path not found")
    ENTRY("\xFF", "\x10", "Unprintable error")
    // Texts of the report itself.
    ENTRY("\x07", "\x80", "Hit any key to return to system")
    ENTRY("\x08", "\x80", " in ")
    ENTRY("\x0B", "\x80", "module ")
    ENTRY("\x0C", "\x80", " at address ")
    // Internal errors.
    ENTRY("\x00", "\x90", "String space corrupt")
    ENTRY("\x05", "\x90", "Not enough stack space")
    ENTRY("\x07", "\x90", "Channel table corrupt")
    // Start-up errors.
    ENTRY("\x00", "\x98", "Requires DOS 2.10 or later")
    ENTRY("\x01", "\x98", "Stack does not fit in memory")
    ENTRY("\x02", "\x98", "Out of memory")
    ENTRY("\x03", "\x98", "DOS memory-arena error")
    ENTRY("\x04", "\x98", "Far heap corrupt")
    // System faults, 9A00h + (nnnn - 6000) for fault Rnnnn, and their heading. The tool makes no
    // system fault report; the texts are kept with the rest.
    ENTRY("\x00", "\x9A", "R6000 - stack overflow")
    ENTRY("\x01", "\x9A", "R6001 - null pointer assignment")
    ENTRY("\x02", "\x9A", "R6002 - floating-point support not loaded")
    ENTRY("\x03", "\x9A", "R6003 - integer divide by 0")
    ENTRY("\x05", "\x9A", "R6005 - not enough memory on exec")
    ENTRY("\x08", "\x9A", "R6008 - not enough space for arguments")
    ENTRY("\x09", "\x9A", "R6009 - not enough space for environment")
    ENTRY("\x0C", "\x9A", "R6012 - illegal near pointer use")
    ENTRY("\x10", "\x9A", "R6016 - not enough space for thread data")
    ENTRY("\xFF", "\x9A", "system fault ")
    "\xFF\xFF";
// clang-format on

extern const uint16_t kMessageCatalogueSize = sizeof(kMessageCatalogue);

namespace {

constexpr uint16_t kMarkerLength = 8;

// The messages a report after a child can print: the errors raised from the take-back after it
// on to the end, the traps', the critical errors' and the closing channels' (none is open by
// then, but their close is on the way to every end), and the report's own texts. The catalogue
// lies above the part kept while a child runs (platform/dos/vordaxil.ld); these entries are
// copied below it before the child, in the catalogue's own format.
constexpr uint16_t run_time(uint16_t error_number) {
    return static_cast<uint16_t>(message::run_time_base + error_number);
}
constexpr uint16_t kAfterChildMessages[] = {
    run_time(error::illegal_function_call),
    run_time(error::overflow),
    run_time(error::out_of_memory),
    run_time(error::division_by_zero),
    run_time(error::device_timeout),
    run_time(error::device_fault),
    run_time(error::out_of_paper),
    run_time(error::device_io_error),
    run_time(error::disk_full),
    run_time(error::device_unavailable),
    run_time(error::permission_denied),
    run_time(error::disk_not_ready),
    run_time(error::disk_media_error),
    run_time(error::path_file_access_error),
    message::unprintable_error,
    message::hit_any_key,
    message::in,
    message::module,
    message::at_address,
    error::internal_string_area,
    error::startup_memory_arena,
    error::startup_far_heap_corrupt,
};

constexpr uint8_t kAfterChildCount = sizeof(kAfterChildMessages) / sizeof(kAfterChildMessages[0]);

constexpr uint16_t number_at(uint16_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(kMessageCatalogue[at]) |
                                 static_cast<uint8_t>(kMessageCatalogue[at + 1]) << 8);
}

// The bytes of the entry at `at` (number, text, 00h).
constexpr uint16_t size_at(uint16_t at) {
    uint16_t size = 3;
    while (kMessageCatalogue[at + size - 1] != 0) ++size;
    return size;
}

// The kept entries as runs of neighbours in the catalogue, found when the program is built: the
// copy is then a few block copies.
struct Run {
    uint16_t offset;
    uint16_t size;
};
struct Runs {
    Run run[kAfterChildCount];
    uint8_t count;
    uint8_t found;     // entries of kAfterChildMessages met, in their order
    uint16_t entries;  // their bytes
};

constexpr Runs kept_runs() {
    Runs runs{};
    bool in_run = false;
    for (uint16_t at = kMarkerLength; number_at(at) != message::end_of_table;
         at = static_cast<uint16_t>(at + size_at(at))) {
        bool kept = runs.found < kAfterChildCount && number_at(at) == kAfterChildMessages[runs.found];
        if (kept) {
            ++runs.found;
            runs.entries = static_cast<uint16_t>(runs.entries + size_at(at));
            if (in_run)
                runs.run[runs.count - 1].size = static_cast<uint16_t>(runs.run[runs.count - 1].size + size_at(at));
            else
                runs.run[runs.count++] = {at, size_at(at)};
        }
        in_run = kept;
    }
    return runs;
}

constexpr Runs kKeptRuns = kept_runs();
static_assert(kKeptRuns.found == kAfterChildCount,
              "every message after a child has a text in the catalogue, and the list is in its order");

AFTER_CHILD_STATE char kept_entries[kKeptRuns.entries + 2];  // and the end of the table
// The entries message_text() scans: the catalogue's, past the marker, and from the give-back
// before a child on, the kept copy.
AFTER_CHILD_STATE const char* entries;

}  // namespace

void message_catalogue_setup() { entries = kMessageCatalogue + kMarkerLength; }

void message_catalogue_before_child() {
    char* to = kept_entries;
    for (uint8_t k = 0; k < kKeptRuns.count; ++k) {
        bytes_copy(to, kMessageCatalogue + kKeptRuns.run[k].offset, kKeptRuns.run[k].size);
        to += kKeptRuns.run[k].size;
    }
    to[0] = to[1] = static_cast<char>(0xFF);
    entries = kept_entries;
}

AFTER_CHILD const char* message_text(uint16_t number) {
    const char* at = entries;
    if (at == nullptr) return nullptr;
    for (;;) {
        uint16_t entry = static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | (static_cast<uint8_t>(at[1]) << 8));
        if (entry == message::end_of_table) return nullptr;
        at += 2;
        if (entry == number) return at;
        while (*at) ++at;
        ++at;
    }
}
