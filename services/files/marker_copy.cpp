// The copy of a section's script as cmd reads lines: every line byte for byte, with its own line
// end and whatever its length, up to the end marker. Only the first bytes of a line that could
// still be the marker are held back; the rest of a line goes over as runs of the buffer.
#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/files/channel_record.h"
#include "services/files/text_channels.h"
#include "services/strings/bytes.h"

namespace {

using files::ChannelRecord;

constexpr uint8_t kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr uint8_t kLineEnd[] = {files::kCarriageReturn, files::kLineFeed};

void put_blanks(ChannelRecord& out, uint32_t count) {
    while (count != 0) {
        const uint16_t piece = count < sizeof kBlanks ? static_cast<uint16_t>(count) : sizeof kBlanks;
        files::put_run(out, kBlanks, piece);
        count -= piece;
    }
}

// The bytes without their NULs.
void put_without_nuls(ChannelRecord& out, const uint8_t* bytes, uint16_t count) {
    while (count != 0) {
        uint16_t plain = bytes_find(bytes, files::kNul, count);
        files::put_run(out, bytes, plain);
        if (plain != count) ++plain;  // the NUL
        bytes += plain;
        count = static_cast<uint16_t>(count - plain);
    }
}

// The start of a line that may still be the marker, not yet written: its leading blanks, the
// bytes that match the marker so far as they were, the blanks after a whole marker.
struct HeldStart {
    uint32_t blanks_before;
    uint8_t matched_bytes[kMarkerRoom];
    uint16_t matched;
    uint32_t blanks_after;

    void release(ChannelRecord& out) const {
        put_blanks(out, blanks_before);
        files::put_run(out, matched_bytes, matched);
        put_blanks(out, blanks_after);
    }
};

// Copies one line; true when another line follows, false at the marker or at the end of the data.
bool copy_line(ChannelRecord& in, ChannelRecord& out, const uint8_t* marker, uint16_t marker_length) {
    HeldStart held{0, {}, 0, 0};
    bool holding = true;
    bool started = false;
    while (files::byte_ready(in)) {
        started = true;
        const uint8_t* from = in.buffer + in.position;
        if (holding) {
            const uint8_t byte = *from;
            bool still_marker = true;
            if (byte == files::kNul) {
            } else if (files::is_line_end_byte(byte)) {
                if (held.matched == marker_length) return false;
                still_marker = false;
            } else if (byte == ' ') {
                if (held.matched == marker_length)
                    ++held.blanks_after;
                else if (held.matched == 0)
                    ++held.blanks_before;
                else
                    still_marker = false;
            } else if (held.matched < marker_length && upper_byte(byte) == marker[held.matched]) {
                held.matched_bytes[held.matched++] = byte;
            } else {
                still_marker = false;
            }
            if (still_marker) {
                ++in.position;
                continue;
            }
            held.release(out);
            holding = false;
        }
        const uint16_t left = static_cast<uint16_t>(in.data_end - in.position);
        const uint16_t end = files::line_end(from, left, false);
        put_without_nuls(out, from, end);
        in.position = static_cast<uint16_t>(in.position + end);
        if (end != left) {
            // A CR and the LF after it are two line ends here, which copy as the CR LF they were.
            files::put_run(out, from + end, 1);
            ++in.position;
            return true;
        }
    }
    if (holding && held.matched == marker_length) return false;
    if (holding) held.release(out);
    if (started) files::put_run(out, kLineEnd, sizeof kLineEnd);
    return false;
}

}  // namespace

SERVICE_ENTRY void channel_copy_to_marker(uint16_t from, uint16_t to, const char* upper_marker,
                                          uint16_t marker_length) {
    NOTE_STEP();
    ChannelRecord& in = files::reading_channel(from);
    ChannelRecord& out = files::writing_channel(to);
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(upper_marker);
    while (copy_line(in, out, marker, marker_length)) {}
}
