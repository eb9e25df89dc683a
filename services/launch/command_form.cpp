/*
 * Compares the last part of an interpreter path, letter case aside, with one file name and returns
 * the matching form of command tail.
 */
#include "services/launch/command_form.h"

#include "services/startup/environment.h"
#include "services/strings/bytes.h"

const CommandForm& command_form_for(machine::FarPtr path) {
    // The file name: what follows the last folder separator or drive colon.
    uint16_t name = 0, end = 0;
    for (; end < kEnvironmentLimit; ++end) {
        uint8_t byte = machine::peek8({static_cast<uint16_t>(path.offset + end), path.segment});
        if (byte == 0) break;
        // For C:\WINDOWS\CMD.EXE `name` moves to 2, 3 and then 11; with `end` at 18, seven bytes
        // are compared.
        if (byte == '\\' || byte == '/' || byte == ':') name = static_cast<uint16_t>(end + 1);
    }
    constexpr uint16_t cmd_length = sizeof(kCmdFileName) - 1;
    // Equal lengths come first, so a longer name that merely begins alike gets the plain form.
    if (end - name != cmd_length) return kPlainForm;
    for (uint16_t k = 0; k < cmd_length; ++k) {
        uint8_t byte = machine::peek8({static_cast<uint16_t>(path.offset + name + k), path.segment});
        if (upper_byte(byte) != static_cast<uint8_t>(kCmdFileName[k])) return kPlainForm;
    }
    return kCmdForm;
}
