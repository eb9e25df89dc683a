#include "services/errors/message_catalogue.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"

namespace errors {

namespace {

constexpr bool entries_ascend() {
    for (uint16_t k = 1; k < kMessageCount; ++k)
        if (kMessageEntries[k].number <= kMessageEntries[k - 1].number) return false;
    return true;
}
static_assert(entries_ascend(), "the catalogue lists its messages in ascending number, each once");

// The catalogue's bytes, in the format message_catalogue.h gives, made when the program is built:
// the same bytes as a literal table, with every number beside its text in message_list.h.
constexpr MessageCatalogue catalogue() {
    MessageCatalogue made{};
    uint16_t at = 0;
    for (const char* marker = "<<FMSG>>"; *marker; ++marker) made.bytes[at++] = *marker;
    for (const MessageEntry& entry : kMessageEntries) {
        made.bytes[at++] = static_cast<char>(entry.number & 0xFF);
        made.bytes[at++] = static_cast<char>(entry.number >> 8);
        for (const char* text = entry.text; *text; ++text) made.bytes[at++] = *text;
        made.bytes[at++] = 0;
    }
    made.bytes[at++] = static_cast<char>(0xFF);
    made.bytes[at++] = static_cast<char>(0xFF);
    return made;
}

}  // namespace

extern constexpr MessageCatalogue kMessageCatalogue = catalogue();

namespace {

constexpr uint8_t kAfterChildCount = sizeof(kAfterChildMessages) / sizeof(kAfterChildMessages[0]);

constexpr uint16_t number_at(uint16_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(kMessageCatalogue.bytes[at]) |
                                 static_cast<uint8_t>(kMessageCatalogue.bytes[at + 1]) << 8);
}

// The bytes of the entry at `at` (number, text, 00h).
constexpr uint16_t size_at(uint16_t at) {
    uint16_t size = 3;
    while (kMessageCatalogue.bytes[at + size - 1] != 0) ++size;
    return size;
}

// The kept entries as runs of neighbours in the catalogue, found when the program is built: the
// copy is then a few block copies.
struct Run {
    uint16_t offset;
    uint16_t size;
};
struct Runs {
    Run run[kAfterChildCount];
    uint8_t count;
    uint8_t found;     // entries of kAfterChildMessages met, in their order
    uint16_t entries;  // their bytes
};

constexpr Runs kept_runs() {
    Runs runs{};
    bool in_run = false;
    for (uint16_t at = kCatalogueMarkerLength; number_at(at) != message::end_of_table;
         at = static_cast<uint16_t>(at + size_at(at))) {
        bool kept = runs.found < kAfterChildCount && number_at(at) == kAfterChildMessages[runs.found];
        if (kept) {
            ++runs.found;
            runs.entries = static_cast<uint16_t>(runs.entries + size_at(at));
            if (in_run)
                runs.run[runs.count - 1].size = static_cast<uint16_t>(runs.run[runs.count - 1].size + size_at(at));
            else
                runs.run[runs.count++] = {at, size_at(at)};
        }
        in_run = kept;
    }
    return runs;
}

constexpr Runs kKeptRuns = kept_runs();
static_assert(kKeptRuns.found == kAfterChildCount,
              "every message after a child has a text in the catalogue, and the list is in its order");

AFTER_CHILD_SCRATCH char kept_entries[kKeptRuns.entries + 2];  // and the end of the table
// The entries message_text() scans: the catalogue's, past the marker, and from the give-back
// before a child on, the kept copy.
AFTER_CHILD_STATE const char* entries;

}  // namespace

AFTER_CHILD const char* message_text(uint16_t number) {
    const char* at = entries;
    if (at == nullptr) return nullptr;
    for (;;) {
        uint16_t entry = static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | (static_cast<uint8_t>(at[1]) << 8));
        if (entry == message::end_of_table) return nullptr;
        at += 2;
        if (entry == number) return at;
        while (*at) ++at;
        ++at;
    }
}

}  // namespace errors

void message_catalogue_setup() { errors::entries = errors::kMessageCatalogue.bytes + errors::kCatalogueMarkerLength; }

void message_catalogue_before_child() {
    using namespace errors;
    char* to = kept_entries;
    for (uint8_t k = 0; k < kKeptRuns.count; ++k) {
        machine::copy_bytes(to, kMessageCatalogue.bytes + kKeptRuns.run[k].offset, kKeptRuns.run[k].size);
        to += kKeptRuns.run[k].size;
    }
    to[0] = to[1] = static_cast<char>(0xFF);
    entries = kept_entries;
}
