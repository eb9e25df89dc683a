// Every message of the catalogue, in one list: the error numbers (error::, raise_error.h), the
// other message numbers (message::, message_catalogue.h) and the catalogue's bytes
// (message_catalogue.cpp) are all made from it, so no number exists without its text.
// The catalogue is the system's own, whole: the texts no step of this tool raises stay in it.
//
// In ascending message number, the catalogue's order (a build-time check holds it):
//   RUN_TIME(name, n, text)     run-time error n, which the tool raises: error::name, message
//                               1000h + n
//   ERROR(name, number, text)   an internal or start-up error the tool raises: error::name, its
//                               own message number
//   TEXT(name, number, text)    any other text: message::name. The texts of the report itself,
//                               and the numbers no step raises, kept with the rest (the system
//                               faults: 9A00h + (nnnn - 6000) for fault Rnnnn; the tool makes no
//                               system fault report)
#pragma once

// clang-format off
#define MESSAGE_LIST(RUN_TIME, ERROR, TEXT)                                       \
    TEXT(syntax_error, 0x1002, "Syntax error")                                    \
    TEXT(return_without_call, 0x1003, "Return without a call")                    \
    TEXT(out_of_data, 0x1004, "Out of data")                                      \
    RUN_TIME(illegal_function_call, 5, "Illegal function call")                   \
    RUN_TIME(overflow, 6, "Overflow")                                             \
    RUN_TIME(out_of_memory, 7, "Out of memory")                                   \
    TEXT(subscript_out_of_range, 0x1009, "Subscript out of range")                \
    TEXT(duplicate_definition, 0x100A, "Duplicate definition")                    \
    RUN_TIME(division_by_zero, 11, "Division by zero")                            \
    TEXT(type_mismatch, 0x100D, "Type mismatch")                                  \
    RUN_TIME(out_of_string_space, 14, "Out of string space")                      \
    TEXT(string_too_long, 0x100F, "String too long")                              \
    TEXT(string_formula_too_complex, 0x1010, "String formula too complex")        \
    TEXT(cannot_continue, 0x1011, "Cannot continue")                              \
    TEXT(function_not_defined, 0x1012, "Function not defined")                    \
    TEXT(no_resume, 0x1013, "No resume")                                          \
    TEXT(resume_without_error, 0x1014, "Resume without error")                    \
    RUN_TIME(device_timeout, 24, "Device timeout")                                \
    RUN_TIME(device_fault, 25, "Device fault")                                    \
    RUN_TIME(out_of_paper, 27, "Out of paper")                                    \
    TEXT(field_overflow, 0x1032, "Field overflow")                                \
    TEXT(internal_error, 0x1033, "Internal error")                                \
    RUN_TIME(bad_file_name_or_number, 52, "Bad file name or number")              \
    RUN_TIME(file_not_found, 53, "File not found")                                \
    RUN_TIME(bad_file_mode, 54, "Bad file mode")                                  \
    RUN_TIME(file_already_open, 55, "File already open")                          \
    RUN_TIME(device_io_error, 57, "Device I/O error")                             \
    TEXT(file_already_exists, 0x103A, "File already exists")                      \
    TEXT(bad_record_length, 0x103B, "Bad record length")                          \
    RUN_TIME(disk_full, 61, "Disk full")                                          \
    /* No step reads past the end: the end test and the read are one (false at the end). */ \
    TEXT(input_past_end, 0x103E, "Input past end of file")                        \
    TEXT(bad_record_number, 0x103F, "Bad record number")                          \
    RUN_TIME(bad_file_name, 64, "Bad file name")                                  \
    RUN_TIME(too_many_files, 67, "Too many files")                                \
    RUN_TIME(device_unavailable, 68, "Device unavailable")                        \
    TEXT(communication_buffer_overflow, 0x1045, "Communication buffer overflow")  \
    RUN_TIME(permission_denied, 70, "Permission denied")                          \
    RUN_TIME(disk_not_ready, 71, "Disk not ready")                                \
    RUN_TIME(disk_media_error, 72, "Disk-media error")                            \
    TEXT(feature_unavailable, 0x1049, "Feature unavailable")                      \
    TEXT(rename_across_disks, 0x104A, "Rename across disks")                      \
    RUN_TIME(path_file_access_error, 75, "Path/File access error")                \
    RUN_TIME(path_not_found, 76, "Path not found")                                \
    TEXT(unprintable_error, 0x10FF, "Unprintable error")                          \
    /* Texts of the report itself. */                                             \
    TEXT(hit_any_key, 0x8007, "Hit any key to return to system")                  \
    TEXT(in, 0x8008, " in ")                                                      \
    TEXT(module, 0x800B, "module ")                                               \
    TEXT(at_address, 0x800C, " at address ")                                      \
    /* Internal errors: the services found their own state unusable. */          \
    ERROR(internal_string_area, 0x9000, "String space corrupt")                   \
    TEXT(not_enough_stack, 0x9005, "Not enough stack space")                      \
    TEXT(channel_table_corrupt, 0x9007, "Channel table corrupt")                  \
    /* Start-up errors: the short report. */                                      \
    ERROR(startup_requires_dos_2_10, 0x9800, "Requires DOS 2.10 or later")        \
    TEXT(startup_stack_does_not_fit, 0x9801, "Stack does not fit in memory")      \
    ERROR(startup_out_of_memory, 0x9802, "Out of memory")                         \
    ERROR(startup_memory_arena, 0x9803, "DOS memory-arena error")                 \
    ERROR(startup_far_heap_corrupt, 0x9804, "Far heap corrupt")                   \
    /* System faults and their heading. */                                        \
    TEXT(fault_r6000, 0x9A00, "R6000 - stack overflow")                           \
    TEXT(fault_r6001, 0x9A01, "R6001 - null pointer assignment")                  \
    TEXT(fault_r6002, 0x9A02, "R6002 - floating-point support not loaded")        \
    TEXT(fault_r6003, 0x9A03, "R6003 - integer divide by 0")                      \
    TEXT(fault_r6005, 0x9A05, "R6005 - not enough memory on exec")                \
    TEXT(fault_r6008, 0x9A08, "R6008 - not enough space for arguments")           \
    TEXT(fault_r6009, 0x9A09, "R6009 - not enough space for environment")         \
    TEXT(fault_r6012, 0x9A0C, "R6012 - illegal near pointer use")                 \
    TEXT(fault_r6016, 0x9A10, "R6016 - not enough space for thread data")         \
    TEXT(system_fault, 0x9AFF, "system fault ")
// clang-format on
