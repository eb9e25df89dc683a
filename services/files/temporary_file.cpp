#include "services/files/temporary_file.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/errors/raise_error.h"
#include "services/files/dos_errors.h"
#include "services/files/full_name.h"
#include "services/rules/system_rules.h"
#include "services/strings/bytes.h"

namespace {

// The full name of the file made, empty while there is none.
TOOL_STATE char made[files::kFullNameSize];

constexpr uint16_t kNormalFile = 0x00;  // no attribute
constexpr uint8_t kReadAccess = 0x00;
// The line on standard error, before the file's full name, when the file cannot be removed.
constexpr char kNotRemoved[] = "Script file not removed: ";

}  // namespace

SERVICE_ENTRY void temporary_file_create(StringValue& name, const char* extension) {
    NOTE_STEP();
    if constexpr (kRules.own_script_file) {
        machine::DosResult r =
            machine::windows_create_unique_file(kOwnScriptFilePrefix, extension, made, files::kFullNameSize);
        if (r.failed) {
            // Whatever the failed call left in the buffer, a later removal must find no name
            // there.
            made[0] = 0;
            // A 0 from the first table means an open for writing would go on to create the file,
            // so the creation table then gives the number.
            uint8_t number = files::error_for(files::kOpenForWritingErrors, r.value);
            raise_error(number != 0 ? number : files::error_for(files::kCreateErrors, r.value));
        }
        string_set(name, reinterpret_cast<const uint8_t*>(made), static_cast<uint16_t>(text_length(made)));
    } else {
        static_cast<void>(name);
        static_cast<void>(extension);
    }
}

AFTER_CHILD void temporary_file_remove() {
    if constexpr (kRules.own_script_file) {
        if (made[0] == 0) return;
        machine::DosResult r = machine::dos_delete(made);
        // A script may have made its own file read-only: the attribute goes, then the file.
        if (r.failed && r.value == files::dos_error::access_denied &&
            !machine::dos_set_attributes(made, kNormalFile).failed)
            r = machine::dos_delete(made);
        // A delete may be answered well and leave the file (a system that unlinks at the close,
        // and fails there): a file that still opens is there. (One only marked for deletion, open
        // elsewhere, does not open, and goes with the last close.)
        bool stays =
            r.failed && r.value != files::dos_error::file_not_found && r.value != files::dos_error::path_not_found;
        if (!r.failed) {
            machine::DosResult open = machine::dos_open(made, kReadAccess);
            if (!open.failed) {
                machine::dos_close(open.value);
                stays = true;
            }
        }
        // Gone already is gone; a file that stays is named, so that its user can remove it.
        if (stays) {
            machine::windows_error_output(reinterpret_cast<const uint8_t*>(kNotRemoved), sizeof kNotRemoved - 1);
            machine::windows_error_output(reinterpret_cast<const uint8_t*>(made), text_length(made));
            machine::windows_error_output(reinterpret_cast<const uint8_t*>("\r\n"), 2);
        }
        made[0] = 0;
    }
}
