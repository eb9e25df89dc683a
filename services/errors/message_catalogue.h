// The message catalogue: every text a report prints, in one read-only table.
//
// Byte format: the marker "<<FMSG>>", then entries in ascending message number, each a 16-bit
// number (low byte first), the text, one 00h; the entry FFFFh ends the table and has no text.
#pragma once

#include <stdint.h>

namespace message {
constexpr uint16_t run_time_base = 0x1000;  // run-time error n has number 1000h + n
constexpr uint16_t unprintable_error = 0x10FF;
constexpr uint16_t hit_any_key = 0x8007;
constexpr uint16_t in = 0x8008;
constexpr uint16_t module = 0x800B;
constexpr uint16_t at_address = 0x800C;
constexpr uint16_t end_of_table = 0xFFFF;
}  // namespace message

// The catalogue's bytes, marker first.
extern const char kMessageCatalogue[];
extern const uint16_t kMessageCatalogueSize;

// The text of a message number, scanning from the first entry; null when the table has none
// (or before message_catalogue_setup()).
const char* message_text(uint16_t number);

// Start-up: the reports read the catalogue.
void message_catalogue_setup();
// Before a child: from here on the reports read a copy of the entries a report after the child
// can print, which lies in the part of the program kept while the child runs.
void message_catalogue_before_child();
