// DOS's file services on simulated drives: names, handles, files and character devices, and
// the console functions 06h and 0C07h that go through the standard handles.
#include <string.h>

#include <optional>

#include "platform/hosted/dos_devices.h"
#include "platform/hosted/dos_handle_rules.h"
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace {

using sim::Machine;
using sim::OpenFile;
using sim::OpenKind;
using machine::DosResult;

// Helpers and services reach the simulated state through this accessor, so they share one set of
// drives, open files and handles with sim_dos.cpp. Machine::handles holds indexes into
// Machine::opens, or -1 for a closed handle.
Machine& m() { return sim::machine(); }

using hosted::Device;
using hosted::DeviceKind;

// Takes the base name alone, without its extension; null means that the name is no device.
const Device* find_device(const std::string& base) { return hosted::device_named(base.data(), base.size()); }

OpenKind open_kind(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::console: return OpenKind::con;
    case DeviceKind::nul: return OpenKind::nul;
    case DeviceKind::serial: return OpenKind::aux;
    case DeviceKind::printer: return OpenKind::prn;
    }
    // Reached just for a value outside the enumeration; the switch returns for the four kinds it
    // names.
    return OpenKind::con;
}

const Device& console = hosted::device_of_kind(DeviceKind::console);
const Device& nul = hosted::device_of_kind(DeviceKind::nul);

// The caller gets `error`, while last_error keeps `extended` when there is one. A sharing
// violation thus comes back as access denied, and dos_extended_error can still report the finer
// cause.
DosResult fail(uint16_t error, uint16_t extended = 0) {
    m().last_error = extended ? extended : error;
    return {true, error};
}

// --- names ---------------------------------------------------------------------------------------

// Characters that cannot stand in a name: control characters and the separators. A blank is an
// ordinary character; trailing blanks of a base name or extension are the padding of its 8.3
// form and so fall away.
bool terminator(uint8_t c) { return c < 0x20 || strchr(".\"/\\[]<>|:;,=+", c) != nullptr; }

// Strips blanks at the end only: "AB  " becomes "AB", while " AB" keeps its blank. A field of
// nothing but blanks becomes empty, which resolve_name treats as a bad base name.
std::string without_padding(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// What resolve_name finds out about a name. describe_handle fills it by position with a drive and
// a path, so these two must stay the first members.
struct Resolved {
    // 0 is A:, 2 is C:.
    uint8_t drive = 0;
    std::string path;  // key of the node: "DIR\\FILE.EXT", "" for the root
    // When this is set, callers take the device and leave the drive and path aside.
    const Device* device = nullptr;
    // Not an error in itself, because callers answer it differently: dos_create fails with
    // path_not_found, dos_open and program_path with file_not_found.
    bool wildcard = false;
};

// Changes the letters a to z and leaves bytes from 80h up as they are, so the result does not
// depend on a locale. Node keys are stored in this upper-case form, and a lookup would miss
// without it.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// DOS's own name rule: the drive, the current directory, "." and "..", each part cut to 8.3,
// devices found by their base name in any existing folder. Fails with the DOS error.
uint16_t resolve_name(const std::string& given, Resolved& out) {
    Machine& s = m();
    std::string name = upper(given);
    for (char& c : name)
        if (c == '/') c = '\\';
    // `at` is where the path starts after an optional drive: 0 for "X.TXT", 2 for "C:X.TXT".
    size_t at = 0;
    out.drive = s.current_drive;
    if (name.size() >= 2 && name[1] == ':') {
        // Keeps the drive number within 0 to 25 before it is used as an index.
        if (name[0] < 'A' || name[0] > 'Z') return machine::dos_error::invalid_drive;
        out.drive = static_cast<uint8_t>(name[0] - 'A');
        at = 2;
    }
    if (!s.drives[out.drive].exists)
        return s.dosbox.missing_drive_is_path_not_found ? machine::dos_error::path_not_found
                                                        : machine::dos_error::invalid_drive;
    std::string rest = name.substr(at);
    // A drive alone, such as "C:", names no file.
    if (rest.empty()) return machine::dos_error::file_not_found;
    std::vector<std::string> parts;
    // A relative name starts from the parts of the current directory, so with "DIR\\SUB" current,
    // "..\\X" becomes "DIR\\X". A name that begins with a separator starts with no parts, at the
    // root.
    if (rest[0] != '\\') {
        const std::string& current = s.drives[out.drive].current_dir;
        size_t start = 0;
        while (start < current.size()) {
            size_t end = current.find('\\', start);
            if (end == std::string::npos) end = current.size();
            parts.push_back(current.substr(start, end - start));
            start = end + 1;
        }
    } else {
        rest.erase(0, 1);
    }
    // Each part is scanned as DOS scans a name into its 8.3 form: the base name and the
    // extension each end at a character that cannot stand in a name; characters beyond 8 and 3
    // are dropped. The part must then end at a separator or at the
    // end of the name, else the name is bad: 3 when a separator follows later, 2 when not.
    auto bad_name = [&rest](size_t from) {
        // With "AB+C\\D" the scan stops at the plus sign and a separator follows, so the answer is
        // path_not_found; with "AB+C" it is file_not_found.
        return rest.find('\\', from) != std::string::npos ? machine::dos_error::path_not_found
                                                          : machine::dos_error::file_not_found;
    };
    size_t at_part = 0;
    // Each turn takes one part and moves at_part to the separator behind it or to the end. `parts`
    // holds the whole path from the root so far, without "." or "..".
    for (;;) {
        while (at_part < rest.size() && rest[at_part] == '\\') ++at_part;  // "\\" is one separator
        // Reached when the name holds nothing but separators, as "C:\\" does.
        if (at_part >= rest.size()) return machine::dos_error::file_not_found;
        size_t p = at_part;
        if (rest[p] == '.') {
            // For a single "." at the end, p + 1 equals the size, where std::string yields a null
            // character, so the count is 1.
            size_t dots = rest[p + 1] == '.' ? 2 : 1;
            p += dots;
            // Refuses names such as "..." or ".X", where the dots are not a whole part.
            if (p < rest.size() && rest[p] != '\\') return bad_name(p);
            if (dots == 2) {
                // There is nothing above the root, so one ".." too many fails instead of staying
                // there.
                if (parts.empty()) return machine::dos_error::path_not_found;
                parts.pop_back();
            }
        } else {
            // Moves p over all characters of the field but keeps only the first `size`.
            // "LONGFILENAME.TEXT" thus gives "LONGFILE" and "TEX", with p behind the last T, ready
            // for the separator check.
            auto field = [&rest, &p](size_t size) {
                std::string taken;
                while (p < rest.size() && !terminator(static_cast<uint8_t>(rest[p]))) {
                    if (taken.size() < size) taken += rest[p];
                    ++p;
                }
                return taken;
            };
            std::string base = without_padding(field(8));
            if (base.empty()) return bad_name(p);
            std::string ext;
            if (p < rest.size() && rest[p] == '.') {
                ++p;
                ext = without_padding(field(3));
            }
            if (p < rest.size() && rest[p] != '\\') return bad_name(p);
            // Separators at the end do not count as a further part here, so "X\\" still has X as
            // its last part; the check at the foot of the loop then refuses the name.
            bool is_last = rest.find_first_not_of('\\', p) == std::string::npos;
            if (base.find_first_of("*?") != std::string::npos || ext.find_first_of("*?") != std::string::npos) {
                // A pattern can stand only in the last part, never in a folder on the way.
                if (!is_last) return machine::dos_error::path_not_found;
                out.wildcard = true;
            }
            // The extension is not looked at, so a device name followed by any extension still
            // means the device. A folder with a device's name, earlier in the path, is an ordinary
            // part.
            out.device = is_last ? find_device(base) : nullptr;
            // An empty extension leaves no dot behind: "FILE." and "FILE" give the same key.
            parts.push_back(ext.empty() ? base : base + "." + ext);
        }
        at_part = p;
        if (at_part >= rest.size()) break;
        // A separator with nothing after it names no file.
        if (rest.find_first_not_of('\\', at_part) == std::string::npos) return machine::dos_error::file_not_found;
    }
    // Every folder on the way must exist.
    std::string folder;
    // Tries the growing keys in turn: for the parts A, B and X it looks up "A" and then "A\\B".
    // The last part is left out, since a caller may want to create it. Device names pass through
    // here too.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += (i ? "\\" : "") + parts[i];
        auto it = s.drives[out.drive].nodes.find(folder);
        if (it == s.drives[out.drive].nodes.end() || !it->second.folder) return machine::dos_error::path_not_found;
    }
    if (parts.empty()) return machine::dos_error::file_not_found;  // the root itself
    // Success does not mean that the file exists; the caller looks the key up in the drive's
    // nodes.
    out.path = folder.empty() ? parts.back() : folder + "\\" + parts.back();
    return 0;
}

// --- handles -------------------------------------------------------------------------------------

static_assert(std::tuple_size_v<decltype(Machine::handles)> == hosted::kHandleCount);

// Null for a number out of range and for a closed handle. The pointer leads into Machine::opens,
// so fetch it again after anything that adds an open file.
OpenFile* open_file(uint16_t handle) {
    Machine& s = m();
    if (handle >= s.handles.size() || s.handles[handle] < 0) return nullptr;
    return &s.opens[s.handles[handle]];
}

// Counts open files, not handles: after reset_files it gives 3 although five handles are in use,
// because handles 0 to 2 share one. Closed entries stay in opens with no references and must be
// left out.
int live_opens() {
    int n = 0;
    for (const OpenFile& f : m().opens) n += f.references > 0;
    return n;
}

// A new handle on a new open file; fails with 4 when the tables are full.
DosResult new_handle(const OpenFile& file) {
    // Two limits apply: the number of live open files, and the number of handle slots. The lowest
    // free slot is taken, which is 5 right after reset_files.
    Machine& s = m();
    if (live_opens() >= s.max_open_files) return fail(machine::dos_error::too_many_open_files);
    for (uint16_t h = 0; h < s.handles.size(); ++h) {
        if (s.handles[h] >= 0) continue;
        s.opens.push_back(file);
        s.opens.back().references = 1;
        s.handles[h] = static_cast<int>(s.opens.size() - 1);
        return {false, h};
    }
    return fail(machine::dos_error::too_many_open_files);
}

// The number of references is left to the caller: new_handle and set_handle set 1, reset_files
// sets 3 for the shared console.
OpenFile device_open(const Device& d, uint8_t access) {
    OpenFile f;
    f.kind = open_kind(d.kind);
    f.path = d.name;
    f.access = access;
    f.info = d.info;
    return f;
}

OpenFile disk_open(const Resolved& r, uint8_t access) {
    OpenFile f;
    f.kind = OpenKind::file;
    f.drive = r.drive;
    f.path = r.path;
    f.access = access;
    // With no_unwritten_bit the information word is the bare drive number; otherwise the shared
    // handle rules supply it.
    f.info = m().dosbox.no_unwritten_bit ? r.drive : hosted::disk_file_info(r.drive);
    return f;
}

// A program that runs from that path (Machine::programs), which has no file node of its own.
bool is_program(const Resolved& r) {
    // Builds the same form as program_path, for instance "C:\\DIR\\X.EXE", since that is the key
    // in Machine::programs.
    return m().programs.count(std::string(1, static_cast<char>('A' + r.drive)) + ":\\" + r.path) != 0;
}

// Looks the node up by its key each time instead of keeping a pointer in the open file. Null means
// no node, which is the normal case for a program's file. Meant for disk files, whose path is a
// node key.
sim::FileNode* node_of(const OpenFile& f) {
    auto& nodes = m().drives[f.drive].nodes;
    auto it = nodes.find(f.path);
    return it == nodes.end() ? nullptr : &it->second;
}

// Points a handle at a new open file without asking max_open_files, since it sets the scene and is
// no DOS call. The old open file loses just one reference: redirecting handle 1 after a reset
// leaves the console with two, for handles 0 and 2. The handle number must be within the table.
void set_handle(uint16_t handle, const OpenFile& file) {
    Machine& s = m();
    if (s.handles[handle] >= 0) {
        OpenFile& old = s.opens[s.handles[handle]];
        --old.references;
    }
    s.opens.push_back(file);
    s.opens.back().references = 1;
    s.handles[handle] = static_cast<int>(s.opens.size() - 1);
}

// Bytes out through an open file, as DOS writes them; returns the count written.
uint16_t write_bytes(OpenFile& f, const uint8_t* bytes, uint16_t count) {
    Machine& s = m();
    switch (f.kind) {
    case OpenKind::con:
        // The bytes go to the simulated screen one by one and are also kept in raw form in
        // console_bytes.
        for (uint16_t i = 0; i < count; ++i) sim::detail::teletype(bytes[i]);
        s.console_bytes.append(reinterpret_cast<const char*>(bytes), count);
        return count;
    case OpenKind::nul: return count;
    case OpenKind::aux: s.aux_output.append(reinterpret_cast<const char*>(bytes), count); return count;
    case OpenKind::prn: s.printer_output.append(reinterpret_cast<const char*>(bytes), count); return count;
    case OpenKind::stdout_file:
    case OpenKind::stdin_file: {
        std::string& data = f.kind == OpenKind::stdout_file ? s.stdout_bytes : s.stdin_bytes;
        // A position beyond the end is filled up with zero bytes first: with 2 bytes held,
        // position 5 and a count of 3, the buffer grows to 8.
        if (data.size() < f.position + count) data.resize(f.position + count, '\0');
        memcpy(&data[f.position], bytes, count);
        f.position += count;
        return count;
    }
    case OpenKind::file: break;
    }
    sim::FileNode* node = node_of(f);
    if (!node) return 0;
    sim::Drive& drive = s.drives[f.drive];
    std::string& data = node->bytes;
    // Comes before the count and the free space are looked at, so a write that moves no byte
    // changes the information word too.
    f.info = hosted::info_after_write(f.info);
    if (count == 0) {
        // A count of 0 sets the file's size to the position.
        if (f.position > data.size()) {
            uint32_t growth = f.position - static_cast<uint32_t>(data.size());
            // Growth that does not fit leaves the file as it was; unlike a write with data, it is
            // not done in part.
            if (growth > drive.free_bytes) return 0;
            drive.free_bytes -= growth;
        } else if (drive.free_bytes != 0xFFFFFFFF) {
            // Cutting a file gives its tail back to the drive: 100 bytes with the position at 40
            // free 60.
            drive.free_bytes += static_cast<uint32_t>(data.size()) - f.position;
        }
        data.resize(f.position, '\0');
        return 0;
    }
    // Only bytes beyond the present end need room. In a file of 100 bytes, 50 bytes written at 90
    // end at 140 and take 40; overwriting inside the file takes none.
    uint32_t end = f.position + count;
    uint32_t growth = end > data.size() ? end - static_cast<uint32_t>(data.size()) : 0;
    if (growth > drive.free_bytes) {
        // The disk is full: DOS writes what fits.
        uint32_t cut = growth - drive.free_bytes;
        // With 20 bytes free in that example, 20 of the needed 40 are missing, so 30 bytes are
        // written, the end is 120 and the free space is used up. If the gap before the position
        // alone is larger than the free space, nothing is written or charged.
        count = static_cast<uint16_t>(count > cut ? count - cut : 0);
        end = f.position + count;
        growth = drive.free_bytes;
        if (count == 0) return 0;
    }
    // A free count of 0xFFFFFFFF is not charged, and no growth can exceed it, so a transfer to a
    // drive with that value is not cut short.
    if (drive.free_bytes != 0xFFFFFFFF) drive.free_bytes -= growth;
    if (data.size() < end) data.resize(end, '\0');
    memcpy(&data[f.position], bytes, count);
    f.position = end;
    return count;
}

uint16_t read_bytes(OpenFile& f, uint8_t* buffer, uint16_t count) {
    Machine& s = m();
    const std::string* data = nullptr;
    switch (f.kind) {
    case OpenKind::con: {
        // Raw reads: at least one key, then whatever the user has typed ahead.
        if (count == 0) return 0;
        uint16_t n = 0;
        // The first byte comes from console_key, which may take a fresh key; the rest come only
        // from type_ahead. With two keys typed ahead, a read of 10 returns 2, and with none it
        // returns 1.
        buffer[n++] = sim::detail::console_key();
        while (n < count && !s.type_ahead.empty()) {
            buffer[n++] = s.type_ahead.front();
            s.type_ahead.pop_front();
        }
        return n;
    }
    case OpenKind::nul:
        // The setting chooses between two behaviours: a full count of zero bytes, or an immediate
        // end of file.
        if (s.dosbox.nul_read_returns_count) {
            memset(buffer, 0, count);
            return count;
        }
        return 0;
    case OpenKind::prn: return 0;
    case OpenKind::aux: {
        uint16_t n = 0;
        // The position belongs to the open file and aux_input is not used up, so handles on one
        // open file read on from each other.
        while (n < count && f.position < s.aux_input.size())
            buffer[n++] = static_cast<uint8_t>(s.aux_input[f.position++]);
        return n;
    }
    case OpenKind::stdout_file: data = &s.stdout_bytes; break;
    case OpenKind::stdin_file: data = &s.stdin_bytes; break;
    case OpenKind::file: {
        sim::FileNode* node = node_of(f);
        // A program's file has no node and so reads as empty.
        if (!node) return 0;
        data = &node->bytes;
        break;
    }
    }
    // At or beyond the end a read gives 0 bytes, which is no error. The check also keeps the
    // subtraction below from wrapping around after a seek past the end.
    if (f.position >= data->size()) return 0;
    uint32_t n = static_cast<uint32_t>(data->size()) - f.position;
    // With 100 bytes in the file, position 90 and a count of 50, the read returns 10.
    if (n > count) n = count;
    memcpy(buffer, data->data() + f.position, n);
    f.position += n;
    return static_cast<uint16_t>(n);
}

// Looks at no more than 128 bytes, so a name without a terminator in that range is cut there
// instead of being read on.
std::string text_of(const char* name) { return std::string(name, strnlen(name, 128)); }

// What a read and a write check alike before any byte moves: an open handle, opened for that
// direction (`other_access`, the access that allows only the other one), and no lock on the
// file. DOS's refusal, or nothing when the transfer may go ahead.
std::optional<DosResult> transfer_refused(const OpenFile* f, uint8_t other_access) {
    // Callers use the open file right after this check, so the null case has to be answered here,
    // and first.
    if (!f) return fail(machine::dos_error::invalid_handle);
    // An open file with access 2 passes in both directions, since dos_read passes 1 and dos_write
    // passes 0.
    if (f->access == other_access) return fail(machine::dos_error::access_denied);
    if (f->kind == OpenKind::file) {
        sim::FileNode* node = node_of(*f);
        if (node && node->lock_violation)
            return fail(machine::dos_error::access_denied, machine::extended_error::lock_violation);
    }
    return std::nullopt;
}

}  // namespace

// --- internal entries ------------------------------------------------------------------------------

namespace sim::detail {

// Brings the file side to its starting state: empty drives with only C: present, and the five
// standard handles. Drives, folders and files added earlier are lost, so it has to run before the
// add_ helpers. opens and handles are cleared together because the handles are indexes into opens.
void reset_files() {
    Machine& s = m();
    for (Drive& d : s.drives) d = Drive{};
    s.drives[2].exists = true;
    s.current_drive = 2;
    s.opens.clear();
    s.handles.fill(-1);
    // Handles 0 to 2 share the console; 3 is AUX, 4 PRN.
    s.opens.push_back(device_open(console, 2));
    // Three handles lead here, so closing one of them leaves the console open for the other two.
    s.opens.back().references = 3;
    s.handles[0] = s.handles[1] = s.handles[2] = 0;
    s.opens.push_back(device_open(hosted::device_of_kind(DeviceKind::serial), 2));
    s.opens.back().references = 1;
    // The entries were added in the order console, serial, printer, so their indexes are 0, 1 and
    // 2.
    s.handles[3] = 1;
    s.opens.push_back(device_open(hosted::device_of_kind(DeviceKind::printer), 2));
    s.opens.back().references = 1;
    s.handles[4] = 2;
}

// Turns a name into the full form "C:\\DIR\\X.EXE". It checks the folders but not whether the
// program exists, and `full` is written only on success.
uint16_t program_path(const std::string& name, std::string& full) {
    Resolved r;
    if (uint16_t error = resolve_name(name, r)) return error;
    // DOS reads a device named as a program as its image and runs what it read: the machine
    // hangs (DOSBox does).
    if (r.device) sim::refuse("DOS was asked to run a character device as a program");
    if (r.wildcard) return machine::dos_error::file_not_found;
    full = std::string(1, static_cast<char>('A' + r.drive)) + ":\\" + r.path;
    return 0;
}

void close_all_handles() {
    Machine& s = m();
    // Counted before the loop, which closes everything. open_handles starts at handle 5, so the
    // standard handles do not count as left open.
    s.handles_left_open = s.open_handles();
    for (int& h : s.handles) {
        // Only the references go; the entries stay in opens with their counts of reads and writes.
        if (h >= 0) --s.opens[h].references;
        h = -1;
    }
}

void describe_handle(uint16_t handle, CallTarget& target) {
    const OpenFile* f = open_file(handle);
    // A closed or invalid handle leaves the target as the caller set it.
    if (!f) return;
    target.access = f->access;
    target.program = f->kind == OpenKind::file && !node_of(*f) && is_program({f->drive, f->path});
}

void describe_name(const std::string& name, CallTarget& target) {
    Resolved r;
    // resolve_name returns its error without touching last_error, so describing a name does not
    // change what dos_extended_error reports.
    if (resolve_name(name, r) != 0 || r.device || r.wildcard) return;
    auto it = m().drives[r.drive].nodes.find(r.path);
    target.exists = it != m().drives[r.drive].nodes.end() && !it->second.folder;
    target.program = it == m().drives[r.drive].nodes.end() && is_program(r);
}

// Keys typed ahead come before those in `keys`. The two are kept apart because
// dos_flush_and_read_key throws away the first and leaves the second.
uint8_t console_key() {
    Machine& s = m();
    if (!s.type_ahead.empty()) {
        uint8_t key = s.type_ahead.front();
        s.type_ahead.pop_front();
        return key;
    }
    if (s.keys.empty()) refuse("the tool waits for a key, and no key is left on the keyboard");
    uint8_t key = s.keys.front();
    s.keys.pop_front();
    return key;
}

}  // namespace sim::detail

// --- Machine's file helpers ------------------------------------------------------------------------

namespace sim {

namespace {

// "C:\\DIR\\X" or "DIR\\X" (drive C:) into a drive and a node key.
std::pair<uint8_t, std::string> split_path(const std::string& path) {
    // Changes only case and prefix. It does not cut names to 8.3, resolve ".." or turn "/" into a
    // backslash, so a path must already be in the form of resolve_name's keys or the services will
    // not find it. The drive must be a letter, as it is not checked here.
    std::string p = upper(path);
    uint8_t drive = 2;
    if (p.size() >= 2 && p[1] == ':') {
        drive = static_cast<uint8_t>(p[0] - 'A');
        p.erase(0, 2);
    }
    while (!p.empty() && p[0] == '\\') p.erase(0, 1);
    return {drive, p};
}

}  // namespace

void Machine::add_drive(uint8_t drive) { drives[drive].exists = true; }

// Marks every folder along the path as existing. For "A\\B\\C" the loop enters "A", "A\\B" and,
// once no separator is left, the whole key.
void Machine::add_folder(const std::string& path) {
    auto [drive, key] = split_path(path);
    drives[drive].exists = true;
    size_t at = 0;
    while (at != std::string::npos) {
        at = key.find('\\', at + 1);
        drives[drive].nodes[key.substr(0, at)].folder = true;
    }
}

void Machine::add_file(const std::string& path, const std::string& bytes, bool read_only) {
    auto [drive, key] = split_path(path);
    size_t slash = key.rfind('\\');
    // resolve_name demands a node for each folder on the way, so a file added without them could
    // not be opened.
    if (slash != std::string::npos) add_folder(std::string(1, char('A' + drive)) + ":" + key.substr(0, slash));
    drives[drive].exists = true;
    FileNode& node = drives[drive].nodes[key];
    // A file added again starts afresh: flags such as a lock or sharing violation do not carry
    // over from the earlier node. The drive's free_bytes is not charged here.
    node = FileNode{};
    node.bytes = bytes;
    node.read_only = read_only;
}

// Finds folders as well as files; null when there is no such node.
FileNode* Machine::node(const std::string& path) {
    auto [drive, key] = split_path(path);
    auto it = drives[drive].nodes.find(key);
    return it == drives[drive].nodes.end() ? nullptr : &it->second;
}

// Returns copies, keyed by path without the drive, so a later change to the drive does not show in
// them.
std::map<std::string, std::string> Machine::files_on(uint8_t drive) const {
    std::map<std::string, std::string> files;
    for (const auto& [key, node] : drives[drive].nodes)
        if (!node.folder) files[key] = node.bytes;
    return files;
}

int Machine::open_handles() const {
    int n = 0;
    // Starts after the five standard handles, which are open from the beginning.
    for (size_t h = 5; h < handles.size(); ++h) n += handles[h] >= 0;
    return n;
}

// Changes handle 1 alone. It gets an open file of its own, even for the console, and so no longer
// shares an information word with handles 0 and 2.
void Machine::stdout_to_console() { set_handle(1, device_open(console, 2)); }
void Machine::stdout_to_nul() { set_handle(1, device_open(nul, 2)); }
void Machine::stdout_to_file() {
    OpenFile f;
    f.kind = OpenKind::stdout_file;
    f.path = "STDOUT";
    // Write only: dos_read on this handle is refused.
    f.access = 1;
    f.info = 0x0002;
    // Drops what was captured earlier, so the buffer holds only output from this redirection on.
    stdout_bytes.clear();
    set_handle(1, f);
}
void Machine::stdin_to_console() { set_handle(0, device_open(console, 2)); }
void Machine::stdin_from_nul() { set_handle(0, device_open(nul, 2)); }
void Machine::stdin_from_file(const std::string& bytes) {
    OpenFile f;
    f.kind = OpenKind::stdin_file;
    f.path = "STDIN";
    // Read only: dos_write on this handle is refused.
    f.access = 0;
    f.info = 0x0002;
    stdin_bytes = bytes;
    set_handle(0, f);
}

}  // namespace sim

// --- interrupt 21h: handles --------------------------------------------------------------------

namespace machine {

DosResult dos_device_info(uint16_t handle) {
    // Here and in the services below, an injected failure is answered before the arguments are
    // examined, so it also comes back for a handle that is not open.
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::device_info, handle)) return *failed;
    OpenFile* f = open_file(handle);
    if (!f) return fail(machine::dos_error::invalid_handle);
    return {false, f->info};
}

DosResult dos_set_device_info(uint16_t handle, uint16_t info) {
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::set_device_info, handle, info))
        return *failed;
    OpenFile* f = open_file(handle);
    if (!f) return fail(machine::dos_error::invalid_handle);
    if (uint16_t error = hosted::set_device_info_error(f->info, info)) return fail(error);
    // The word belongs to the open file, not the handle: after reset_files, a change through
    // handle 0 is also seen through 1 and 2. A refused value has returned before this point and
    // changes nothing.
    f->info = hosted::info_after_set(f->info, info);
    return {false, f->info};
}

DosResult dos_create(const char* name, uint16_t attribute) {
    std::string text = text_of(name);
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::create, attribute, 0, 0, 0, text.data(),
                                                    text.size()))
        return *failed;
    Resolved r;
    if (uint16_t error = resolve_name(text, r)) return fail(error);
    // Creating a device name just opens the device for reading and writing; the attribute is not
    // examined.
    if (r.device) return new_handle(device_open(*r.device, 2));
    if (r.wildcard) return fail(machine::dos_error::path_not_found);
    if (uint16_t error = hosted::create_attribute_error(attribute)) return fail(error);
    sim::Drive& drive = m().drives[r.drive];
    auto it = drive.nodes.find(r.path);
    // The refusals come before any change, so a file that may not be replaced keeps its bytes and
    // attributes.
    if (it != drive.nodes.end()) {
        sim::FileNode& node = it->second;
        if (node.folder || node.read_only) return fail(machine::dos_error::access_denied);
        if (node.sharing_violation)
            return fail(machine::dos_error::access_denied, machine::extended_error::sharing_violation);
    }
    // new_handle makes this check too, but here it comes before the old contents are dropped.
    if (live_opens() >= m().max_open_files) return fail(machine::dos_error::too_many_open_files);
    sim::FileNode& node = drive.nodes[r.path];
    // The old contents give their room back: replacing a file of 100 bytes frees 100. A new node
    // is empty and frees none.
    if (drive.free_bytes != 0xFFFFFFFF) drive.free_bytes += static_cast<uint32_t>(node.bytes.size());
    node.bytes.clear();
    node.folder = false;
    // This affects later opens only. The handle returned here has access 2, and transfers check
    // the handle's access, not the node's attribute, so a file created read-only can still be
    // filled through it.
    node.read_only = (attribute & 0x01) != 0;
    return new_handle(disk_open(r, 2));
}

DosResult dos_open(const char* name, uint8_t access) {
    std::string text = text_of(name);
    if (auto failed =
            sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::open, access, 0, 0, 0, text.data(), text.size()))
        return *failed;
    // The access byte is judged before the name, so a bad one is reported even when the file does
    // not exist.
    hosted::OpenAccess open = hosted::open_access(access);
    if (open.error) return fail(open.error);
    uint8_t mode = open.mode;
    Resolved r;
    if (uint16_t error = resolve_name(text, r)) return fail(error);
    // Devices are answered before the drive's critical error, since they do not touch the disk.
    if (r.device) return new_handle(device_open(*r.device, mode));
    sim::Drive& drive = m().drives[r.drive];
    // The name has been resolved by now, so a missing folder is reported without a critical error.
    if (drive.critical_error) return sim::detail::critical_error_met(*drive.critical_error, false);
    if (r.wildcard) return fail(machine::dos_error::file_not_found);
    auto it = drive.nodes.find(r.path);
    // A program's file is there to be read (its bytes are not modelled: it reads as empty).
    if (it == drive.nodes.end() && is_program(r))
        return mode == 0 ? new_handle(disk_open(r, mode)) : fail(machine::dos_error::access_denied);
    if (it == drive.nodes.end()) return fail(machine::dos_error::file_not_found);
    sim::FileNode& node = it->second;
    if (node.folder) return fail(machine::dos_error::access_denied);
    if (node.read_only && mode != 0) return fail(machine::dos_error::access_denied);
    if (node.sharing_violation)
        return fail(machine::dos_error::access_denied, machine::extended_error::sharing_violation);
    return new_handle(disk_open(r, mode));
}

DosResult dos_close(uint16_t handle) {
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::close, handle)) return *failed;
    sim::Machine& s = m();
    OpenFile* f = open_file(handle);
    if (!f) return fail(machine::dos_error::invalid_handle);
    // Other handles on the same open file stay valid; the file counts as closed once its last
    // reference is gone.
    --f->references;
    s.handles[handle] = -1;
    return {false, 0};
}

DosResult dos_read(uint16_t handle, void* buffer, uint16_t count) {
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::read, handle, count)) return *failed;
    OpenFile* f = open_file(handle);
    if (auto refused = transfer_refused(f, 1)) return *refused;  // 1: opened for writing only
    // The counters take the number of bytes moved, not the number asked for. A read at the end
    // still counts as a read, with 0 bytes.
    uint16_t n = read_bytes(*f, static_cast<uint8_t*>(buffer), count);
    ++f->reads;
    f->bytes_read += n;
    return {false, n};
}

DosResult dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    if (auto failed =
            sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::write, handle, count, 0, 0, buffer, count))
        return *failed;
    OpenFile* f = open_file(handle);
    if (auto refused = transfer_refused(f, 0)) return *refused;  // 0: opened for reading only
    // short_write_count may change the requested count before the write, and a full disk may lower
    // it further. Both show only in the returned count, not as an error.
    uint16_t n = write_bytes(*f, static_cast<const uint8_t*>(buffer), sim::detail::short_write_count(count));
    ++f->writes;
    f->bytes_written += n;
    return {false, n};
}

DosResult dos_seek(uint16_t handle, uint8_t method, int32_t offset) {
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::seek, handle, method,
                                                    static_cast<uint32_t>(offset)))
        return *failed;
    OpenFile* f = open_file(handle);
    if (!f) return fail(machine::dos_error::invalid_handle);
    if (uint16_t error = hosted::seek_method_error(method)) return fail(error);
    // A character device has no position to move, so the answer is 0 and nothing changes.
    if (hosted::is_character_device(f->info)) return {false, 0};
    uint32_t size = 0;
    if (f->kind == OpenKind::file) {
        sim::FileNode* node = node_of(*f);
        size = node ? static_cast<uint32_t>(node->bytes.size()) : 0;
    } else {
        size = static_cast<uint32_t>((f->kind == OpenKind::stdout_file ? m().stdout_bytes : m().stdin_bytes).size());
    }
    uint32_t base = method == 0 ? 0 : method == 1 ? f->position : size;
    // The sum is unsigned and wraps, which makes negative offsets work: from an end of 100, -10
    // gives 90. A position beyond the end is allowed; reads there return 0, and a later write
    // fills the gap with zero bytes.
    f->position = base + static_cast<uint32_t>(offset);
    // Only the low 16 bits fit the result: position 12345h is returned as 2345h, while the open
    // file keeps the full value.
    return {false, static_cast<uint16_t>(f->position)};
}

uint8_t dos_current_drive() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::current_drive);
    return m().current_drive;
}

DosResult dos_current_directory(uint8_t drive, char* buffer64) {
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::current_directory, drive)) return *failed;
    sim::Machine& s = m();
    // Here 0 means the current drive and 1 means A:, one more than the index used in `drives`.
    uint8_t index = drive == 0 ? s.current_drive : static_cast<uint8_t>(drive - 1);
    if (index >= 26 || !s.drives[index].exists) return fail(machine::dos_error::invalid_drive);
    const std::string& dir = s.drives[index].current_dir;
    // The buffer must hold 64 bytes: at most 63 of the path and the terminator. The path has no
    // drive and no leading separator, and the root gives an empty string.
    size_t n = dir.size() < 63 ? dir.size() : 63;
    memcpy(buffer64, dir.data(), n);
    buffer64[n] = '\0';
    return {false, 0x0100};
}

// 06h: through handle 1, wherever it leads.
void dos_direct_output(uint8_t byte) {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::direct_output, byte, 0, 0, 0, &byte, 1);
    OpenFile* f = open_file(1);
    // The function has no way to report an error, so with handle 1 closed the byte is dropped.
    if (!f) return;
    uint16_t n = write_bytes(*f, &byte, 1);
    ++f->writes;
    f->bytes_written += n;
}

// 0C07h: empties the type-ahead buffer when standard input is the console, then reads one key
// through handle 0.
uint8_t dos_flush_and_read_key() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::flush_and_read_key);
    sim::Machine& s = m();
    OpenFile* f = open_file(0);
    // The lines below use f without another check, so they rely on refuse not returning.
    if (!f) sim::refuse("key read with standard input closed");
    if (f->kind == OpenKind::con) {
        // After this, console_key can only take from `keys`: what was typed ahead is gone, and the
        // next key pressed is the answer.
        s.type_ahead.clear();
        return sim::detail::console_key();
    }
    uint8_t key = 0;
    // Redirected input is not emptied first; the next byte of the file or device serves as the
    // key.
    if (read_bytes(*f, &key, 1) == 0)
        sim::refuse("the tool waits for a key from a redirected standard input at its end");
    ++f->reads;
    ++f->bytes_read;
    return key;
}

}  // namespace machine
