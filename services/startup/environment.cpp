#include "services/startup/environment.h"

#include "platform/machine.h"
#include "services/startup/program_state.h"
#include "services/startup/system_rules.h"
#include "services/strings/bytes.h"

namespace {

// A byte of a string's name as it is compared with the name looked for (given in upper case).
[[gnu::always_inline]] inline uint8_t name_byte(uint8_t byte) {
    if constexpr (kRules.environment_any_case) return upper_byte(byte);
    return byte;
}

}  // namespace

machine::FarPtr environment_find(const char* name, uint16_t name_length) {
    const uint16_t segment = program.environment_segment;
    if (segment == 0) return {0, 0};
    uint16_t at = 0;
    while (at < kEnvironmentLimit && machine::peek8({at, segment}) != 0) {
        uint16_t i = 0;
        while (i < name_length &&
               name_byte(machine::peek8({static_cast<uint16_t>(at + i), segment})) == static_cast<uint8_t>(name[i]))
            ++i;
        if (i == name_length) return {static_cast<uint16_t>(at + i), segment};
        // Past the string's NUL; with none before the limit, past the limit.
        at = static_cast<uint16_t>(
            at + machine::far_find_byte({at, segment}, 0, static_cast<uint16_t>(kEnvironmentLimit - at)) + 1);
    }
    return {0, 0};
}
