// Text channels: numbered files and devices, read or written one line at a time.
//
// A channel number (1 to 255) is opened on a name for reading or for writing, read or written
// line by line through a buffer of its own (512 bytes for a disk file, 1 byte for a character
// device) and closed by close all. Lines read end at a carriage return (with a line feed after
// it belonging to the line end); data ends at a read that returns nothing or, on a disk file, at
// the first Ctrl-Z. Lines written get CR LF. A file opened for writing keeps its old content
// until its first flush, which cuts it to zero length. Every failure raises its error number.
//
// Named devices (see full_name.h for the device words): a name "KYBD:...", "SCRN:...", etc. is
// opened as the DOS device the device table names ("CON", "COM1", "LPT1", ...), in the
// directions the table allows; the text after the ":" is not used. DOS reports such a handle
// as a character device, so it runs in raw mode, one byte per DOS transfer, like any character
// device reached through a file name.
#pragma once

#include <stdint.h>

#include "services/strings/string_value.h"

// Modes of channel_open; as bits, also the directions a named device may be opened in.
constexpr uint8_t kOpenForReading = 1;
constexpr uint8_t kOpenForWriting = 2;

// --- entries ---------------------------------------------------------------------------------
// The runner opens with channel_open, reads and writes with channel_pass_to_line,
// channel_next_line, channel_copy_lines and channel_write_line_text.

// Opens channel `number` on `name` for reading (mode 1) or writing (mode 2), with a buffer of
// 512 bytes. A mode other than 1 or 2 is error 54.
void channel_open(const StringValue& name, uint16_t number, uint8_t mode);
// A line as the reader left it: `bytes` and `length`. One that reads as the bytes it is (its CR
// in the channel's buffer with a byte after it, no NUL) stays in that buffer; another that fits
// the 255-byte work area is gathered there, not copied into the string area; a longer one is
// the value `long_line`, whose bytes move like any string value's. Either way `bytes` holds
// until the next call of a channel entry or of one that may allocate a string.
struct LineText {
    StringValue long_line;
    const uint8_t* bytes;
    uint16_t length;
};
// Passes over the lines that can be seen at once never to begin with `first` (upper-cased, after
// their leading blanks), unread, and reads the next line into `line`: for a caller that only
// looks for such a line. With `copy_to`, the lines passed over are copied to that channel, where
// their bytes read and written with CR LF are the bytes they were (see channel_copy_lines). A
// line that could raise an error when read is always read. False, with nothing read, when no
// more data can be read: the end test and the read in one. A channel open for writing is
// error 54.
constexpr uint8_t kEveryLine = 0;
constexpr uint16_t kNoCopy = 0;
bool channel_pass_to_line(uint16_t number, LineText& line, uint8_t first, uint16_t copy_to = kNoCopy);
// The next line into `line`, whatever it begins with; false at the end, as above.
inline bool channel_next_line(uint16_t number, LineText& line) {
    return channel_pass_to_line(number, line, kEveryLine);
}
// Copies the lines of channel `from` that are seen at once to be their own output and never to
// begin with `first` to channel `to`, as runs of bytes, in the same 512-byte writes as
// channel_write_line_text; then reads the next line into `line` for the caller to look at.
// False, with nothing read, when no more data can be read.
inline bool channel_copy_lines(uint16_t from, uint16_t to, LineText& line, uint8_t first) {
    return channel_pass_to_line(from, line, first, to);
}
// As cmd reads lines, before the first read: passes over the bytes given when the data begins
// with them (a byte order mark, which opens no line); otherwise leaves the data as it is.
void channel_pass_over_opening(uint16_t number, const uint8_t* bytes, uint16_t count);
// As cmd reads lines: copies the lines of channel `from` to channel `to` byte for byte, each
// with the line end it had (CR LF, LF or CR) and whatever its length, NULs dropped, up to the
// first line that normalised (blanks at either end off, "a" to "z" upper-cased) is
// `upper_marker`, which is not copied, or the end of the data; a last line without a line end
// gets CR LF. The marker holds at most kMarkerRoom bytes.
constexpr uint16_t kMarkerRoom = 16;
void channel_copy_to_marker(uint16_t from, uint16_t to, const char* upper_marker, uint16_t marker_length);
// The line's bytes, then CR LF.
void channel_write_line_text(uint16_t number, const LineText& line);
// Flushes and closes every open channel; afterwards none is open.
void channels_close_all();

// --- start-up and termination ----------------------------------------------------------------

// Start-up: an empty channel table.
void channels_setup();
// Every end of the tool: close all. A channel whose flush or close fails is dropped before its
// error is raised, so a failure here cannot come back to the same channel.
void channels_close_all_at_end();
