// The string area: the contents of every string value, and the fixed blocks of the text
// channels, in the part of the data segment above the stack.
//
// Strings grow upwards from the start of the area; every entry is a header naming the
// descriptor that owns it, then the bytes. A value that is replaced or cleared leaves its entry
// without an owner, and compaction, run only when room is short (or before a child on Windows),
// slides the owned entries down and tells each owner where its bytes went. Blocks grow downwards from the
// end of the area and never move; the space between the two is free.
#include "services/strings/string_area.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/after_child_messages.h"
#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"

namespace {

struct Entry {
    StringValue* owner;  // null once the value moved on
    uint16_t capacity;   // bytes that follow the header
};

constexpr uint16_t kAlign = alignof(Entry);

// As aligned as an entry, so that a record placed after its header is aligned for pointers.
struct alignas(kAlign) Block {
    uint16_t size;  // the whole block, header included
    uint16_t in_use;
};

struct Area {
    uint8_t* begin;
    uint8_t* free;   // first byte above the last string entry
    uint8_t* floor;  // lowest block; blocks lie in [floor, end)
    uint8_t* end;
};

AFTER_CHILD_STATE Area area;

uint16_t rounded(uint32_t size) { return static_cast<uint16_t>((size + kAlign - 1) & ~uint32_t(kAlign - 1)); }
uint16_t entry_size(uint16_t capacity) { return rounded(sizeof(Entry) + capacity); }
Entry* entry_of(const uint8_t* bytes) { return reinterpret_cast<Entry*>(const_cast<uint8_t*>(bytes) - sizeof(Entry)); }
uint8_t* bytes_of(Entry* entry) { return reinterpret_cast<uint8_t*>(entry) + sizeof(Entry); }
[[gnu::always_inline]] inline uint32_t room() { return static_cast<uint32_t>(area.floor - area.free); }

}  // namespace

SERVICE_ENTRY void string_area_setup(uint16_t begin, uint16_t end) {
    NOTE_STEP();
    // Both ends on the alignment of entries and blocks; counted in 32 bits, so that a begin near
    // the top of the segment cannot wrap round.
    const uint32_t first = (uint32_t(begin) + kAlign - 1) & ~uint32_t(kAlign - 1);
    const uint16_t last = static_cast<uint16_t>(end & ~(kAlign - 1));
    if (last < first + entry_size(0)) raise_error(error::out_of_memory);
    area.begin = machine::near_pointer(static_cast<uint16_t>(first));
    area.free = area.begin;
    area.end = machine::near_pointer(last);
    area.floor = area.end;
}

uint16_t string_area_compact() {
    uint8_t* to = area.begin;
    for (uint8_t* at = area.begin; at < area.free;) {
        Entry* entry = reinterpret_cast<Entry*>(at);
        uint16_t size = entry_size(entry->capacity);
        if (entry->owner) {
            if (to != at) {
                bytes_move(to, at, size);
                Entry* moved = reinterpret_cast<Entry*>(to);
                moved->owner->bytes = bytes_of(moved);
            }
            to += size;
        }
        at += size;
    }
    area.free = to;
    return machine::near_offset(area.free);
}

static_assert(errors::kept_after_child(error::internal_string_area),
              "the end moves after the catalogue's kept copy is made");
void string_area_set_end(uint16_t end) {
    uint8_t* new_end = machine::near_pointer(static_cast<uint16_t>(end & ~(kAlign - 1)));
    // Blocks never move, so the end only moves while none is taken.
    if (area.floor != area.end || new_end < area.free) raise_error(error::internal_string_area);
    area.end = new_end;
    area.floor = new_end;
}

void* string_area_take_block(uint16_t size) {
    uint16_t need = rounded(uint32_t(size) + sizeof(Block));
    for (uint8_t* at = area.floor; at < area.end;) {
        Block* block = reinterpret_cast<Block*>(at);
        if (!block->in_use && block->size == need) {
            block->in_use = 1;
            return block + 1;
        }
        at += block->size;
    }
    if (room() < need) string_area_compact();
    if (room() < need) return nullptr;
    area.floor -= need;
    Block* block = reinterpret_cast<Block*>(area.floor);
    block->size = need;
    block->in_use = 1;
    return block + 1;
}

AFTER_CHILD void string_area_return_block(void* pointer) {
    if (!pointer) return;
    reinterpret_cast<Block*>(pointer)[-1].in_use = 0;
    while (area.floor < area.end) {
        Block* lowest = reinterpret_cast<Block*>(area.floor);
        if (lowest->in_use) break;
        area.floor += lowest->size;
    }
}

// --- the entries behind string values ------------------------------------------------------

namespace {

bool in_strings(const uint8_t* pointer) { return pointer >= area.begin && pointer < area.free; }

// Where `pointer` lies inside an owned entry, so that it can be found again after compaction.
struct Anchor {
    StringValue* owner;
    uint16_t delta;
};

Anchor anchor_for(const uint8_t* pointer) {
    if (!pointer || !in_strings(pointer)) return {nullptr, 0};
    for (uint8_t* at = area.begin; at < area.free;) {
        Entry* entry = reinterpret_cast<Entry*>(at);
        uint8_t* next = at + entry_size(entry->capacity);
        if (pointer < next) return {entry->owner, static_cast<uint16_t>(pointer - bytes_of(entry))};
        at = next;
    }
    return {nullptr, 0};
}

// Compaction when room is short; returns `source` where the compaction left it (moved along
// when it points into an owned entry). Error 14 when there is still no room.
[[gnu::noinline]] const uint8_t* make_room(uint16_t need, const uint8_t* source) {
    Anchor anchor = anchor_for(source);
    string_area_compact();
    if (anchor.owner) source = anchor.owner->bytes + anchor.delta;
    if (room() < need) raise_error(error::out_of_string_space);
    return source;
}

// The entry of area_take; `source` is moved along in place, so that it can stay in a register.
[[gnu::always_inline]] inline uint8_t* take(StringValue& owner, uint16_t capacity, const uint8_t*& source) {
    uint16_t need = entry_size(capacity);
    if (room() < need) source = make_room(need, source);
    Entry* entry = reinterpret_cast<Entry*>(area.free);
    area.free += need;
    entry->owner = &owner;
    entry->capacity = capacity;
    uint8_t* old = owner.bytes;
    if (old) entry_of(old)->owner = nullptr;
    owner.bytes = bytes_of(entry);
    owner.length = capacity;
    return old;
}

}  // namespace

namespace strings {

uint8_t* area_take(StringValue& owner, uint16_t capacity, const uint8_t** source) {
    return take(owner, capacity, *source);
}

void area_set(StringValue& owner, const uint8_t* bytes, uint16_t length) {
    take(owner, length, bytes);
    bytes_copy(owner.bytes, bytes, length);
}

void area_release(StringValue& owner) {
    if (owner.bytes) entry_of(owner.bytes)->owner = nullptr;
    owner.bytes = nullptr;
    owner.length = 0;
}

bool area_grow_in_place(StringValue& owner, uint16_t length) {
    if (!owner.bytes) return false;
    Entry* entry = entry_of(owner.bytes);
    if (length <= entry->capacity) return true;
    uint8_t* at = reinterpret_cast<uint8_t*>(entry);
    if (at + entry_size(entry->capacity) != area.free) return false;
    uint16_t grown = entry_size(length);
    if (uint32_t(area.floor - at) < grown) return false;
    area.free = at + grown;
    entry->capacity = static_cast<uint16_t>(grown - sizeof(Entry));
    return true;
}

}  // namespace strings
