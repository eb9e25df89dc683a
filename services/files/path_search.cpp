// The search along PATH: the current folder first, then every usable entry, each by a look with
// the open of the text channels (3Dh for reading) that is closed again at once.
#include "services/files/path_search.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/invocation/environment.h"
#include "services/rules/system_rules.h"
#include "services/strings/bytes.h"

namespace {

constexpr uint8_t kEntrySeparator = ';';
constexpr char kCmdExtension[] = ".CMD";
constexpr uint16_t kExtensionLength = sizeof(kCmdExtension) - 1;

// An entry of PATH, "\", the name: what is looked for, NUL-terminated.
TOOL_SCRATCH char candidate[files::kFullNameSize];

bool names_a_drive_or_folder(const StringValue& name) {
    const uint8_t* const end = name.bytes + name.length;
    for (const uint8_t* at = name.bytes; at != end; ++at)
        if (*at == ':' || files::is_separator(*at)) return true;
    return false;
}

// Whether every name in the entry fits DOS's rules as the open's full name reads them: no name
// with more than 8 characters before its dot (DOS cuts such a name where the open's full name
// starts the extension with its ninth character, so the open would miss the folder DOS found;
// longer extensions both cut alike), and no ".." after an empty name between two separators
// (DOS passes over the empty name, the full name takes it for the part ".." goes back from, so
// the two would name different folders). Such an entry is passed over. On Windows every entry
// fits.
bool names_fit(uint16_t length) {
    if constexpr (!kRules.dos_names) return true;  // Windows cuts no name
    uint16_t taken = 0;                            // characters since the last separator or dot
    uint16_t dots = 0, others = 0;                 // of the name since the last separator
    bool empty_seen = false;
    for (uint16_t k = 0; k <= length; ++k) {
        const uint8_t byte = k < length ? static_cast<uint8_t>(candidate[k]) : '\\';
        if (files::is_separator(byte)) {
            if (empty_seen && dots == 2 && others == 0) return false;
            empty_seen = empty_seen || (k != 0 && dots == 0 && others == 0);
            taken = dots = others = 0;
        } else if (byte == '.') {
            ++dots;
            taken = 0;
        } else {
            ++others;
            if (++taken > files::kBaseLimit) return false;
        }
    }
    return true;
}

// The candidate of `total` bytes, which ends in the ".BAT" that was added, as a ".CMD" instead.
machine::DosResult open_as_cmd(uint16_t total) {
    bytes_copy(candidate + total - kExtensionLength, kCmdExtension, kExtensionLength);
    return machine::dos_open(candidate, machine::dos_access::read);
}

// What a look into one folder came to.
enum class Look : uint8_t {
    not_here,     // the search goes on with the next entry
    found,        // the name is now the file found
    left_to_open  // the name stays as it is (or names the ".CMD" tried), for the open to report
};

// Looks into the folder that the candidate's first `length` bytes name (none: the current
// folder) for `name`, and on Windows with `cmd_too` for its ".CMD" too.
Look look_into_folder(StringValue& name, uint16_t length, bool cmd_too) {
    if (!names_fit(length)) return Look::not_here;
    uint8_t last = length == 0 ? ':' : static_cast<uint8_t>(candidate[length - 1]);
    if (!files::is_separator(last) && last != ':') candidate[length++] = '\\';
    uint16_t total = static_cast<uint16_t>(length + name.length);
    if (total > files::kFullNameLimit) return Look::not_here;  // too long: passed over
    bytes_copy(candidate + length, name.bytes, name.length);
    candidate[total] = 0;
    // A critical error in a folder of PATH (a drive with no disk in it) passes the folder over,
    // as a missing drive is: the open and the close are let fail where DOS allows it. In the
    // current folder, as for a name with its drive or folder, it is the tool's report.
    if (length != 0) machine::dos_fail_critical_errors(true);
    machine::DosResult r = machine::dos_open(candidate, machine::dos_access::read);
    bool as_cmd = false;
    if constexpr (kRules.cmd_batch_files) {
        // cmd's order in each folder: ".BAT", then ".CMD".
        as_cmd = cmd_too && r.failed && r.value == files::dos_error::file_not_found;
        if (as_cmd) r = open_as_cmd(total);
    }
    if (!r.failed) {
        // The handle only served the look; its close is not checked.
        machine::result_ignored(machine::dos_close(r.value));
        machine::dos_fail_critical_errors(false);
        // Found in the current folder as given, the candidate is the name itself.
        if (length != 0 || as_cmd) string_set(name, reinterpret_cast<const uint8_t*>(candidate), total);
        return Look::found;
    }
    machine::dos_fail_critical_errors(false);
    // Only a name that is not there at all is searched for: a file in the current folder that
    // cannot be opened is the open's to report.
    if (length == 0 && r.value != files::dos_error::file_not_found) {
        if (as_cmd) string_set(name, reinterpret_cast<const uint8_t*>(candidate), total);
        return Look::left_to_open;
    }
    return Look::not_here;
}

// Copies the PATH entry at `at` into the candidate and moves `at` past it; returns its length
// and, in `ended_by`, the byte that ended it (0: the value's end). Bytes beyond the candidate's
// room only make the entry too long.
uint16_t read_entry(machine::FarPtr& at, uint8_t& ended_by) {
    uint16_t length = 0;
    bool quoted = false;
    for (;;) {
        ended_by = at.offset < kEnvironmentLimit ? machine::peek8(at) : 0;
        environment_step(at);
        if (ended_by == 0 || (ended_by == kEntrySeparator && !quoted)) return length;
        if constexpr (kRules.quoted_path_entries) {
            // The quotes are no part of the folder's name; a ";" between them is.
            if (ended_by == '"') {
                quoted = !quoted;
                continue;
            }
        }
        if (length < files::kFullNameLimit) candidate[length++] = static_cast<char>(ended_by);
    }
}

}  // namespace

SERVICE_ENTRY void find_along_path(StringValue& name, bool cmd_too) {
    NOTE_STEP();
    machine::FarPtr at = environment_value(EnvironmentVariable::path);
    const bool search_path = at.segment != 0 && !names_a_drive_or_folder(name);
    // A name that is looked for as a ".CMD" too is, where PATH is not searched, in its own folder.
    bool own_folder_only = false;
    if constexpr (kRules.cmd_batch_files) own_folder_only = cmd_too && !search_path;
    if (!search_path && !own_folder_only) return;
    // The current folder comes first, as an empty entry before the value; an empty entry of the
    // value only looks there again, and finds nothing there again.
    uint16_t length = 0;
    uint8_t ended_by = search_path ? kEntrySeparator : 0;
    while (look_into_folder(name, length, cmd_too) == Look::not_here && ended_by != 0)
        length = read_entry(at, ended_by);
}
