// The DOS error numbers: what AX holds when a DOS call returns with carry set (DosResult::value),
// and the extended errors of 59h. Every number the tool or one of its machines names is named
// here, once.
#pragma once

#include <stdint.h>

namespace machine::dos_error {
constexpr uint16_t invalid_function = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
constexpr uint16_t arena_damaged = 7;
constexpr uint16_t not_enough_memory = 8;
constexpr uint16_t invalid_block = 9;
constexpr uint16_t bad_format = 11;
constexpr uint16_t invalid_access = 12;
constexpr uint16_t invalid_drive = 15;
constexpr uint16_t file_exists = 0x50;
}  // namespace machine::dos_error

// 59h: the extended error of the last failed call (DOS 3.0 and later). Below 20h it is the DOS
// error itself; a critical error gives 13h plus its code.
namespace machine::extended_error {
constexpr uint16_t critical_base = 0x13;
constexpr uint16_t sharing_violation = 0x20;
constexpr uint16_t lock_violation = 0x21;
constexpr uint16_t handle_disk_full = 0x27;
constexpr uint16_t cannot_make_directory_entry = 0x52;
}  // namespace machine::extended_error
