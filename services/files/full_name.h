// Names given to an open: the device test, and the full name of a file.
//
// A name whose first four characters (upper-cased) are a device word and whose fifth is ":"
// names a device; every other name names a file and is brought to its full name before DOS
// sees it: drive, ":", the path from the root, upper case, "." and ".." resolved, each part
// 8.3, at most 129 characters. On Windows the name is a Windows path, which Windows itself
// resolves: its full name is the name as given. Two channels are on the same file when their
// full names are equal, byte for byte.
#pragma once

#include <stdint.h>

#include "services/files/text_channels.h"
#include "services/rules/system_rules.h"
#include "services/strings/string_value.h"

namespace files {

// A DOS name's part holds at most 8 characters before its dot.
constexpr uint8_t kBaseLimit = 8;
// A folder separator in a name as given: DOS takes "/" as "\".
[[gnu::always_inline]] inline bool is_separator(uint8_t byte) { return byte == '\\' || byte == '/'; }

// A named device. Its channel is a DOS handle on the DOS device `dos_name`, opened like a file;
// what follows the ":" in the name is not used. A device without a DOS name is not available:
// every open of it fails with error 68.
//   KYBD  reads the console device CON (the keyboard, whatever standard input is);
//   SCRN, CONS  write to CON (the screen, whatever standard output is);
//   COM1, COM2  the serial ports COM1 and COM2;  LPT1..LPT3  the printers LPT1..LPT3.
struct DeviceEntry {
    char word[5];
    uint8_t directions;
    const char* dos_name;
};

// The system's whole device list, kept whole though the tool opens only a batch file and its
// script file: a batch file named "SCRN:X" is a device that cannot be read, never a file.
inline constexpr DeviceEntry kDevices[] = {
    {"KYBD", kOpenForReading, "CON"},
    {"SCRN", kOpenForWriting, "CON"},
    {"CONS", kOpenForWriting, "CON"},
    {"COM1", kOpenForReading | kOpenForWriting, "COM1"},
    {"COM2", kOpenForReading | kOpenForWriting, "COM2"},
    {"LPT1", kOpenForWriting, "LPT1"},
    {"LPT2", kOpenForWriting, "LPT2"},
    {"LPT3", kOpenForWriting, "LPT3"},
    {"PIPE", 0, nullptr},
};

// The device the name begins with, or null when the name names a file.
const DeviceEntry* device_named(const StringValue& name);

constexpr uint16_t kFullNameLimit = kRules.full_name_limit;
constexpr uint16_t kFullNameSize = kFullNameLimit + 1;  // with the closing NUL

// Brings a file name to its full name, NUL-terminated in `full`. Error 64 for a name that breaks
// a rule (on Windows: a NUL in it, or more bytes than the limit), 68 when DOS cannot give the
// current directory of the drive. Nothing else is changed.
// The current drive (19h) and directory (47h) are asked only where the name needs them.
void build_full_name(const StringValue& name, char (&full)[kFullNameSize]);

}  // namespace files
