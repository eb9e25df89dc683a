// The message catalogue: every text a report prints, in one read-only table, made from
// message_list.h when the program is built.
//
// Byte format: the marker "<<FMSG>>", then entries in ascending message number, each a 16-bit
// number (low byte first), the text, one 00h; the entry FFFFh ends the table and has no text.
#pragma once

#include <stdint.h>

#include "services/errors/message_list.h"

namespace message {
constexpr uint16_t run_time_base = 0x1000;  // run-time error n has number 1000h + n
constexpr uint16_t end_of_table = 0xFFFF;
// The numbers of the texts that are not an error number the tool raises.
#define MESSAGE_NUMBER_OF_RUN_TIME(name, n, text)
#define MESSAGE_NUMBER_OF_ERROR(name, number, text)
#define MESSAGE_NUMBER_OF_TEXT(name, number, text) constexpr uint16_t name = number;
MESSAGE_LIST(MESSAGE_NUMBER_OF_RUN_TIME, MESSAGE_NUMBER_OF_ERROR, MESSAGE_NUMBER_OF_TEXT)
#undef MESSAGE_NUMBER_OF_RUN_TIME
#undef MESSAGE_NUMBER_OF_ERROR
#undef MESSAGE_NUMBER_OF_TEXT
}  // namespace message

// The catalogue's making and reading, within the errors area (the tests read its bytes too).
namespace errors {

// Every entry of the catalogue, in its order.
struct MessageEntry {
    uint16_t number;
    const char* text;
};
#define MESSAGE_ENTRY_OF_RUN_TIME(name, n, text) {message::run_time_base + n, text},
#define MESSAGE_ENTRY_OF_ENTRY(name, number, text) {number, text},
constexpr MessageEntry kMessageEntries[] = {
    MESSAGE_LIST(MESSAGE_ENTRY_OF_RUN_TIME, MESSAGE_ENTRY_OF_ENTRY, MESSAGE_ENTRY_OF_ENTRY)};
#undef MESSAGE_ENTRY_OF_RUN_TIME
#undef MESSAGE_ENTRY_OF_ENTRY
constexpr uint16_t kMessageCount = sizeof(kMessageEntries) / sizeof(kMessageEntries[0]);

constexpr uint16_t kCatalogueMarkerLength = 8;

// An entry's bytes: its number, its text and 00h.
constexpr uint16_t catalogue_entry_size(const char* text) {
    uint16_t size = 3;
    while (*text++) ++size;
    return size;
}
// The marker, every entry, the end entry.
constexpr uint16_t catalogue_size() {
    uint16_t size = kCatalogueMarkerLength + 2;
    for (const MessageEntry& entry : kMessageEntries)
        size = static_cast<uint16_t>(size + catalogue_entry_size(entry.text));
    return size;
}
constexpr uint16_t kMessageCatalogueSize = catalogue_size();

// The catalogue's bytes, marker first.
struct MessageCatalogue {
    char bytes[kMessageCatalogueSize];
};
extern const MessageCatalogue kMessageCatalogue;

// The text of a message number, scanning from the first entry; null when the table has none
// (or before message_catalogue_setup()).
const char* message_text(uint16_t number);

}  // namespace errors

// Start-up: the reports read the catalogue.
void message_catalogue_setup();
// Before a child: from here on the reports read a copy of the entries a report after the child
// can print, which lies in the part of the program kept while the child runs.
void message_catalogue_before_child();
