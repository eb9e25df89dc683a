// How the DOS errors of the text channels' calls become the tool's error numbers.
//
// Each call has its table: rows of a DOS error (or any) and what it becomes. Some rows depend
// on the extended error (59h), which is read straight after the failing call and only on DOS
// 3.0 and later; before that it counts as none.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/errors/raise_error.h"

namespace files {

namespace dos_error = machine::dos_error;
namespace extended_error = machine::extended_error;

// How a row turns into an error number.
enum class DosErrorRule : uint8_t {
    plain,           // `error` as it stands
    create_file,     // no error: the open for writing creates the file and opens it again
    sharing,         // 70 when the extended error is a sharing or lock violation, else `error`
    directory_full,  // `error` (67) when the extended error is 52h or DOS is older than 3.0,
                     // else 75
};

constexpr uint16_t kAnyDosError = 0xFFFF;

struct DosErrorRow {
    uint16_t dos_error;  // kAnyDosError: every error not in an earlier row
    DosErrorRule rule;
    uint8_t error;
};

// 3Dh for reading, and for writing.
inline constexpr DosErrorRow kOpenForReadingErrors[] = {
    {dos_error::file_not_found, DosErrorRule::plain, error::file_not_found},
    {dos_error::path_not_found, DosErrorRule::plain, error::path_not_found},
    {dos_error::access_denied, DosErrorRule::sharing, error::path_file_access_error},
    {kAnyDosError, DosErrorRule::plain, error::file_not_found},
};
inline constexpr DosErrorRow kOpenForWritingErrors[] = {
    {dos_error::file_not_found, DosErrorRule::create_file, 0},
    {dos_error::path_not_found, DosErrorRule::plain, error::path_not_found},
    {dos_error::access_denied, DosErrorRule::sharing, error::path_file_access_error},
    {kAnyDosError, DosErrorRule::plain, error::too_many_files},
};
// 3Ch, when the open for writing found no file.
inline constexpr DosErrorRow kCreateErrors[] = {
    {dos_error::access_denied, DosErrorRule::directory_full, error::too_many_files},
    {dos_error::file_not_found, DosErrorRule::plain, error::file_not_found},
    {kAnyDosError, DosErrorRule::plain, error::too_many_files},
};
// 3Dh once more, after the create.
inline constexpr DosErrorRow kReopenErrors[] = {
    {dos_error::access_denied, DosErrorRule::sharing, error::path_file_access_error},
    {dos_error::file_not_found, DosErrorRule::plain, error::file_not_found},
    {kAnyDosError, DosErrorRule::plain, error::too_many_files},
};
// 3Fh, 40h, 42h and 3Eh on a disk file, and on a character device. Read after a child too, by
// the close on the way to every end: defined in dos_errors.cpp, below the cut (the link drops
// the mark of a table defined inline in a header).
extern const DosErrorRow kDiskTransferErrors[1];
extern const DosErrorRow kDeviceTransferErrors[1];

// The extended error of the last failed DOS call: 59h on DOS 3.0 and later, 0 before.
uint16_t last_extended_error();

// The error number for a DOS error by the table; 0 for a create_file row. Reads the extended
// error where the row asks for it, so it is called straight after the failing call.
uint8_t error_for_row(const DosErrorRow* rows, uint8_t count, uint16_t dos_error);

template <unsigned N>
inline uint8_t error_for(const DosErrorRow (&table)[N], uint16_t dos_error) {
    return error_for_row(table, N, dos_error);
}

// Critical errors (interrupt 24h). A sharing or lock violation in the extended error comes
// before the table (in dos_errors.cpp); a code not in it is 57.
enum class FailingUnit : uint8_t { any, disk, character_device };

struct CriticalErrorRow {
    uint8_t code;  // the low byte of DI
    FailingUnit unit;
    uint8_t error;
};

namespace critical_code {
constexpr uint8_t write_protected = 0x00;
constexpr uint8_t unknown_unit = 0x01;
constexpr uint8_t not_ready = 0x02;
constexpr uint8_t unknown_media = 0x07;
constexpr uint8_t out_of_paper = 0x09;
constexpr uint8_t write_fault = 0x0A;
}  // namespace critical_code

// The error number of a critical error, given the extended error read for it.
uint8_t critical_error_number(uint8_t code, bool character_device, uint16_t extended);

}  // namespace files
