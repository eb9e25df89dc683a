#include "services/startup/environment.h"

#include "platform/machine.h"
#include "services/startup/program_state.h"

namespace {
// An environment block never exceeds 32 KB; the scan stops there whatever the block holds.
constexpr uint16_t kEnvironmentLimit = 0x8000;
}  // namespace

machine::FarPtr environment_find(const char* name, uint16_t name_length) {
    if (program.environment_segment == 0) return {0, 0};
    uint16_t at = 0;
    while (at < kEnvironmentLimit && machine::peek8({at, program.environment_segment}) != 0) {
        uint16_t i = 0;
        while (i < name_length && machine::peek8({static_cast<uint16_t>(at + i), program.environment_segment}) ==
                                      static_cast<uint8_t>(name[i]))
            ++i;
        if (i == name_length) return {static_cast<uint16_t>(at + i), program.environment_segment};
        while (at < kEnvironmentLimit && machine::peek8({at, program.environment_segment}) != 0) ++at;
        ++at;
    }
    return {0, 0};
}
