// A channel's buffer: filled by DOS reads, emptied by DOS writes, and the lines written into it.
#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/files/channel_record.h"
#include "services/files/text_channels.h"
#include "services/strings/bytes.h"

namespace files {

// Leaves the position at the buffer's start and the copier's NUL search undone.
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

}  // namespace files

namespace {

using files::ChannelRecord;
using files::has;

constexpr uint8_t kLineEnd[] = {files::kCarriageReturn, files::kLineFeed};

// Bytes of a line, then CR LF, into the buffer in runs. A character device gets no Ctrl-Z and is
// flushed after every line.
void write_line(ChannelRecord& c, const uint8_t* bytes, uint16_t length) {
    const bool device = has(c, files::flag::character_device);
    while (length != 0) {
        uint16_t run = device ? bytes_find(bytes, files::kCtrlZ, length) : length;
        files::put_run(c, bytes, run);
        if (run != length) ++run;  // the Ctrl-Z
        bytes += run;
        length = static_cast<uint16_t>(length - run);
    }
    files::put_run(c, kLineEnd, sizeof kLineEnd);
    if (device) files::flush(c);
}

}  // namespace

SERVICE_ENTRY void channel_write_line_text(uint16_t number, const LineText& line) {
    NOTE_STEP();
    write_line(files::writing_channel(number), line.bytes, line.length);
}
