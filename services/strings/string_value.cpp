// Operations on string values. Each result is built in fresh room of the string area and then
// adopted by its target, so a target may also be one of the sources.
#include "services/strings/string_value.h"

#include "services/errors/raise_error.h"
#include "services/strings/bytes.h"
#include "services/strings/string_area.h"

namespace {

void set_bytes(StringValue& target, const uint8_t* bytes, uint16_t length) {
    if (length == 0) {
        strings::area_release(target);
        return;
    }
    strings::area_set(target, bytes, length);
}

}  // namespace

SERVICE_ENTRY void string_set_upper_cased(StringValue& target, const uint8_t* bytes, uint16_t length) {
    NOTE_STEP();
    set_bytes(target, bytes, length);
    for (uint8_t *at = target.bytes, *end = at + length; at != end; ++at)
        if (is_lower_letter(*at)) *at = static_cast<uint8_t>(*at - 0x20);
}

SERVICE_ENTRY void string_set(StringValue& target, const uint8_t* bytes, uint16_t length) {
    NOTE_STEP();
    set_bytes(target, bytes, length);
}

void string_clear(StringValue& target) { strings::area_release(target); }

SERVICE_ENTRY void string_append(StringValue& target, const uint8_t* bytes, uint16_t length) {
    NOTE_STEP();
    const uint16_t had = target.length;
    if (uint32_t(had) + length > kMaxStringLength) raise_error(error::illegal_function_call);
    if (length == 0) return;
    uint16_t total = static_cast<uint16_t>(had + length);
    if (!strings::area_grow_in_place(target, total)) {
        // The old bytes as they lie after a compaction that the new entry may have needed.
        const uint8_t* old = strings::area_take(target, total, &bytes);
        bytes_copy(target.bytes, old, had);
    }
    // The new bytes lie past every byte the given ones can be (the target's own, another value,
    // the target's entry just given up, a text outside the area): a forward copy is safe.
    bytes_copy(target.bytes + had, bytes, length);
    target.length = total;
}

uint16_t string_find_bytes(const StringValue& in, const uint8_t* what, uint16_t n) {
    if (n != 0)
        for (uint16_t at = 0; at + n <= in.length; ++at)
            if (bytes_equal(in.bytes + at, what, n)) return at;
    return in.length;
}

uint16_t string_find_byte(const StringValue& in, uint8_t byte) { return bytes_find(in.bytes, byte, in.length); }
