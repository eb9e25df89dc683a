#include "services/invocation/environment_expansion.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/invocation/environment.h"
#include "services/startup/program_state.h"
#include "services/strings/bytes.h"

namespace {

// The bytes of the block read at most: all of Windows' block, which may run past a segment.
constexpr uint32_t kBlockLimit =
    kRules.environment_limit > kEnvironmentLimit ? kRules.environment_limit : kEnvironmentLimit;

// The address of byte `at` of the block: normalised (offset below 16) where the block may be
// larger than a segment, so that 64 KB from it lie within its segment.
machine::FarPtr block_at(uint16_t segment, uint32_t at) {
    if constexpr (kBlockLimit > kEnvironmentLimit)
        return {static_cast<uint16_t>(at & 0x0F), static_cast<uint16_t>(segment + (at >> 4))};
    return {static_cast<uint16_t>(at), segment};
}

// The count of bytes from `at` up to the first NUL, or up to the block's limit where there is
// none; looked for a segment's worth at a time.
uint32_t text_length(uint16_t segment, uint32_t at) {
    constexpr uint16_t piece = 0xFFF0;  // a normalised address reaches this far in its segment
    uint32_t length = 0;
    while (at + length < kBlockLimit) {
        const uint32_t left = kBlockLimit - at - length;
        const uint16_t count = left < piece ? static_cast<uint16_t>(left) : piece;
        const uint16_t found = machine::far_find_byte(block_at(segment, at + length), 0, count);
        length += found;
        if (found < count) break;
    }
    return length;
}

// The block offset of the value of the first string whose name is `name` (any case: the
// expansion is cmd.exe's, on Windows), or kBlockLimit for none.
uint32_t value_of(uint16_t segment, const uint8_t* name, uint16_t length) {
    uint32_t at = 0;
    while (at < kBlockLimit && machine::peek8(block_at(segment, at)) != 0) {
        uint16_t k = 0;
        while (k < length && at + k < kBlockLimit &&
               upper_byte(machine::peek8(block_at(segment, at + k))) == upper_byte(name[k]))
            ++k;
        const uint32_t after = at + k;
        if (k == length && after < kBlockLimit && machine::peek8(block_at(segment, after)) == '=') return after + 1;
        at = after + text_length(segment, after) + 1;
    }
    return kBlockLimit;
}

// Appends the value at block offset `at`, up to its NUL, a piece at a time. A value that the
// string space cannot hold in the text (Windows' values reach 96 KB of UTF-8) ends the program
// with "Out of string space" before any of it is taken.
void append_value(StringValue& target, uint16_t segment, uint32_t at) {
    uint8_t piece[64];
    uint32_t left = text_length(segment, at);
    if (target.length + left > kMaxStringLength) raise_error(error::out_of_string_space);
    while (left != 0) {
        const uint16_t n = left < sizeof piece ? static_cast<uint16_t>(left) : static_cast<uint16_t>(sizeof piece);
        machine::far_copy_bytes(piece, block_at(segment, at), n);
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
        const uint32_t value =
            segment != 0 && name_length != 0 ? value_of(segment, source.bytes + at + 1, name_length) : kBlockLimit;
        if (value == kBlockLimit) {
            at = static_cast<uint16_t>(close + 1);
            continue;
        }
        string_append(target, source.bytes + from, static_cast<uint16_t>(at - from));
        append_value(target, segment, value);
        from = at = static_cast<uint16_t>(close + 1);
    }
    string_append(target, source.bytes + from, static_cast<uint16_t>(source.length - from));
}
