// DOS's program services: filename parse (29h), load and execute (4B00h), child result (4Dh),
// and the child programs the simulated drives hold.
//
// A program runs when its path, resolved on the simulated drives, is registered in
// Machine::programs (its file then opens for reading too, as an empty file); a plain file there
// is not a program (DOS error 11, bad format), a missing one gives DOS's name errors (2, 3, 15). Loading takes a copy of the environment and the
// largest free memory block, which must hold Machine::child_paragraphs (else DOS error 8).
// The child runs as a C++ function that acts on the machine directly: what it does is neither
// logged nor open to faults, as it is not the tool's doing.
#include <ctype.h>
#include <string.h>

#include "platform/hosted/filename_parse.h"
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace {

using sim::ChildContext;
using sim::Machine;

Machine& m() { return sim::machine(); }

// --- the arena ------------------------------------------------------------------------------

void merge_free_blocks(Machine& s) {
    for (size_t i = 0; i + 1 < s.arena.size();) {
        Machine::Block& a = s.arena[i];
        const Machine::Block& b = s.arena[i + 1];
        if (a.owner == 0 && b.owner == 0 && a.segment + a.paragraphs + 1 == b.segment) {
            a.paragraphs = static_cast<uint16_t>(a.paragraphs + 1 + b.paragraphs);
            s.arena.erase(s.arena.begin() + i + 1);
        } else {
            ++i;
        }
    }
}

// First fit, as DOS allocates by default; 0 when no block is large enough.
uint16_t allocate(Machine& s, uint16_t paragraphs, uint16_t owner) {
    for (size_t i = 0; i < s.arena.size(); ++i) {
        Machine::Block& b = s.arena[i];
        if (b.owner != 0 || b.paragraphs < paragraphs) continue;
        uint16_t rest = static_cast<uint16_t>(b.paragraphs - paragraphs);
        b.owner = owner;
        uint16_t segment = b.segment;
        if (rest >= 1) {
            b.paragraphs = paragraphs;
            s.arena.insert(s.arena.begin() + i + 1,
                           {static_cast<uint16_t>(segment + paragraphs + 1), static_cast<uint16_t>(rest - 1), 0});
        }
        return segment;
    }
    return 0;
}

// The whole largest free block (a program's load).
uint16_t allocate_largest(Machine& s, uint16_t owner, uint16_t& paragraphs) {
    Machine::Block* best = nullptr;
    for (Machine::Block& b : s.arena)
        if (b.owner == 0 && (!best || b.paragraphs > best->paragraphs)) best = &b;
    if (!best) return 0;
    best->owner = owner;
    paragraphs = best->paragraphs;
    return best->segment;
}

void free_owned_by(Machine& s, uint16_t owner) {
    for (Machine::Block& b : s.arena)
        if (b.owner == owner) b.owner = 0;
    merge_free_blocks(s);
}

// --- child programs ----------------------------------------------------------------------------

// Appends to a file on the machine as a program's own DOS writes would: a short write on a full
// disk; false when the file cannot be opened for writing.
bool append_to_file(const std::string& path, const std::string& bytes) {
    Machine& s = m();
    sim::FileNode* node = s.node(path);
    if (node && (node->folder || node->read_only)) return false;
    if (!node) {
        s.add_file(path, "");
        node = s.node(path);
    }
    sim::Drive& drive = s.drives[path.size() > 1 && path[1] == ':' ? path[0] - 'A' : 2];
    size_t n = bytes.size();
    if (drive.free_bytes != 0xFFFFFFFF) {
        if (n > drive.free_bytes) n = drive.free_bytes;
        drive.free_bytes -= static_cast<uint32_t>(n);
    }
    node->bytes.append(bytes, 0, n);
    return true;
}

void put_word(std::string& record, uint16_t word) {
    record += static_cast<char>(word & 0xFF);
    record += static_cast<char>(word >> 8);
}

// Whether the tail (from its count byte, `n` bytes) holds "/" and `letter`, in either case.
bool holds_option(const std::string& psp_tail, size_t n, char letter) {
    for (size_t i = 1; i + 1 < n; ++i)
        if (psp_tail[i] == '/' && (psp_tail[i + 1] | 0x20) == letter) return true;
    return false;
}

// What CHILD.COM keeps of itself when it stays resident: its PSP and its image.
constexpr uint16_t kChildComResidentParagraphs = 0x0011;

// C:\CHILD.COM, as tests/dosbox/child.S does it: appends to C:\CHILD.LOG the command tail from
// its count byte through its first CR (within the PSP), C:\VORDAX.OUT, the largest free block
// and the exit code it ends with: the number after the first "/E", modulo 256. With "/T" in
// its tail it ends staying resident (31h, with that exit code), with "/K" through 27h (exit
// code 0).
uint8_t child_com(ChildContext& child) {
    const std::string& psp_tail = child.psp_tail;  // 128 bytes from PSP offset 80h
    size_t n = 1;
    while (n < psp_tail.size() && psp_tail[n] != '\r') ++n;
    n = n < psp_tail.size() ? n + 1 : psp_tail.size();

    uint8_t exit_code = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (psp_tail[i] != '/' || (psp_tail[i + 1] | 0x20) != 'e') continue;
        uint8_t value = 0;
        for (size_t j = i + 2; j < n && psp_tail[j] >= '0' && psp_tail[j] <= '9'; ++j)
            value = static_cast<uint8_t>(value * 10 + (psp_tail[j] - '0'));
        exit_code = value;
        break;
    }

    std::string record;
    put_word(record, static_cast<uint16_t>(n));
    record.append(psp_tail, 0, n);
    const sim::FileNode* script = m().node("C:\\VORDAX.OUT");
    if (!script || script->folder) {
        put_word(record, 0xFFFF);
    } else {
        uint32_t paragraphs = child.largest_free < 0x0C00 ? child.largest_free : 0x0C00;
        uint32_t room = paragraphs ? paragraphs * 16 : 0xFFFF;
        size_t length = script->bytes.size() < room ? script->bytes.size() : room;
        put_word(record, static_cast<uint16_t>(length));
        record.append(script->bytes, 0, length);
    }
    const bool keeps_through_27h = holds_option(psp_tail, n, 'k');
    if (keeps_through_27h) exit_code = 0;
    put_word(record, child.largest_free);
    record += static_cast<char>(exit_code);
    if (!append_to_file("C:\\CHILD.LOG", record)) return 0xFF;
    if (keeps_through_27h || holds_option(psp_tail, n, 't')) child.resident_paragraphs = kChildComResidentParagraphs;
    return exit_code;
}

constexpr uint16_t kChildPsp = 0x7001;     // owner tag of the child's blocks
constexpr uint16_t kShellsPsp = 0x7003;    // of the blocks of a program COMMAND.COM runs
constexpr uint16_t kResidentPsp = 0x7002;  // what a resident child left: DOS keeps it

uint16_t load_and_run(Machine& s, const std::string& full, sim::ChildProgram run, ChildContext& child, uint16_t owner,
                      uint8_t& exit_code);

// C:\COMMAND.COM: its tail is recorded (as for every child) and it ends with 0, as DOSBox's
// does whatever it ran. A command after "/C" that names a program of `programs` by its full
// path (C:\CHILD.COM) is run first, with the rest of the tail as its own, and may stay resident
// above COMMAND.COM; any other command is not run.
uint8_t command_com(ChildContext& shell) {
    Machine& s = m();
    const std::string& tail = shell.tail;
    if (tail.compare(0, 3, "/C ") != 0) return 0;
    size_t end = tail.find(' ', 3);
    std::string name = tail.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    auto registered = s.programs.find(name);
    if (registered == s.programs.end() || name == "C:\\COMMAND.COM") return 0;
    ChildContext child;
    child.program = name;
    std::string own = end == std::string::npos ? "" : tail.substr(end);
    child.psp_tail = std::string(1, static_cast<char>(own.size())) + own + "\r";
    child.psp_tail.resize(128, '\0');
    child.tail_count = static_cast<uint8_t>(own.size());
    child.tail = own;
    child.environment = shell.environment;
    uint8_t exit_code = 0;
    if (load_and_run(s, name, registered->second, child, kShellsPsp, exit_code) == 0)
        s.children.push_back({child, exit_code});
    return 0;
}

// Loads the program of `full` into memory as DOS's 4B00h does (the environment's copy, the
// largest block) and runs it; its memory is freed after it but for what a resident child keeps.
// Returns 0, or the DOS error of a load that found too little memory.
uint16_t load_and_run(Machine& s, const std::string& full, sim::ChildProgram run, ChildContext& child, uint16_t owner,
                      uint8_t& exit_code) {
    size_t environment_bytes = 1 + 2 + full.size() + 1;
    for (const std::string& str : child.environment) environment_bytes += str.size() + 1;
    uint16_t environment_paragraphs = static_cast<uint16_t>((environment_bytes + 15) / 16);
    if (!allocate(s, environment_paragraphs, owner)) return machine::dos_error::not_enough_memory;
    uint16_t paragraphs = 0;
    uint16_t child_segment = allocate_largest(s, owner, paragraphs);
    if (!child_segment || paragraphs < s.child_paragraphs) {
        free_owned_by(s, owner);
        return machine::dos_error::not_enough_memory;
    }
    // What the child measures once it has shrunk its block to what it needs.
    sim::detail::resize(s, child_segment, s.child_paragraphs);
    child.largest_free = sim::detail::largest_free(s);

    uint8_t page = s.active_page();
    child.cursor_row = s.cursor_row(page);
    child.cursor_column = s.cursor_column(page);
    child.cursor_shape = s.cursor_shape();
    for (int n = 0; n < 256; ++n) child.vectors[n] = s.vector(static_cast<uint8_t>(n));
    child.break_state = s.break_state;

    // DOS keeps the terminate, break and critical-error vectors in the child's PSP and puts
    // them back when it ends.
    machine::FarPtr kept[3] = {s.vector(0x22), s.vector(0x23), s.vector(0x24)};
    exit_code = run(child);
    for (int i = 0; i < 3; ++i) s.set_vector(static_cast<uint8_t>(0x22 + i), kept[i]);

    if (child.resident_paragraphs != 0) {
        // DOS keeps the program's block, cut to what it asked for, and its environment's copy.
        sim::detail::resize(s, child_segment, child.resident_paragraphs);
        for (Machine::Block& b : s.arena)
            if (b.owner == owner) b.owner = kResidentPsp;
    }
    free_owned_by(s, owner);
    s.child_result = static_cast<uint16_t>((child.resident_paragraphs != 0 ? 0x0300 : 0) | exit_code);
    return 0;
}

}  // namespace

namespace sim::detail {

void reset_programs() {
    Machine& s = m();
    s.programs["C:\\COMMAND.COM"] = command_com;
    s.programs["C:\\CHILD.COM"] = child_com;
}

// Resolves a program's name as DOS would open it: the full path, or the DOS error.
uint16_t program_path(const std::string& name, std::string& full);

}  // namespace sim::detail

namespace machine {

ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option) {
    size_t length = strnlen(reinterpret_cast<const char*>(text), 128);
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::parse_filename, option, 0, 0, 0, text, length);
    return hosted::parse_filename(text, fcb, option, [](uint8_t drive) { return m().drives[drive - 1].exists; });
}

constexpr size_t kProgramNameLimit = 128;  // with its closing NUL

DosResult dos_exec(FarPtr program, const ExecBlock* block) {
    sim::Machine& s = m();
    std::string name = sim::detail::string_at(program, 0x8000);  // all of it, for the log
    if (auto failed = sim::detail::injected_failure(SIM_CALL_SITE, sim::Call::exec, program.segment, program.offset, 0,
                                                    0, name.data(), name.size()))
        return *failed;
    auto fail = [&s](uint16_t error) {
        s.last_error = error;
        return DosResult{true, error};
    };

    // DOS takes a program name into a 128-byte path buffer; a longer one names no file.
    if (name.size() >= kProgramNameLimit) return fail(machine::dos_error::path_not_found);
    std::string full;
    if (uint16_t error = sim::detail::program_path(name, full)) return fail(error);
    auto registered = s.programs.find(full);
    if (registered == s.programs.end()) {
        const sim::FileNode* node = s.node(full);
        if (!node) return fail(machine::dos_error::file_not_found);
        return fail(node->folder ? machine::dos_error::access_denied : machine::dos_error::bad_format);
    }
    if (s.arena_damaged) return fail(machine::dos_error::arena_damaged);

    // The command tail as DOS copies it into the child's PSP: 128 bytes from the count byte.
    ChildContext child;
    child.program = full;
    for (uint16_t i = 0; i < 128; ++i)
        child.psp_tail += static_cast<char>(*sim::detail::resolve(
            {static_cast<uint16_t>(block->command_tail.offset + i), block->command_tail.segment}));
    child.tail_count = static_cast<uint8_t>(child.psp_tail[0]);
    child.tail = child.psp_tail.substr(1, child.tail_count < 127 ? child.tail_count : 127);
    for (uint16_t i = 0; i < 16; ++i) {
        child.fcb1[i] = *sim::detail::resolve({uint16_t(block->fcb1.offset + i), block->fcb1.segment});
        child.fcb2[i] = *sim::detail::resolve({uint16_t(block->fcb2.offset + i), block->fcb2.segment});
    }

    // Memory: the environment's copy, then the largest block for the program itself.
    if (block->environment == 0) {
        child.environment = s.environment();
    } else {
        uint32_t at = uint32_t(block->environment) << 4;
        while (s.memory[at & 0xFFFFF] != 0) {
            std::string str;
            while (s.memory[at & 0xFFFFF] != 0) str += static_cast<char>(s.memory[at++ & 0xFFFFF]);
            ++at;
            child.environment.push_back(str);
        }
    }
    uint8_t exit_code = 0;
    if (uint16_t error = load_and_run(s, full, registered->second, child, kChildPsp, exit_code)) return fail(error);
    s.children.push_back({child, exit_code});
    return {false, 0};
}

uint16_t dos_child_result() {
    sim::detail::begin_call(SIM_CALL_SITE, sim::Call::child_result);
    return m().child_result;
}

}  // namespace machine
