// DOS's load and execute takes any file for a program: a batch file or a text named as COMSPEC
// runs as code. And a critical error met by the load itself comes while vector 24h is DOS's
// again, so DOS prompts, and Abort ends the tool with exit code 0 and no report. Both are caught
// here first, while the tool's own critical-error handler is in place.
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

}  // namespace

void check_interpreter(machine::FarPtr path) {
    // Three bytes more than a name may hold: an extension's four bytes are read as one word.
    char name[kPathRoom + 3];
    char* at = name;
    const char* extension = nullptr;  // past the last part's last "."
    while ((*at = static_cast<char>(machine::peek8(path))) != 0 && at < name + kPathRoom - 1) {
        if (*at == '.') extension = at + 1;
        if (*at == '\\' || *at == '/' || *at == ':') extension = nullptr;
        ++at;
        ++path.offset;
    }
    // A name with no extension (or a "." and none) goes to DOS as it is.
    uint32_t found = 0;
    if (extension && extension != at) {
        __builtin_memcpy(&found, extension, sizeof found);
        found |= kLowerCaseLetters;
    }
    // A name longer than DOS takes names no file; a critical error of the open reaches the tool's
    // handler, which reports it; every other failure is the failed start it foretells.
    machine::DosResult opened = {true, 0};
    if (*at == 0 && (found == 0 || found == letters("com") || found == letters("exe")))
        opened = machine::dos_open(name, 0);
    if (opened.failed) raise_error(error::illegal_function_call);
    // Nothing was written through the handle: its close has nothing to lose.
    machine::dos_close(opened.value);
}
