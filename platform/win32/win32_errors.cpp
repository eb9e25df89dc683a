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

namespace e = machine::dos_error;
namespace x = machine::extended_error;

constexpr ErrorMeaning dos(uint16_t error) { return {Meaning::dos_error, error, error, 0}; }
// Sharing and lock violations are DOS's 5 with the extended error 20h or 21h, as DOS gives them
// to a program in compatibility mode.
constexpr ErrorMeaning dos(uint16_t error, uint16_t extended) { return {Meaning::dos_error, error, extended, 0}; }
constexpr ErrorMeaning disk_full() { return {Meaning::disk_full, 0, x::handle_disk_full, 0}; }
// Critical codes: 0 write-protected, 2 not ready, 9 out of paper, 0Ah write fault, 0Bh read
// fault, 0Ch general failure; their extended error is 13h + the code.
constexpr ErrorMeaning critical(uint8_t code) {
    return {Meaning::critical_error, 0, static_cast<uint16_t>(x::critical_base + code), code};
}

constexpr ErrorRow kErrors[] = {
    {ERROR_FILE_NOT_FOUND, dos(e::file_not_found)},
    {ERROR_PATH_NOT_FOUND, dos(e::path_not_found)},
    {ERROR_BAD_NETPATH, dos(e::path_not_found)},
    {ERROR_BAD_PATHNAME, dos(e::path_not_found)},
    {ERROR_DIRECTORY, dos(e::path_not_found)},
    {ERROR_INVALID_NAME, dos(e::file_not_found)},
    {ERROR_FILENAME_EXCED_RANGE, dos(e::file_not_found)},
    {ERROR_TOO_MANY_OPEN_FILES, dos(e::too_many_open_files)},
    {ERROR_ACCESS_DENIED, dos(e::access_denied)},
    {ERROR_INVALID_HANDLE, dos(e::invalid_handle)},
    {ERROR_NOT_ENOUGH_MEMORY, dos(e::not_enough_memory)},
    {ERROR_OUTOFMEMORY, dos(e::not_enough_memory)},
    {ERROR_BAD_FORMAT, dos(e::bad_format)},
    {ERROR_BAD_EXE_FORMAT, dos(e::bad_format)},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, dos(e::bad_format)},
    {ERROR_INVALID_ACCESS, dos(e::invalid_access)},
    {ERROR_INVALID_DRIVE, dos(e::invalid_drive)},
    {ERROR_FILE_EXISTS, dos(e::file_exists)},
    {ERROR_ALREADY_EXISTS, dos(e::file_exists)},
    {ERROR_SHARING_VIOLATION, dos(e::access_denied, x::sharing_violation)},
    {ERROR_LOCK_VIOLATION, dos(e::access_denied, x::lock_violation)},
    {ERROR_DISK_FULL, disk_full()},
    {ERROR_HANDLE_DISK_FULL, disk_full()},
    {ERROR_WRITE_PROTECT, critical(0x00)},
    {ERROR_NOT_READY, critical(0x02)},
    {ERROR_OUT_OF_PAPER, critical(0x09)},
    {ERROR_WRITE_FAULT, critical(0x0A)},
    {ERROR_READ_FAULT, critical(0x0B)},
    {ERROR_GEN_FAILURE, critical(0x0C)},
};

// Any other failure: access denied, the answer DOS gives for what it will not do.
constexpr ErrorMeaning kOtherError = dos(e::access_denied);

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
    if (m.meaning == Meaning::disk_full) return {true, machine::dos_error::access_denied};
    return {true, m.dos_error};
}

}  // namespace win32

namespace machine {

// 59h: the extended error of the last failed call.
uint16_t dos_extended_error() { return last_extended_error; }

}  // namespace machine
