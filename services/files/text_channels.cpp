// The channel table and the line rules of the text channels.
#include "services/files/text_channels.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/strings/bytes.h"

namespace {

constexpr uint16_t kDiskBufferSize = 512;
constexpr uint16_t kDeviceBufferSize = 1;  // every byte a DOS transfer of its own
constexpr uint16_t kHighestChannel = 255;

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kNul = 0x00;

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
    uint8_t flags;
    uint16_t buffer_size;
    uint16_t position;   // reading: the next byte to hand out; writing: the bytes waiting
    uint16_t data_end;   // reading: the bytes the last read gave, or where a disk file's first Ctrl-Z lies
    uint16_t plain_end;  // reading: the buffer's first NUL at or after where the copy last looked for
                         // one (data_end when none); 0 after a read, where the copy has not looked
    uint8_t buffer[kDiskBufferSize];
    char full_name[files::kFullNameSize];  // empty for a named device, a file's otherwise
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

AFTER_CHILD_STATE ChannelTable table;
TOOL_SCRATCH Scratch scratch;

bool has(const ChannelRecord& c, uint8_t bit) { return (c.flags & bit) != 0; }

ChannelRecord* find_channel(uint16_t number) {
    for (ChannelRecord* c = table.first; c != nullptr; c = c->next)
        if (c->number == number) return c;
    return nullptr;
}

// The record of open channel `number`; a number not open is error 52.
ChannelRecord& open_channel_or_raise(uint16_t number) {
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
AFTER_CHILD void discard(ChannelRecord& c) {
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
        if (same_text(c->full_name, full_name)) return true;  // a named device's is empty
    return false;
}

// --- DOS errors ------------------------------------------------------------------------------

AFTER_CHILD uint8_t transfer_error(const ChannelRecord& c, uint16_t dos_error) {
    return has(c, flag::character_device) ? files::error_for(files::kDeviceTransferErrors, dos_error)
                                          : files::error_for(files::kDiskTransferErrors, dos_error);
}

// A read, write or seek that DOS refused. A channel that close all has taken out of the table
// is closed and dropped first, so that the end of the tool does not come back to it.
[[noreturn]] AFTER_CHILD void transfer_failed(ChannelRecord& c, uint16_t dos_error) {
    uint8_t number = transfer_error(c, dos_error);
    if (table.closing == &c) discard(c);
    raise_error(number);
}

// A write that came up short: the channel goes at once, without the rest of its buffer.
static_assert(errors::kept_after_child(error::device_io_error) && errors::kept_after_child(error::disk_full),
              "a close on the way to an end after a child may come up short");
[[noreturn]] AFTER_CHILD void write_came_short(ChannelRecord& c) {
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

// byte_ready when the buffer is used up or the data has ended. A buffer that holds a Ctrl-Z is
// the last: the data ends there.
__attribute__((noinline)) bool refill(ChannelRecord& c) {
    if (!has(c, flag::more_data)) return false;
    machine::DosResult r = machine::dos_read(c.handle, c.buffer, c.buffer_size);
    if (r.failed) transfer_failed(c, r.value);
    c.position = 0;
    c.plain_end = 0;
    c.data_end = has(c, flag::character_device) ? r.value : bytes_find(c.buffer, kCtrlZ, r.value);
    if (c.data_end != r.value || c.data_end == 0) c.flags &= ~flag::more_data;
    return c.data_end != 0;
}

// True when a byte is there to take at the position, reading the next buffer when this one is
// used up. Data ends at a read that returns nothing or at a disk file's first Ctrl-Z, which
// stays where it is.
inline bool byte_ready(ChannelRecord& c) { return c.position < c.data_end || refill(c); }

AFTER_CHILD void flush(ChannelRecord& c) {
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

void put_run(ChannelRecord& c, const uint8_t* bytes, uint16_t count) {
    while (count != 0) {
        if (c.position >= c.buffer_size) flush(c);
        uint16_t piece = static_cast<uint16_t>(c.buffer_size - c.position);
        if (piece > count) piece = count;
        bytes_copy(c.buffer + c.position, bytes, piece);
        c.position = static_cast<uint16_t>(c.position + piece);
        bytes += piece;
        count = static_cast<uint16_t>(count - piece);
    }
}

constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};

// Bytes of a line, then CR LF, into the buffer in runs. A character device gets no Ctrl-Z and is
// flushed after every line.
void write_line(ChannelRecord& c, const uint8_t* bytes, uint16_t length) {
    const bool device = has(c, flag::character_device);
    while (length != 0) {
        uint16_t run = device ? bytes_find(bytes, kCtrlZ, length) : length;
        put_run(c, bytes, run);
        if (run != length) ++run;  // the Ctrl-Z
        bytes += run;
        length = static_cast<uint16_t>(length - run);
    }
    put_run(c, kLineEnd, sizeof kLineEnd);
    if (device) flush(c);
}

// The line being read: gathered in the work area, joined to `joined` each time the area is full.
struct LineGatherer {
    StringValue& joined;
    uint16_t held;

    // NULs are dropped.
    void add_run(const uint8_t* bytes, uint16_t count) {
        while (count != 0) {
            if (held == kLineWorkAreaSize) join();
            uint16_t piece = static_cast<uint16_t>(kLineWorkAreaSize - held);
            if (piece > count) piece = count;
            uint16_t plain = bytes_find(bytes, kNul, piece);
            bytes_copy(scratch.line + held, bytes, plain);
            held = static_cast<uint16_t>(held + plain);
            if (plain != piece) ++plain;  // the NUL
            bytes += plain;
            count = static_cast<uint16_t>(count - plain);
        }
    }
    void join() {
        if (held != 0) string_append(joined, scratch.line, held);
        held = 0;
    }
};

// Where the line that goes on at `from` ends in the `left` bytes there: at the first CR that is
// not right after an LF of the line (`after_line_feed`: the line's last byte before `from` is
// one); `left` when there is none. In place in both its callers, which run it for every line.
[[gnu::always_inline]] inline uint16_t line_end(const uint8_t* from, uint16_t left, bool after_line_feed) {
    uint16_t end = bytes_find(from, kCarriageReturn, left);
    while (end != left && (end != 0 ? from[end - 1] == kLineFeed : after_line_feed)) {
        ++end;
        end = static_cast<uint16_t>(end + bytes_find(from + end, kCarriageReturn, static_cast<uint16_t>(left - end)));
    }
    return end;
}

// Past the CR that ended a line, and the LF right after it.
void take_line_end(ChannelRecord& c) {
    ++c.position;
    if (byte_ready(c) && c.buffer[c.position] == kLineFeed) ++c.position;
}

// Reads one line into `line`, a byte being ready. A CR ends the line and takes an LF right after
// it along; an LF is part of the line, and so is a CR right after it; NULs are dropped; the end of
// the data ends the line too. A line that ends at a CR with a byte after it in the buffer and
// holds no NUL reads as the bytes it is: it is handed over where it lies, and its line end is
// taken without a look past the buffer, which could refill it. Any other line is gathered in the
// work area, in runs; one that outgrows it becomes the value of `line.long_line`. In its one
// caller: a call of its own cost more instructions and bytes than it saved.
[[gnu::always_inline]] inline void read_line(ChannelRecord& c, LineText& line) {
    StringValue& joined = line.long_line;
    if (joined.bytes != nullptr) string_clear(joined);
    LineGatherer gathered{joined, 0};
    bool after_line_feed = false;  // the line's last byte so far is an LF
    do {
        const uint8_t* from = c.buffer + c.position;
        const uint16_t left = static_cast<uint16_t>(c.data_end - c.position);
        const uint16_t end = line_end(from, left, after_line_feed);
        if (end + 1 < left && gathered.held == 0 && joined.length == 0 && bytes_find(from, kNul, end) == end) {
            line.bytes = from;
            line.length = end;
            c.position = static_cast<uint16_t>(c.position + end + 1);
            if (from[end + 1] == kLineFeed) ++c.position;
            return;
        }
        gathered.add_run(from, end);
        c.position = static_cast<uint16_t>(c.position + end);
        if (end != left) {
            take_line_end(c);
            break;
        }
        after_line_feed = from[end - 1] == kLineFeed;  // the line goes on in the next buffer
    } while (byte_ready(c));
    if (joined.length != 0) gathered.join();
    line.bytes = scratch.line;
    line.length = gathered.held;
    if (joined.length != 0) {
        line.bytes = joined.bytes;
        line.length = joined.length;
    }
}

// The end of the lines from the position that are seen at once to be their own output and never
// to read as a text that begins with `first`: each lies whole before `limit`, is at most 255
// bytes long (so that reading it could never join it to a string value, nor fail), ends in CR LF,
// and its first byte other than a blank or a NUL, upper-cased, is not `first`. Read by the rules
// and written with CR LF, such a line without a NUL gives the bytes it was. The position itself
// when the line there is another.
__attribute__((noinline)) uint16_t plain_lines_end(const ChannelRecord& c, uint16_t limit, uint8_t first) {
    const uint8_t* const buffer = c.buffer;
    uint16_t at = c.position;
    while (at < limit) {
        uint16_t k = at;
        while (k < limit && (buffer[k] == ' ' || buffer[k] == kNul)) ++k;
        if (k == limit || upper_byte_in_place(buffer[k]) == first) break;
        const uint16_t end = static_cast<uint16_t>(at + line_end(buffer + at, limit - at, false));
        if (end + 1 >= limit || buffer[end + 1] != kLineFeed || end - at > kLineWorkAreaSize) break;
        at = static_cast<uint16_t>(end + 2);
    }
    return at;
}

// Passes over such lines in `in`, or copies them to `out` as runs of the buffer when it is given.
// A copied line lies before the buffer's first NUL from where the copy looks: the buffer is
// searched for it once, when the copy first looks at it, and again only past a NUL. A character
// device to write to gets every line on its own, flushed after it. True when it stopped at
// another line, false when the data has ended.
bool plain_lines(ChannelRecord& in, uint8_t first, ChannelRecord* out) {
    if (first == kEveryLine || (out != nullptr && has(*out, flag::character_device))) return byte_ready(in);
    while (byte_ready(in)) {
        const uint16_t start = in.position;
        uint16_t limit = in.data_end;
        if (out != nullptr) {
            if (in.plain_end <= start)
                in.plain_end = static_cast<uint16_t>(start + bytes_find(in.buffer + start, kNul, limit - start));
            limit = in.plain_end;
        }
        const uint16_t end = plain_lines_end(in, limit, first);
        if (out != nullptr) put_run(*out, in.buffer + start, end - start);
        in.position = end;
        if (end != in.data_end) return true;
    }
    return false;
}

// A record left behind by a critical error in an earlier close all: closed unchecked, dropped.
AFTER_CHILD void drop_abandoned_record() {
    if (table.closing != nullptr) discard(*table.closing);
}

AFTER_CHILD void close_all() {
    drop_abandoned_record();
    while (ChannelRecord* c = table.first) {
        table.first = c->next;
        table.closing = c;
        if (c->direction == files::kWriting) {
            flush(*c);  // also cuts a file that never got a byte
            if (c->full_name[0] != 0) {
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

AFTER_CHILD void channels_close_all_at_end() { close_all(); }

SERVICE_ENTRY void channels_close_all() {
    NOTE_STEP();
    close_all();
}

namespace {

// The checks of an open, in their order; a file's full name goes to scratch.full_name. Gives the
// named device, or null for a file.
const files::DeviceEntry* checked_open(const StringValue& name, uint16_t number, uint8_t mode, uint8_t direction) {
    if (name.length == 0) raise_error(error::bad_file_name_or_number);
    const files::DeviceEntry* device = files::device_named(name);
    if (device == nullptr) files::build_full_name(name, scratch.full_name);
    if (number == 0 || number > kHighestChannel) raise_error(error::bad_file_name_or_number);
    if (find_channel(number) != nullptr) raise_error(error::file_already_open);
    if (mode != kOpenForReading && mode != kOpenForWriting) raise_error(error::bad_file_mode);
    if (device != nullptr) {
        if (device->dos_name == nullptr) raise_error(error::device_unavailable);
        if ((device->directions & direction) == 0) raise_error(error::bad_file_mode);
    } else if (direction == files::kWriting && full_name_is_open(scratch.full_name)) {
        raise_error(error::file_already_open);
    }
    return device;
}

// The record of a channel open on `handle`, not yet in the table: a disk file's with its full
// name (scratch.full_name), a named device's with none. No room for it: the handle is closed, as
// a failed open leaves nothing open.
ChannelRecord& new_record(uint16_t handle, uint16_t number, uint8_t direction, bool disk_file) {
    ChannelRecord* c = static_cast<ChannelRecord*>(string_area_take_block(sizeof(ChannelRecord)));
    if (c == nullptr) {
        machine::dos_close(handle);
        raise_error(error::out_of_memory);
    }
    c->number = static_cast<uint8_t>(number);
    c->direction = direction;
    c->handle = handle;
    c->flags = flag::more_data;
    c->buffer_size = kDiskBufferSize;
    c->position = 0;
    c->data_end = 0;
    if (disk_file)  // the name and its NUL: no more is ever read
        bytes_copy(c->full_name, scratch.full_name, bytes_find(scratch.full_name, 0, files::kFullNameSize) + 1);
    else
        c->full_name[0] = 0;
    return *c;
}

// A character device goes to raw mode and a buffer of one byte; a file opened for writing waits
// for its cut. When the raw mode cannot be set, the handle is closed and the record dropped.
void set_device_mode(ChannelRecord& c) {
    machine::DosResult info = machine::dos_device_info(c.handle);
    if (!info.failed && (info.value & kInfoCharacterDevice) != 0) {
        c.flags |= flag::character_device;
        if ((info.value & kInfoConsoleOutput) != 0) c.flags |= flag::console_output;
        uint16_t raw = static_cast<uint16_t>((info.value | kInfoRawMode) & 0x00FF);
        if (machine::dos_set_device_info(c.handle, raw).failed) {
            machine::dos_close(c.handle);
            string_area_return_block(&c);
            raise_error(error::device_io_error);
        }
        c.buffer_size = kDeviceBufferSize;
    }
    if (c.direction == files::kWriting && !has(c, flag::character_device)) c.flags |= flag::cut_pending;
}

}  // namespace

SERVICE_ENTRY void channel_open(const StringValue& name, uint16_t number, int16_t record_length, uint8_t mode) {
    NOTE_STEP();
    static_cast<void>(record_length);  // every record length gets the 512-byte buffer
    const uint8_t direction = mode == kOpenForReading ? files::kReading : files::kWriting;
    const files::DeviceEntry* device = checked_open(name, number, mode, direction);
    uint16_t handle = open_handle(device != nullptr ? device->dos_name : scratch.full_name, direction);
    ChannelRecord& c = new_record(handle, number, direction, device == nullptr);
    set_device_mode(c);
    link(&c);
}

namespace {

ChannelRecord& reading_channel(uint16_t number) {
    ChannelRecord& c = open_channel_or_raise(number);
    if (c.direction != files::kReading) raise_error(error::bad_file_mode);
    return c;
}

ChannelRecord& writing_channel(uint16_t number) {
    ChannelRecord& c = open_channel_or_raise(number);
    if (c.direction != files::kWriting) raise_error(error::bad_file_mode);
    return c;
}

}  // namespace

SERVICE_ENTRY void channel_write_line_text(uint16_t number, const LineText& line) {
    NOTE_STEP();
    write_line(writing_channel(number), line.bytes, line.length);
}

SERVICE_ENTRY bool channel_next_line(uint16_t number, LineText& line, uint8_t first, uint16_t copy_to) {
    NOTE_STEP();
    ChannelRecord& in = reading_channel(number);
    if (!plain_lines(in, first, copy_to != kNoCopy ? &writing_channel(copy_to) : nullptr)) return false;
    read_line(in, line);
    return true;
}
