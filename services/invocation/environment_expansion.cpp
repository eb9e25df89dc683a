#include "services/invocation/environment_expansion.h"

#include "platform/machine.h"
#include "services/invocation/environment.h"
#include "services/startup/program_state.h"
#include "services/strings/bytes.h"

namespace {

// The value of the first string whose name is `name` (any case: the expansion is cmd.exe's, on
// Windows), or a null FarPtr.
machine::FarPtr value_of(const uint8_t* name, uint16_t length) {
    const uint16_t segment = program.environment_segment;
    if (segment == 0) return {0, 0};
    uint16_t at = 0;
    while (at < kEnvironmentLimit && machine::peek8({at, segment}) != 0) {
        uint16_t k = 0;
        while (k < length && static_cast<uint16_t>(at + k) < kEnvironmentLimit &&
               upper_byte(machine::peek8({static_cast<uint16_t>(at + k), segment})) == upper_byte(name[k]))
            ++k;
        const uint16_t after = static_cast<uint16_t>(at + k);
        if (k == length && after < kEnvironmentLimit && machine::peek8({after, segment}) == '=')
            return {static_cast<uint16_t>(after + 1), segment};
        at = static_cast<uint16_t>(
            at + machine::far_find_byte({at, segment}, 0, static_cast<uint16_t>(kEnvironmentLimit - at)) + 1);
    }
    return {0, 0};
}

// Appends the far NUL-ended text, a piece at a time.
void append_far_text(StringValue& target, machine::FarPtr text) {
    uint8_t piece[64];
    for (;;) {
        uint16_t room = static_cast<uint16_t>(kEnvironmentLimit - text.offset);
        if (room > sizeof piece) room = sizeof piece;
        uint16_t n = machine::far_find_byte(text, 0, room);
        machine::far_copy_bytes(piece, text, n);
        string_append(target, piece, n);
        if (n < room || room < sizeof piece) return;
        text.offset = static_cast<uint16_t>(text.offset + n);
    }
}

}  // namespace

void environment_expand(StringValue& target, const StringValue& source) {
    string_clear(target);
    uint16_t from = 0, at = 0;
    while (at < source.length) {
        if (source.bytes[at] != '%') {
            ++at;
            continue;
        }
        const uint16_t rest = static_cast<uint16_t>(source.length - at - 1);
        const uint16_t close = static_cast<uint16_t>(at + 1 + bytes_find(source.bytes + at + 1, '%', rest));
        if (close == source.length) break;  // a "%" without a closing one stays
        const uint16_t name_length = static_cast<uint16_t>(close - at - 1);
        machine::FarPtr value = name_length != 0 ? value_of(source.bytes + at + 1, name_length) : machine::FarPtr{0, 0};
        if (value.segment == 0) {
            at = static_cast<uint16_t>(close + 1);
            continue;
        }
        string_append(target, source.bytes + from, static_cast<uint16_t>(at - from));
        append_far_text(target, value);
        from = at = static_cast<uint16_t>(close + 1);
    }
    string_append(target, source.bytes + from, static_cast<uint16_t>(source.length - from));
}
