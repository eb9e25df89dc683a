// The search along PATH: the current folder first, then every usable entry, each by a look with
// the open of the text channels (3Dh for reading) that is closed again at once.
#include "services/files/path_search.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/startup/program_state.h"
#include "services/strings/bytes.h"

namespace {

constexpr char kPathVariable[] = "PATH=";
constexpr uint8_t kEntrySeparator = ';';
constexpr uint8_t kAccessRead = 0x00;
constexpr uint8_t kBaseLimit = 8;
constexpr uint8_t kExtensionLimit = 3;
// An environment block never exceeds 32 KB; the value is read no further.
constexpr uint16_t kEnvironmentLimit = 0x8000;

// An entry of PATH, "\", the name: what is looked for, NUL-terminated.
TOOL_STATE char candidate[files::kFullNameSize];

bool is_separator(uint8_t byte) { return byte == '\\' || byte == '/'; }

bool names_a_drive_or_folder(const StringValue& name) {
    for (uint16_t k = 0; k < name.length; ++k)
        if (name.bytes[k] == ':' || is_separator(name.bytes[k])) return true;
    return false;
}

// Whether the entry's parts have at most 8.3 characters and one dot, so that the open's full
// name reads them as DOS does (DOS would cut a longer part where the full name would not). An
// entry with ".." is thereby passed over too, and can lead above no root.
bool parts_fit(uint16_t length) {
    uint8_t taken = 0, limit = kBaseLimit;
    for (uint16_t k = 0; k < length; ++k) {
        uint8_t byte = static_cast<uint8_t>(candidate[k]);
        if (is_separator(byte)) {
            taken = 0;
            limit = kBaseLimit;
        } else if (byte == '.') {
            if (limit == kExtensionLimit) return false;  // a second dot in the part
            taken = 0;
            limit = kExtensionLimit;
        } else if (++taken > limit) {
            return false;
        }
    }
    return true;
}

// The name after the first `length` bytes of the candidate, and whether DOS opens that for
// reading. The handle only served the look: it goes at once, and its close is not checked.
// Too long a candidate counts as a file not found.
machine::DosResult look_for(uint16_t length, const StringValue& name) {
    if (length + name.length > files::kFullNameLimit) return {true, files::dos_error::file_not_found};
    bytes_copy(candidate + length, name.bytes, name.length);
    candidate[length + name.length] = 0;
    machine::DosResult r = machine::dos_open(candidate, kAccessRead);
    if (!r.failed) machine::dos_close(r.value);
    return r;
}

// The entries of the PATH value at `at`, in order, until one holds the name: the length of that
// entry with its "\" then, else 0. Bytes beyond the candidate's room only make an entry too long.
uint16_t search_entries(machine::FarPtr at, const StringValue& name) {
    uint16_t length = 0;
    for (;; ++at.offset) {
        uint8_t byte = at.offset < kEnvironmentLimit ? machine::peek8(at) : 0;
        if (byte != 0 && byte != kEntrySeparator) {
            if (length < files::kFullNameLimit) candidate[length++] = static_cast<char>(byte);
            continue;
        }
        if (length != 0 && parts_fit(length)) {
            uint8_t last = static_cast<uint8_t>(candidate[length - 1]);
            if (!is_separator(last) && last != ':') candidate[length++] = '\\';
            if (!look_for(length, name).failed) return length;
        }
        if (byte == 0) return 0;
        length = 0;
    }
}

}  // namespace

SERVICE_ENTRY void find_along_path(StringValue& name) {
    NOTE_STEP();
    machine::FarPtr path = environment_find(kPathVariable, sizeof(kPathVariable) - 1);
    if (path.segment == 0 || names_a_drive_or_folder(name)) return;
    // Only a name that is not there at all is searched for: a file that is there but cannot be
    // opened is the open's to report.
    machine::DosResult here = look_for(0, name);
    if (!here.failed || here.value != files::dos_error::file_not_found) return;
    uint16_t length = search_entries(path, name);
    if (length != 0)
        string_set(name, reinterpret_cast<const uint8_t*>(candidate), static_cast<uint16_t>(length + name.length));
}
