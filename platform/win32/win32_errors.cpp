// Win32 errors as DOS sees them: the one table from a failed Windows call to the DOS error, the
// critical error or the short write that the tool expects of DOS.
#include "platform/machine.h"
#include "platform/win32/win32_internal.h"

namespace {

using win32::ErrorMeaning;
using win32::Meaning;

struct ErrorRow {
    DWORD win32_error;
    ErrorMeaning meaning;
};

// DOS errors: 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle, 8 not enough memory, 11 bad format, 12 invalid access, 15 invalid drive,
// 50h file exists. Sharing and lock violations are DOS's 5 with the extended error 20h or 21h,
// as DOS gives them to a program in compatibility mode. Critical codes: 0 write-protected,
// 2 not ready, 9 out of paper, 0Ah write fault, 0Bh read fault, 0Ch general failure; their
// extended error is 13h + the code.
constexpr ErrorRow kErrors[] = {
    {ERROR_FILE_NOT_FOUND, {Meaning::dos_error, 2, 2, 0}},
    {ERROR_PATH_NOT_FOUND, {Meaning::dos_error, 3, 3, 0}},
    {ERROR_BAD_NETPATH, {Meaning::dos_error, 3, 3, 0}},
    {ERROR_BAD_PATHNAME, {Meaning::dos_error, 3, 3, 0}},
    {ERROR_DIRECTORY, {Meaning::dos_error, 3, 3, 0}},
    {ERROR_INVALID_NAME, {Meaning::dos_error, 2, 2, 0}},
    {ERROR_FILENAME_EXCED_RANGE, {Meaning::dos_error, 2, 2, 0}},
    {ERROR_TOO_MANY_OPEN_FILES, {Meaning::dos_error, 4, 4, 0}},
    {ERROR_ACCESS_DENIED, {Meaning::dos_error, 5, 5, 0}},
    {ERROR_INVALID_HANDLE, {Meaning::dos_error, 6, 6, 0}},
    {ERROR_NOT_ENOUGH_MEMORY, {Meaning::dos_error, 8, 8, 0}},
    {ERROR_OUTOFMEMORY, {Meaning::dos_error, 8, 8, 0}},
    {ERROR_BAD_FORMAT, {Meaning::dos_error, 11, 11, 0}},
    {ERROR_BAD_EXE_FORMAT, {Meaning::dos_error, 11, 11, 0}},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, {Meaning::dos_error, 11, 11, 0}},
    {ERROR_INVALID_ACCESS, {Meaning::dos_error, 12, 12, 0}},
    {ERROR_INVALID_DRIVE, {Meaning::dos_error, 15, 15, 0}},
    {ERROR_FILE_EXISTS, {Meaning::dos_error, 0x50, 0x50, 0}},
    {ERROR_ALREADY_EXISTS, {Meaning::dos_error, 0x50, 0x50, 0}},
    {ERROR_SHARING_VIOLATION, {Meaning::dos_error, 5, 0x20, 0}},
    {ERROR_LOCK_VIOLATION, {Meaning::dos_error, 5, 0x21, 0}},
    {ERROR_DISK_FULL, {Meaning::disk_full, 0, 0x27, 0}},
    {ERROR_HANDLE_DISK_FULL, {Meaning::disk_full, 0, 0x27, 0}},
    {ERROR_WRITE_PROTECT, {Meaning::critical_error, 0, 0x13, 0x00}},
    {ERROR_NOT_READY, {Meaning::critical_error, 0, 0x15, 0x02}},
    {ERROR_OUT_OF_PAPER, {Meaning::critical_error, 0, 0x1C, 0x09}},
    {ERROR_WRITE_FAULT, {Meaning::critical_error, 0, 0x1D, 0x0A}},
    {ERROR_READ_FAULT, {Meaning::critical_error, 0, 0x1E, 0x0B}},
    {ERROR_GEN_FAILURE, {Meaning::critical_error, 0, 0x1F, 0x0C}},
};

// Any other failure: access denied, the answer DOS gives for what it will not do.
constexpr ErrorMeaning kOtherError = {Meaning::dos_error, 5, 5, 0};

uint16_t last_extended_error = 0;

}  // namespace

namespace win32 {

ErrorMeaning meaning_of(DWORD win32_error) {
    for (const ErrorRow& row : kErrors)
        if (row.win32_error == win32_error) return row.meaning;
    return kOtherError;
}

void set_extended_error(uint16_t extended) { last_extended_error = extended; }

machine::DosResult fail_dos(uint16_t dos_error) {
    last_extended_error = dos_error;
    return {true, dos_error};
}

machine::DosResult fail_with(DWORD win32_error, bool character_device) {
    ErrorMeaning m = meaning_of(win32_error);
    last_extended_error = m.extended;
    if (m.meaning == Meaning::critical_error) tool::critical_error(m.critical, character_device);
    // A full disk outside a write (a create, an open): DOS has no room for the entry.
    if (m.meaning == Meaning::disk_full) return {true, 5};
    return {true, m.dos_error};
}

}  // namespace win32

namespace machine {

// 59h: the extended error of the last failed call.
uint16_t dos_extended_error() { return last_extended_error; }

}  // namespace machine
