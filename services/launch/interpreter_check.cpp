// DOS's load and execute takes any file for a program: a batch file or a text named as COMSPEC
// runs as code, and a device named as COMSPEC hangs the machine. And a critical error met by the
// load itself comes while vector 24h is DOS's again, so DOS prompts, and Abort ends the tool with
// exit code 0 and no report. All are caught here first, while the tool's own critical-error
// handler is in place.
#include "services/launch/interpreter_check.h"

#include "services/errors/raise_error.h"

namespace {

constexpr uint16_t kPathRoom = 128;  // DOS's buffer for a program's name, its NUL included

// An extension's first four bytes as one word, its letters in lower case: the three letters and
// the NUL after them.
constexpr uint32_t kLowerCaseLetters = 0x00202020;
constexpr uint32_t letters(const char (&text)[4]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16;
}

// A byte that ends an extension's search from the name's end: its "." or a folder or drive
// separator before it.
bool is_part_end(char byte) { return byte == '.' || byte == '\\' || byte == '/' || byte == ':'; }

}  // namespace

void check_interpreter(machine::FarPtr path) {
    // Three bytes more than a name may hold: an extension's four bytes are read as one word.
    char name[kPathRoom + 3];
    // A name longer than DOS takes names no file; a critical error of the open reaches the tool's
    // handler, which reports it; every other failure is the failed start it foretells.
    machine::DosResult opened = {true, 0};
    const uint16_t length = machine::far_find_byte(path, 0, kPathRoom);
    if (length != kPathRoom) {
        machine::far_copy_bytes(name, path, static_cast<uint16_t>(length + 1));
        // The extension follows the last "." of the last part; a name with no extension (or a
        // "." and none) goes to DOS as it is.
        const char* extension = name + length;
        while (extension != name && !is_part_end(extension[-1])) --extension;
        uint32_t found = 0;
        if (extension != name && extension[-1] == '.' && extension != name + length) {
            __builtin_memcpy(&found, extension, sizeof found);
            found |= kLowerCaseLetters;
        }
        if (found == 0 || found == letters("com") || found == letters("exe"))
            opened = machine::dos_open(name, machine::dos_access::read);
    }
    if (opened.failed) raise_error(error::illegal_function_call);
    // A character device opens under any extension (NUL.COM is NUL), and DOS would load it as a
    // program; one whose information cannot be read is taken for the file it was opened as.
    machine::DosResult info = machine::dos_device_info(opened.value);
    // Nothing was written through the handle: its close has nothing to lose.
    machine::result_ignored(machine::dos_close(opened.value));
    if (!info.failed && (info.value & machine::device_info::character_device))
        raise_error(error::illegal_function_call);
}
