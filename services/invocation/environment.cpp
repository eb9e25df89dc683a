#include "services/invocation/environment.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/rules/system_rules.h"
#include "services/startup/program_state.h"
#include "services/strings/bytes.h"

namespace {

struct VariableName {
    char text[9];  // in upper case, "=" included
    uint8_t length;
};

// In the order of EnvironmentVariable. No two begin with the same letter: a string can begin with
// one name at most, the one its first letter picks.
constexpr VariableName kNames[] = {{"NO87=", 5}, {"PATH=", 5}, {"COMSPEC=", 8}};
constexpr uint8_t kVariables = sizeof(kNames) / sizeof(kNames[0]);

// Null until found: cleared at start with the rest of the tool's state.
TOOL_STATE machine::FarPtr values[kVariables];

// A byte of a string's name as it is compared with the name looked for (given in upper case).
[[gnu::always_inline]] inline uint8_t name_byte(uint8_t byte) {
    if constexpr (kRules.environment_any_case) return upper_byte(byte);
    return byte;
}

// The variable whose name begins with `first`, or kVariables for none.
[[gnu::always_inline]] inline uint8_t variable_beginning_with(uint8_t first) {
    uint8_t k = 0;
    while (k < kVariables && first != static_cast<uint8_t>(kNames[k].text[0])) ++k;
    return k;
}

// Whether the string whose second byte is at `offset` goes on as `name` does past its first letter.
bool begins_with_rest_of(uint16_t offset, uint16_t segment, const VariableName& name) {
    const char* rest = name.text + 1;
    const uint8_t length = static_cast<uint8_t>(name.length - 1);
    if constexpr (kRules.environment_any_case) {
        for (uint8_t k = 0; k < length; ++k)
            if (name_byte(machine::peek8({static_cast<uint16_t>(offset + k), segment})) !=
                static_cast<uint8_t>(rest[k]))
                return false;
        return true;
    }
    return machine::far_equal_bytes({offset, segment}, rest, length);
}

// The walk over a block that may be larger than a segment (Windows' strings, whole): as the
// walk below, each string's address normalised.
[[maybe_unused]] void environment_read_large(uint16_t segment) {
    uint32_t at = 0;
    while (at < kEnvironmentBlockLimit) {
        machine::FarPtr string = environment_at(segment, at);
        const uint8_t first = name_byte(machine::peek8(string));
        if (first == 0) break;
        const uint8_t k = variable_beginning_with(first);
        uint32_t next = at + 1;
        if (k < kVariables && values[k].segment == 0 &&
            begins_with_rest_of(static_cast<uint16_t>(string.offset + 1), string.segment, kNames[k])) {
            next = at + kNames[k].length;
            values[k] = environment_at(segment, next);
        }
        if (next >= kEnvironmentBlockLimit) return;
        at = next + environment_text_length(segment, next) + 1;
    }
}

}  // namespace

void environment_read() {
    const uint16_t segment = program.environment_segment;
    if (segment == 0) return;
    if constexpr (kRules.environment_limit > kEnvironmentLimit) {
        environment_read_large(segment);
        return;
    }
    uint16_t at = 0;
    while (at < kEnvironmentLimit) {
        const uint8_t first = name_byte(machine::peek8({at, segment}));
        if (first == 0) break;
        const uint8_t k = variable_beginning_with(first);
        // The scan for the NUL starts past the first byte, or past the name found.
        uint16_t next = static_cast<uint16_t>(at + 1);
        if (k < kVariables && values[k].segment == 0 && begins_with_rest_of(next, segment, kNames[k])) {
            next = static_cast<uint16_t>(at + kNames[k].length);
            values[k] = {next, segment};  // the first string with the name counts
        }
        // Past the string's NUL; with none before the limit, past the limit. A name found holds
        // no NUL, and may have reached the limit.
        if (next >= kEnvironmentLimit) break;
        at = static_cast<uint16_t>(
            next + machine::far_find_byte({next, segment}, 0, static_cast<uint16_t>(kEnvironmentLimit - next)) + 1);
    }
}

uint32_t environment_text_length(uint16_t segment, uint32_t at) {
    constexpr uint16_t piece = 0xFFF0;  // a normalised address reaches this far in its segment
    uint32_t length = 0;
    while (at + length < kEnvironmentBlockLimit) {
        const uint32_t left = kEnvironmentBlockLimit - at - length;
        const uint16_t count = left < piece ? static_cast<uint16_t>(left) : piece;
        const uint16_t found = machine::far_find_byte(environment_at(segment, at + length), 0, count);
        length += found;
        if (found < count) break;
    }
    return length;
}

machine::FarPtr environment_value(EnvironmentVariable variable) { return values[static_cast<uint8_t>(variable)]; }
