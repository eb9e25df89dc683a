// The channel table and the line rules of the text channels.
#include "services/files/text_channels.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/strings/bytes.h"

namespace {

constexpr uint16_t kDiskBufferSize = 512;
constexpr uint16_t kDeviceBufferSize = 1;  // every byte a DOS transfer of its own
constexpr uint8_t kNoLineWidth = 255;
constexpr uint16_t kHighestChannel = 255;
constexpr uint8_t kDiskFile = 0;  // kind; a named device is 1 + its index in the device table

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kNul = 0x00;
constexpr int16_t kEndOfData = -1;

constexpr uint8_t kAccessRead = 0x00;
constexpr uint8_t kAccessWrite = 0x01;
constexpr uint8_t kSeekFromEnd = 2;

// Device information (4400h).
constexpr uint16_t kInfoCharacterDevice = 0x0080;
constexpr uint16_t kInfoConsoleOutput = 0x0002;
constexpr uint16_t kInfoRawMode = 0x0020;

namespace flag {
constexpr uint8_t more_data = 0x01;
constexpr uint8_t cut_pending = 0x02;
constexpr uint8_t character_device = 0x04;
constexpr uint8_t console_output = 0x08;
}  // namespace flag

struct ChannelRecord {
    ChannelRecord* next;  // the channel table, in the order of opening
    uint8_t number;
    uint8_t direction;  // files::kReading or files::kWriting
    uint16_t handle;
    uint8_t kind;
    uint8_t line_width;
    uint8_t flags;
    uint16_t buffer_size;
    uint16_t bytes_held;
    uint16_t position;  // reading: the next byte to hand out; writing: the bytes waiting
    uint8_t buffer[kDiskBufferSize];
    char full_name[files::kFullNameSize];  // empty for a named device
};

struct ChannelTable {
    ChannelRecord* first;
    // The record close all is working on, out of the table already. A critical error inside
    // its DOS calls ends the step without a way back; the next close all drops it.
    ChannelRecord* closing;
};

constexpr uint16_t kLineWorkAreaSize = 255;

// Work space of one step at a time, kept off the stack.
struct Scratch {
    char full_name[files::kFullNameSize];
    uint8_t line[kLineWorkAreaSize];
};

TOOL_STATE ChannelTable table;
TOOL_STATE Scratch scratch;

bool has(const ChannelRecord& c, uint8_t bit) { return (c.flags & bit) != 0; }

ChannelRecord* find_channel(uint16_t number) {
    for (ChannelRecord* c = table.first; c != nullptr; c = c->next)
        if (c->number == number) return c;
    return nullptr;
}

ChannelRecord& open_channel(uint16_t number) {
    ChannelRecord* c = find_channel(number);
    if (c == nullptr) raise_error(error::bad_file_name_or_number);
    return *c;
}

void link(ChannelRecord* record) {
    ChannelRecord** at = &table.first;
    while (*at != nullptr) at = &(*at)->next;
    record->next = nullptr;
    *at = record;
}

void unlink(ChannelRecord* record) {
    for (ChannelRecord** at = &table.first; *at != nullptr; at = &(*at)->next)
        if (*at == record) {
            *at = record->next;
            return;
        }
}

// Closed and gone; its handle's close is not checked, as an error is on its way already.
void discard(ChannelRecord& c) {
    unlink(&c);
    if (table.closing == &c) table.closing = nullptr;
    machine::dos_close(c.handle);
    string_area_return_block(&c);
}

bool same_text(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

bool full_name_is_open(const char* full_name) {
    for (ChannelRecord* c = table.first; c != nullptr; c = c->next)
        if (c->kind == kDiskFile && same_text(c->full_name, full_name)) return true;
    return false;
}

// --- DOS errors ------------------------------------------------------------------------------

uint8_t transfer_error(const ChannelRecord& c, uint16_t dos_error) {
    return has(c, flag::character_device) ? files::error_for(files::kDeviceTransferErrors, dos_error)
                                          : files::error_for(files::kDiskTransferErrors, dos_error);
}

// A read, write or seek that DOS refused. A channel that close all has taken out of the table
// is closed and dropped first, so that the end of the tool does not come back to it.
[[noreturn]] void transfer_failed(ChannelRecord& c, uint16_t dos_error) {
    uint8_t number = transfer_error(c, dos_error);
    if (table.closing == &c) discard(c);
    raise_error(number);
}

// A write that came up short: the channel goes at once, without the rest of its buffer.
[[noreturn]] void write_came_short(ChannelRecord& c) {
    uint8_t number = has(c, flag::character_device) ? error::device_io_error : error::disk_full;
    discard(c);
    raise_error(number);
}

// 3Dh in compatibility mode; for writing, a missing file is created, closed and opened again,
// so that an existing file is never cut here.
uint16_t open_handle(const char* name, uint8_t direction) {
    if (direction == files::kReading) {
        machine::DosResult r = machine::dos_open(name, kAccessRead);
        if (r.failed) raise_error(files::error_for(files::kOpenForReadingErrors, r.value));
        return r.value;
    }
    machine::DosResult r = machine::dos_open(name, kAccessWrite);
    if (!r.failed) return r.value;
    uint8_t number = files::error_for(files::kOpenForWritingErrors, r.value);
    if (number != 0) raise_error(number);
    r = machine::dos_create(name, 0);
    if (r.failed) raise_error(files::error_for(files::kCreateErrors, r.value));
    machine::dos_close(r.value);
    r = machine::dos_open(name, kAccessWrite);
    if (r.failed) raise_error(files::error_for(files::kReopenErrors, r.value));
    return r.value;
}

// --- bytes in and out ------------------------------------------------------------------------

int16_t read_byte(ChannelRecord& c) {
    if (!has(c, flag::more_data)) return kEndOfData;
    if (c.position >= c.bytes_held) {
        machine::DosResult r = machine::dos_read(c.handle, c.buffer, c.buffer_size);
        if (r.failed) transfer_failed(c, r.value);
        c.bytes_held = r.value;
        c.position = 0;
        if (r.value == 0) {
            c.flags &= ~flag::more_data;
            return kEndOfData;
        }
    }
    uint8_t byte = c.buffer[c.position++];
    if (byte == kCtrlZ && !has(c, flag::character_device)) {  // a disk file's data ends here
        --c.position;
        c.flags &= ~flag::more_data;
        return kEndOfData;
    }
    return byte;
}

// Only directly after read_byte gave a byte, which is therefore still in the buffer.
void put_back(ChannelRecord& c) { --c.position; }

void flush(ChannelRecord& c) {
    if (has(c, flag::cut_pending)) {
        c.flags &= ~flag::cut_pending;
        machine::DosResult r = machine::dos_write(c.handle, c.buffer, 0);  // cuts at the start
        if (r.failed) transfer_failed(c, r.value);
    }
    if (c.position == 0) return;
    uint16_t count = c.position;
    c.position = 0;  // bytes of a failed write are never written again
    machine::DosResult r = machine::dos_write(c.handle, c.buffer, count);
    if (r.failed) transfer_failed(c, r.value);
    if (r.value >= count) return;
    if (has(c, flag::console_output) && r.value + 1 == count) return;
    write_came_short(c);
}

void put_byte(ChannelRecord& c, uint8_t byte) {
    if (c.position >= c.buffer_size) flush(c);
    c.buffer[c.position++] = byte;
}

// The line being read: gathered in the work area, joined to `line` each time the area is full.
struct LineGatherer {
    StringValue& line;
    uint16_t held;

    void add(uint8_t byte) {
        if (held == kLineWorkAreaSize) join();
        scratch.line[held++] = byte;
    }
    void add_run(const uint8_t* bytes, uint16_t count) {
        while (count != 0) {
            if (held == kLineWorkAreaSize) join();
            uint16_t piece = static_cast<uint16_t>(kLineWorkAreaSize - held);
            if (piece > count) piece = count;
            bytes_copy(scratch.line + held, bytes, piece);
            held = static_cast<uint16_t>(held + piece);
            bytes += piece;
            count = static_cast<uint16_t>(count - piece);
        }
    }
    void join() {
        if (held != 0) string_append(line, scratch.line, held);
        held = 0;
    }
};

// The bytes that follow in the buffer up to the next one with a rule of its own (CR, LF, NUL,
// a disk file's Ctrl-Z), taken in one go: most of a line needs no byte-by-byte handling.
void take_plain_run(ChannelRecord& c, LineGatherer& gathered) {
    if (!has(c, flag::more_data)) return;
    const bool disk = !has(c, flag::character_device);
    uint16_t end = c.position;
    while (end < c.bytes_held) {
        uint8_t byte = c.buffer[end];
        if (byte == kCarriageReturn || byte == kLineFeed || byte == kNul || (byte == kCtrlZ && disk)) break;
        ++end;
    }
    gathered.add_run(c.buffer + c.position, static_cast<uint16_t>(end - c.position));
    c.position = end;
}

// A record left behind by a critical error in an earlier close all: closed unchecked, dropped.
void drop_abandoned_record() {
    ChannelRecord* c = table.closing;
    if (c == nullptr) return;
    table.closing = nullptr;
    machine::dos_close(c->handle);
    string_area_return_block(c);
}

void close_all() {
    drop_abandoned_record();
    while (ChannelRecord* c = table.first) {
        table.first = c->next;
        table.closing = c;
        if (c->direction == files::kWriting) {
            flush(*c);  // also cuts a file that never got a byte
            if (c->kind == kDiskFile) {
                machine::DosResult r = machine::dos_seek(c->handle, kSeekFromEnd, 0);
                if (r.failed) transfer_failed(*c, r.value);
            }
        }
        machine::DosResult r = machine::dos_close(c->handle);
        uint8_t number = r.failed ? transfer_error(*c, r.value) : 0;
        table.closing = nullptr;
        string_area_return_block(c);
        if (number != 0) raise_error(number);
    }
}

}  // namespace

// --- entries ---------------------------------------------------------------------------------

void channels_setup() {
    table.first = nullptr;
    table.closing = nullptr;
}

void channels_close_all_at_end() { close_all(); }

SERVICE_ENTRY void channels_close_all() {
    NOTE_STEP();
    close_all();
}

SERVICE_ENTRY void channel_open(const StringValue& name, uint16_t number, int16_t record_length,
                                uint8_t mode) {
    NOTE_STEP();
    static_cast<void>(record_length);  // every record length gets the 512-byte buffer
    if (name.length == 0) raise_error(error::bad_file_name_or_number);
    const files::DeviceEntry* device = files::device_named(name);
    if (device == nullptr) files::build_full_name(name, scratch.full_name);
    if (number == 0 || number > kHighestChannel) raise_error(error::bad_file_name_or_number);
    if (find_channel(number) != nullptr) raise_error(error::file_already_open);
    if (mode != kOpenForReading && mode != kOpenForWriting) raise_error(error::bad_file_mode);
    const uint8_t direction = mode == kOpenForReading ? files::kReading : files::kWriting;

    uint16_t handle;
    if (device != nullptr) {
        if (device->dos_name == nullptr) raise_error(error::device_unavailable);
        if ((device->directions & direction) == 0) raise_error(error::bad_file_mode);
        handle = open_handle(device->dos_name, direction);
    } else {
        if (direction == files::kWriting && full_name_is_open(scratch.full_name))
            raise_error(error::file_already_open);
        handle = open_handle(scratch.full_name, direction);
    }

    ChannelRecord* c = static_cast<ChannelRecord*>(string_area_take_block(sizeof(ChannelRecord)));
    if (c == nullptr) {
        machine::dos_close(handle);  // a failed open leaves nothing open
        raise_error(error::out_of_memory);
    }
    c->next = nullptr;
    c->number = static_cast<uint8_t>(number);
    c->direction = direction;
    c->handle = handle;
    c->kind = device == nullptr ? kDiskFile : static_cast<uint8_t>(1 + (device - files::kDevices));
    c->line_width = kNoLineWidth;
    c->flags = flag::more_data;
    c->buffer_size = kDiskBufferSize;
    c->bytes_held = 0;
    c->position = 0;
    if (device == nullptr)
        bytes_copy(c->full_name, scratch.full_name, files::kFullNameSize);
    else
        c->full_name[0] = 0;

    machine::DosResult info = machine::dos_device_info(handle);
    if (!info.failed && (info.value & kInfoCharacterDevice) != 0) {
        c->flags |= flag::character_device;
        if ((info.value & kInfoConsoleOutput) != 0) c->flags |= flag::console_output;
        uint16_t raw = static_cast<uint16_t>((info.value | kInfoRawMode) & 0x00FF);
        if (machine::dos_set_device_info(handle, raw).failed) {
            machine::dos_close(handle);
            string_area_return_block(c);
            raise_error(error::device_io_error);
        }
        c->buffer_size = kDeviceBufferSize;
    }
    if (direction == files::kWriting && !has(*c, flag::character_device)) c->flags |= flag::cut_pending;
    link(c);
}

SERVICE_ENTRY int16_t channel_at_end(uint16_t number) {
    NOTE_STEP();
    ChannelRecord& c = open_channel(number);
    if (c.direction != files::kReading) raise_error(error::bad_file_mode);
    int16_t byte = read_byte(c);
    if (byte == kEndOfData) return -1;
    put_back(c);
    return 0;
}

SERVICE_ENTRY void channel_read_line(uint16_t number, StringValue& line) {
    NOTE_STEP();
    ChannelRecord& c = open_channel(number);
    if (c.direction != files::kReading) raise_error(error::input_past_end);
    int16_t byte = read_byte(c);
    if (byte == kEndOfData) raise_error(error::input_past_end);

    string_clear(line);
    LineGatherer gathered{line, 0};
    while (byte != kEndOfData) {
        if (byte == kCarriageReturn) {  // ends the line; a line feed after it goes with it
            int16_t next = read_byte(c);
            if (next != kEndOfData && next != kLineFeed) put_back(c);
            break;
        }
        if (byte == kLineFeed) {  // part of the line, and so is a carriage return right after it
            gathered.add(kLineFeed);
            byte = read_byte(c);
            if (byte == kCarriageReturn) {
                gathered.add(kCarriageReturn);
                byte = read_byte(c);
            }
            continue;
        }
        if (byte != kNul) {
            gathered.add(static_cast<uint8_t>(byte));
            take_plain_run(c, gathered);
        }
        byte = read_byte(c);
    }
    gathered.join();
}

SERVICE_ENTRY void channel_write_line(uint16_t number, const StringValue& line) {
    NOTE_STEP();
    ChannelRecord& c = open_channel(number);
    if (c.direction != files::kWriting) raise_error(error::bad_file_mode);
    const bool device = has(c, flag::character_device);
    for (uint16_t k = 0; k < line.length; ++k) {
        uint8_t byte = line.bytes[k];
        if (device && byte == kCtrlZ) continue;
        put_byte(c, byte);
    }
    put_byte(c, kCarriageReturn);
    put_byte(c, kLineFeed);
    if (device) flush(c);
}
