// What the text channels' files share: a channel's record, its buffer and the table's errors.
// The table (channel_table.cpp) opens and closes channels; the buffered transfers
// (channel_buffers.cpp) fill and empty a record's buffer; the line reader (line_reader.cpp), the
// run copier (run_copier.cpp) and, as cmd reads lines, the copy up to the end marker
// (marker_copy.cpp) take lines out of a reading channel's buffer.
#pragma once

#include <stdint.h>

#include "services/files/full_name.h"
#include "services/files/text_channels.h"
#include "services/rules/system_rules.h"
#include "services/strings/bytes.h"

namespace files {

constexpr uint16_t kDiskBufferSize = 512;
constexpr uint16_t kDeviceBufferSize = 1;  // every byte a DOS transfer of its own

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kNul = 0x00;

// The bytes of a line the reader gathers before it joins them to a string value.
constexpr uint16_t kLineWorkAreaSize = 255;

namespace flag {
constexpr uint8_t more_data = 0x01;
constexpr uint8_t cut_pending = 0x02;
constexpr uint8_t character_device = 0x04;
constexpr uint8_t console_output = 0x08;
}  // namespace flag

struct ChannelRecord {
    ChannelRecord* next;  // the channel table, in the order of opening
    uint8_t number;
    uint8_t direction;  // kOpenForReading or kOpenForWriting
    uint16_t handle;
    uint8_t flags;
    uint16_t buffer_size;
    uint16_t position;   // reading: the next byte to hand out; writing: the bytes waiting
    uint16_t data_end;   // reading: the bytes the last read gave, or where a disk file's first Ctrl-Z lies
    uint16_t plain_end;  // reading: the buffer's first NUL at or after where the copy last looked for
                         // one (data_end when none); 0 after a read, where the copy has not looked
    uint8_t buffer[kDiskBufferSize];
    char full_name[kFullNameSize];  // empty for a named device, a file's otherwise
};

inline bool has(const ChannelRecord& c, uint8_t bit) { return (c.flags & bit) != 0; }

// --- the table (channel_table.cpp) ---

// The record of open channel `number` in that direction; a number not open is error 52, one
// open in the other direction error 54.
ChannelRecord& reading_channel(uint16_t number);
ChannelRecord& writing_channel(uint16_t number);
// A read, write or seek that DOS refused. A channel that close all has taken out of the table
// is closed and dropped first, so that the end of the tool does not come back to it.
[[noreturn]] void transfer_failed(ChannelRecord& c, uint16_t dos_error);
// A write that came up short: the channel goes at once, without the rest of its buffer.
[[noreturn]] void write_came_short(ChannelRecord& c);

// --- buffered transfers (channel_buffers.cpp) ---

// Reads the next buffer; false when the data has ended. A buffer that holds a Ctrl-Z is the
// last: the data ends there.
bool refill(ChannelRecord& c);
// True when a byte is there to take at the position, reading the next buffer when this one is
// used up. Data ends at a read that returns nothing or at a disk file's first Ctrl-Z, which
// stays where it is.
inline bool byte_ready(ChannelRecord& c) { return c.position < c.data_end || refill(c); }
// Writes the bytes waiting (and first cuts a file opened for writing).
void flush(ChannelRecord& c);
// The bytes into the buffer, flushed each time it is full.
void put_run(ChannelRecord& c, const uint8_t* bytes, uint16_t count);

// --- lines (line_reader.cpp, run_copier.cpp, marker_copy.cpp) ---

// As cmd reads lines, a CR and an LF each end a line.
[[gnu::always_inline]] inline bool is_line_end_byte(uint8_t byte) {
    return byte == kCarriageReturn || byte == kLineFeed;
}
// Where the line that goes on at `from` ends in the `left` bytes there: at the first CR that is
// not right after an LF of the line (`after_line_feed`: the line's last byte before `from` is
// one); `left` when there is none. As cmd reads lines, at the first CR or LF. In place in its
// callers, which run it for every line.
[[gnu::always_inline]] inline uint16_t line_end(const uint8_t* from, uint16_t left, bool after_line_feed) {
    if constexpr (kRules.cmd_lines) {
        uint16_t end = 0;
        while (end != left && !is_line_end_byte(from[end])) ++end;
        return end;
    }
    uint16_t end = bytes_find(from, kCarriageReturn, left);
    while (end != left && (end != 0 ? from[end - 1] == kLineFeed : after_line_feed)) {
        ++end;
        end = static_cast<uint16_t>(end + bytes_find(from + end, kCarriageReturn, static_cast<uint16_t>(left - end)));
    }
    return end;
}

// As cmd reads lines: passes over the lines of `in` whose first byte other than a blank or a NUL,
// upper-cased, is not `first`, whatever their length, and their leading blanks and NULs; true at
// the next line's first such byte, false when the data has ended.
bool pass_lines_not_beginning_with(ChannelRecord& in, uint8_t first);

// Passes over the lines of `in` that are seen at once never to begin with `first`, or copies
// them to `out` when it is given (see channel_next_line). True when it stopped at another line,
// false when the data has ended.
bool pass_plain_lines(ChannelRecord& in, uint8_t first, ChannelRecord* out);

}  // namespace files
