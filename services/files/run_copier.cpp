// The run copier: the lines of a reading channel that no caller needs to look at, passed over
// or copied to a writing channel as runs of the buffer, unread.
#include "services/files/channel_record.h"
#include "services/files/text_channels.h"
#include "services/strings/bytes.h"

namespace {

using files::ChannelRecord;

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
        while (k < limit && (buffer[k] == ' ' || buffer[k] == files::kNul)) ++k;
        if (k == limit || upper_byte_in_place(buffer[k]) == first) break;
        const uint16_t end = static_cast<uint16_t>(at + files::line_end(buffer + at, limit - at, false));
        if (end + 1 >= limit || buffer[end + 1] != files::kLineFeed || end - at > files::kLineWorkAreaSize) break;
        at = static_cast<uint16_t>(end + 2);
    }
    return at;
}

}  // namespace

namespace files {

// A copied line lies before the buffer's first NUL from where the copy looks: the buffer is
// searched for it once, when the copy first looks at it, and again only past a NUL. A character
// device to write to gets every line on its own, flushed after it.
bool pass_lines_not_beginning_with(ChannelRecord& in, uint8_t first) {
    bool at_line_start = true;
    while (byte_ready(in)) {
        const uint8_t* from = in.buffer + in.position;
        if (at_line_start) {
            if (*from == ' ' || *from == kNul) {
                ++in.position;
                continue;
            }
            if (upper_byte(*from) == first) return true;
            at_line_start = false;
        }
        const uint16_t left = static_cast<uint16_t>(in.data_end - in.position);
        const uint16_t end = line_end(from, left, false);
        in.position = static_cast<uint16_t>(in.position + end);
        if (end != left) {
            ++in.position;  // a CR and the LF after it are two line ends here: the second ends an empty line
            at_line_start = true;
        }
    }
    return false;
}

bool pass_plain_lines(ChannelRecord& in, uint8_t first, ChannelRecord* out) {
    if (first == kEveryLine || (out != nullptr && has(*out, flag::character_device))) return byte_ready(in);
    if constexpr (kRules.cmd_lines)
        if (out == nullptr) return pass_lines_not_beginning_with(in, first);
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

}  // namespace files
