// The channel table: opening a channel on a name, finding it by number, closing every channel,
// and the errors of a transfer, which may take a channel out of the table.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"
#include "services/files/channel_record.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/files/text_channels.h"
#include "services/strings/bytes.h"

using files::ChannelRecord;
using files::has;
namespace flag = files::flag;

namespace {

constexpr uint16_t kHighestChannel = 255;

constexpr uint8_t kSeekFromEnd = 2;

struct ChannelTable {
    ChannelRecord* first;
    // The record close all is working on, out of the table already. A critical error inside
    // its DOS calls ends the step without a way back; the next close all drops it.
    ChannelRecord* closing;
};

// Work space of one open at a time, kept off the stack.
struct Scratch {
    char full_name[files::kFullNameSize];
};

AFTER_CHILD_STATE ChannelTable table;
TOOL_SCRATCH Scratch scratch;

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

AFTER_CHILD uint8_t transfer_error(const ChannelRecord& c, uint16_t dos_error) {
    return has(c, flag::character_device) ? files::error_for(files::kDeviceTransferErrors, dos_error)
                                          : files::error_for(files::kDiskTransferErrors, dos_error);
}

// 3Dh in compatibility mode; for writing, a missing file is created, closed and opened again,
// so that an existing file is never cut here.
uint16_t open_handle(const char* name, uint8_t direction) {
    if (direction == kOpenForReading) {
        machine::DosResult r = machine::dos_open(name, machine::dos_access::read);
        if (r.failed) raise_error(files::error_for(files::kOpenForReadingErrors, r.value));
        return r.value;
    }
    machine::DosResult r = machine::dos_open(name, machine::dos_access::write);
    if (!r.failed) return r.value;
    uint8_t number = files::error_for(files::kOpenForWritingErrors, r.value);
    if (number != 0) raise_error(number);
    r = machine::dos_create(name, 0);
    if (r.failed) raise_error(files::error_for(files::kCreateErrors, r.value));
    machine::dos_close(r.value);
    r = machine::dos_open(name, machine::dos_access::write);
    if (r.failed) raise_error(files::error_for(files::kReopenErrors, r.value));
    return r.value;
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
        if (c->direction == kOpenForWriting) {
            files::flush(*c);  // also cuts a file that never got a byte
            if (c->full_name[0] != 0) {
                machine::DosResult r = machine::dos_seek(c->handle, kSeekFromEnd, 0);
                if (r.failed) files::transfer_failed(*c, r.value);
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

namespace files {

[[noreturn]] AFTER_CHILD void transfer_failed(ChannelRecord& c, uint16_t dos_error) {
    uint8_t number = transfer_error(c, dos_error);
    if (table.closing == &c) discard(c);
    raise_error(number);
}

static_assert(errors::kept_after_child(error::device_io_error) && errors::kept_after_child(error::disk_full),
              "a close on the way to an end after a child may come up short");
[[noreturn]] AFTER_CHILD void write_came_short(ChannelRecord& c) {
    uint8_t number = has(c, flag::character_device) ? error::device_io_error : error::disk_full;
    discard(c);
    raise_error(number);
}

ChannelRecord& reading_channel(uint16_t number) {
    ChannelRecord& c = open_channel_or_raise(number);
    if (c.direction != kOpenForReading) raise_error(error::bad_file_mode);
    return c;
}

ChannelRecord& writing_channel(uint16_t number) {
    ChannelRecord& c = open_channel_or_raise(number);
    if (c.direction != kOpenForWriting) raise_error(error::bad_file_mode);
    return c;
}

}  // namespace files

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
const files::DeviceEntry* checked_open(const StringValue& name, uint16_t number, uint8_t direction) {
    if (name.length == 0) raise_error(error::bad_file_name_or_number);
    const files::DeviceEntry* device = files::device_named(name);
    if (device == nullptr) files::build_full_name(name, scratch.full_name);
    if (number == 0 || number > kHighestChannel) raise_error(error::bad_file_name_or_number);
    if (find_channel(number) != nullptr) raise_error(error::file_already_open);
    if (direction != kOpenForReading && direction != kOpenForWriting) raise_error(error::bad_file_mode);
    if (device != nullptr) {
        if (device->dos_name == nullptr) raise_error(error::device_unavailable);
        if ((device->directions & direction) == 0) raise_error(error::bad_file_mode);
    } else if (direction == kOpenForWriting && full_name_is_open(scratch.full_name)) {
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
    c->buffer_size = files::kDiskBufferSize;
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
    if (!info.failed && (info.value & machine::device_info::character_device) != 0) {
        c.flags |= flag::character_device;
        if ((info.value & machine::device_info::console_output) != 0) c.flags |= flag::console_output;
        uint16_t raw = static_cast<uint16_t>((info.value | machine::device_info::raw_mode) & 0x00FF);
        if (machine::dos_set_device_info(c.handle, raw).failed) {
            machine::dos_close(c.handle);
            string_area_return_block(&c);
            raise_error(error::device_io_error);
        }
        c.buffer_size = files::kDeviceBufferSize;
    }
    if (c.direction == kOpenForWriting && !has(c, flag::character_device)) c.flags |= flag::cut_pending;
}

}  // namespace

SERVICE_ENTRY void channel_open(const StringValue& name, uint16_t number, uint8_t mode) {
    NOTE_STEP();
    const files::DeviceEntry* device = checked_open(name, number, mode);
    uint16_t handle = open_handle(device != nullptr ? device->dos_name : scratch.full_name, mode);
    ChannelRecord& c = new_record(handle, number, mode, device == nullptr);
    set_device_mode(c);
    link(&c);
}
