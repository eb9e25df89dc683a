// The line reader: the next line of a reading channel, handed over where it lies.
#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/files/channel_record.h"
#include "services/files/text_channels.h"
#include "services/strings/bytes.h"

namespace {

using files::ChannelRecord;
using files::kLineWorkAreaSize;

// Work space of one read at a time, kept off the stack.
struct Scratch {
    uint8_t line[kLineWorkAreaSize];
};

TOOL_SCRATCH Scratch scratch;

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
            uint16_t plain = bytes_find(bytes, files::kNul, piece);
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

// Past the CR that ended a line, and the LF right after it; as cmd reads lines, past an LF
// alone too.
void take_line_end(ChannelRecord& c) {
    if constexpr (kRules.cmd_lines)
        if (c.buffer[c.position] == files::kLineFeed) {
            ++c.position;
            return;
        }
    ++c.position;
    if (files::byte_ready(c) && c.buffer[c.position] == files::kLineFeed) ++c.position;
}

// Passes over the rest of the line at the position, whatever its length, and its line end.
void pass_over_rest_of_line(ChannelRecord& c) {
    while (files::byte_ready(c)) {
        const uint16_t left = static_cast<uint16_t>(c.data_end - c.position);
        const uint16_t end = files::line_end(c.buffer + c.position, left, false);
        c.position = static_cast<uint16_t>(c.position + end);
        if (end != left) {
            take_line_end(c);
            return;
        }
    }
}

// Reads one line into `line`, a byte being ready. A CR ends the line and takes an LF right after
// it along; an LF is part of the line, and so is a CR right after it; NULs are dropped; the end of
// the data ends the line too. A line that ends at a CR with a byte after it in the buffer and
// holds no NUL reads as the bytes it is: it is handed over where it lies, and its line end is
// taken without a look past the buffer, which could refill it. Any other line is gathered in the
// work area, in runs; one that outgrows it becomes the value of `line.long_line`. Always
// inlined into channel_pass_to_line, which reads every line.
// As cmd reads lines, with `pass_over_too_long`, a line too long for a string value is passed
// over to its end instead (false), as no tag line a caller looks for can be one.
[[gnu::always_inline]] inline bool read_line(ChannelRecord& c, LineText& line, bool pass_over_too_long) {
    StringValue& joined = line.long_line;
    if (joined.bytes != nullptr) string_clear(joined);
    LineGatherer gathered{joined, 0};
    bool after_line_feed = false;  // the line's last byte so far is an LF
    do {
        const uint8_t* from = c.buffer + c.position;
        const uint16_t left = static_cast<uint16_t>(c.data_end - c.position);
        const uint16_t end = files::line_end(from, left, after_line_feed);
        if (end + 1 < left && gathered.held == 0 && joined.length == 0 && !bytes_has(from, files::kNul, end)) {
            line.bytes = from;
            line.length = end;
            c.position = static_cast<uint16_t>(c.position + end + 1);
            if (from[end + 1] == files::kLineFeed && (!kRules.cmd_lines || from[end] == files::kCarriageReturn))
                ++c.position;
            return true;
        }
        if constexpr (kRules.cmd_lines)
            if (pass_over_too_long && uint32_t{joined.length} + gathered.held + end > kMaxStringLength) {
                pass_over_rest_of_line(c);
                return false;
            }
        gathered.add_run(from, end);
        c.position = static_cast<uint16_t>(c.position + end);
        if (end != left) {
            take_line_end(c);
            break;
        }
        after_line_feed = from[end - 1] == files::kLineFeed;  // the line goes on in the next buffer
    } while (files::byte_ready(c));
    if (joined.length != 0) gathered.join();
    line.bytes = scratch.line;
    line.length = gathered.held;
    if (joined.length != 0) {
        line.bytes = joined.bytes;
        line.length = joined.length;
    }
    return true;
}

}  // namespace

SERVICE_ENTRY bool channel_pass_to_line(uint16_t number, LineText& line, uint8_t first, uint16_t copy_to) {
    NOTE_STEP();
    ChannelRecord& in = files::reading_channel(number);
    if constexpr (kRules.cmd_lines) {
        ChannelRecord* out = copy_to != kNoCopy ? &files::writing_channel(copy_to) : nullptr;
        do {
            if (!files::pass_plain_lines(in, first, out)) return false;
        } while (!read_line(in, line, first != kEveryLine));
        return true;
    }
    if (!files::pass_plain_lines(in, first, copy_to != kNoCopy ? &files::writing_channel(copy_to) : nullptr))
        return false;
    read_line(in, line, false);
    return true;
}

SERVICE_ENTRY void channel_pass_over_opening(uint16_t number, const uint8_t* bytes, uint16_t count) {
    NOTE_STEP();
    ChannelRecord& c = files::reading_channel(number);
    if (files::byte_ready(c) && c.data_end - c.position >= count && bytes_equal(c.buffer + c.position, bytes, count))
        c.position = static_cast<uint16_t>(c.position + count);
}
