#include "services/invocation/environment_expansion.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/invocation/environment.h"
#include "services/startup/program_state.h"
#include "services/strings/bytes.h"

namespace {

// The block offset of the value of the first string whose name is `name` (any case: the
// expansion is cmd.exe's, on Windows), or kEnvironmentBlockLimit for none.
uint32_t value_of(uint16_t segment, const uint8_t* name, uint16_t length) {
    uint32_t at = 0;
    while (at < kEnvironmentBlockLimit && machine::peek8(environment_at(segment, at)) != 0) {
        uint16_t k = 0;
        while (k < length && at + k < kEnvironmentBlockLimit &&
               upper_byte(machine::peek8(environment_at(segment, at + k))) == upper_byte(name[k]))
            ++k;
        const uint32_t after = at + k;
        if (k == length && after < kEnvironmentBlockLimit && machine::peek8(environment_at(segment, after)) == '=')
            return after + 1;
        at = after + environment_text_length(segment, after) + 1;
    }
    return kEnvironmentBlockLimit;
}

// Appends the value at block offset `at`, up to its NUL, a piece at a time. A value that the
// string space cannot hold in the text (Windows' values reach 96 KB of UTF-8) ends the program
// with "Out of string space" before any of it is taken.
void append_value(StringValue& target, uint16_t segment, uint32_t at) {
    uint8_t piece[64];
    uint32_t left = environment_text_length(segment, at);
    if (target.length + left > kMaxStringLength) raise_error(error::out_of_string_space);
    while (left != 0) {
        const uint16_t n = left < sizeof piece ? static_cast<uint16_t>(left) : static_cast<uint16_t>(sizeof piece);
        machine::far_copy_bytes(piece, environment_at(segment, at), n);
        string_append(target, piece, n);
        at += n;
        left -= n;
    }
}

}  // namespace

void environment_expand(StringValue& target, const StringValue& source) {
    string_clear(target);
    const uint16_t segment = program.environment_segment;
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
        const uint32_t value = segment != 0 && name_length != 0 ? value_of(segment, source.bytes + at + 1, name_length)
                                                                : kEnvironmentBlockLimit;
        if (value == kEnvironmentBlockLimit) {
            at = static_cast<uint16_t>(close + 1);
            continue;
        }
        string_append(target, source.bytes + from, static_cast<uint16_t>(at - from));
        append_value(target, segment, value);
        from = at = static_cast<uint16_t>(close + 1);
    }
    string_append(target, source.bytes + from, static_cast<uint16_t>(source.length - from));
}
