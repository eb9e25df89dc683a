// DOS errors and critical errors as error numbers.
#include "services/files/dos_errors.h"
#include "platform/tool_state.h"

#include "platform/machine.h"
#include "services/errors/after_child_messages.h"
#include "services/startup/program_state.h"

namespace files {

namespace {

// Only the major number is compared with this, so 3.0 passes and any 2.x does not.
constexpr uint8_t kFirstDosWithExtendedError = 3;

bool dos_has_extended_error() { return program.dos_version.major >= kFirstDosWithExtendedError; }

// The 0 that stands for no extended error matches neither value, so on an older DOS this is false.
bool is_sharing_conflict(uint16_t extended) {
    return extended == extended_error::sharing_violation || extended == extended_error::lock_violation;
}

// Critical errors: a critical error may meet any call, after a child too.
AFTER_CHILD_DATA constexpr CriticalErrorRow kCriticalErrors[] = {
    {critical_code::write_protected, FailingUnit::any, error::permission_denied},
    {critical_code::unknown_unit, FailingUnit::any, error::device_unavailable},
    {critical_code::out_of_paper, FailingUnit::any, error::out_of_paper},
    {critical_code::write_fault, FailingUnit::any, error::device_fault},
    {critical_code::not_ready, FailingUnit::disk, error::disk_not_ready},
    {critical_code::unknown_media, FailingUnit::disk, error::disk_media_error},
    {critical_code::not_ready, FailingUnit::character_device, error::device_timeout},
};

}  // namespace

// The size is written out to agree with the extern declaration in the header, from which error_for
// takes its row count; a new row means changing both.
AFTER_CHILD_DATA constexpr DosErrorRow kDiskTransferErrors[1] = {
    {kAnyDosError, DosErrorRule::sharing, error::path_file_access_error},
};
AFTER_CHILD_DATA constexpr DosErrorRow kDeviceTransferErrors[1] = {
    {kAnyDosError, DosErrorRule::plain, error::device_io_error},
};

// Read after a child: every number these tables, and the rules beside them, can give has its text
// among the messages kept for a report after a child.
template <typename Row, unsigned N>
constexpr bool every_error_kept(const Row (&rows)[N]) {
    // Only the numbers written in rows are seen here; those the functions below return on their
    // own are named one by one in the assertion.
    for (const Row& row : rows)
        if (!errors::kept_after_child(row.error)) return false;
    return true;
}
static_assert(every_error_kept(kCriticalErrors) && every_error_kept(kDiskTransferErrors) &&
                  every_error_kept(kDeviceTransferErrors) && errors::kept_after_child(error::permission_denied) &&
                  errors::kept_after_child(error::device_io_error),
              "a critical error or a failing close after a child reports these");

AFTER_CHILD uint16_t last_extended_error() { return dos_has_extended_error() ? machine::dos_extended_error() : 0; }

// The first matching row decides, so a kAnyDosError row hides whatever follows it. With
// kOpenForWritingErrors, access_denied passes two rows and stops at the sharing row: a lock
// violation gives permission_denied, anything else path_file_access_error.
AFTER_CHILD uint8_t error_for_row(const DosErrorRow* rows, uint8_t count, uint16_t dos_error) {
    for (uint8_t k = 0; k < count; ++k) {
        const DosErrorRow& row = rows[k];
        if (row.dos_error != kAnyDosError && row.dos_error != dos_error) continue;
        switch (row.rule) {
        case DosErrorRule::plain:
        // A create_file row carries 0, which open_handle takes as the signal to create the file.
        case DosErrorRule::create_file: return row.error;
        case DosErrorRule::sharing:
            return is_sharing_conflict(last_extended_error()) ? error::permission_denied : row.error;
        case DosErrorRule::directory_full:
            // Tested apart, because the 0 read on an older DOS would otherwise fail the comparison
            // below and give path_file_access_error.
            if (!dos_has_extended_error()) return row.error;
            return last_extended_error() == extended_error::cannot_make_directory_entry ? row.error
                                                                                        : error::path_file_access_error;
        }
    }
    return error::device_io_error;  // every table ends with a row for any error
}

// The extended error comes in as an argument because critical_error makes other DOS calls before
// this one.
AFTER_CHILD uint8_t critical_error_number(uint8_t code, bool character_device, uint16_t extended) {
    if (is_sharing_conflict(extended)) return error::permission_denied;
    FailingUnit unit = character_device ? FailingUnit::character_device : FailingUnit::disk;
    // not_ready has a row for each unit, so the unit picks disk_not_ready or device_timeout;
    // unknown_media on a character device matches no row and falls through.
    for (const CriticalErrorRow& row : kCriticalErrors)
        if (row.code == code && (row.unit == FailingUnit::any || row.unit == unit)) return row.error;
    return error::device_io_error;
}

}  // namespace files
