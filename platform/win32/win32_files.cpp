// DOS's handle services over Win32 handles: open, create, read, write, seek, close, device
// information, the current drive and folder, direct console output, the key wait and the
// filename parse.
//
// The tool's names arrive as Windows paths in UTF-8 (long names, blanks, forward slashes, "."
// and "..", UNC paths); they are handed to CreateFileW as they are, in UTF-16. Device names
// ("CON", "NUL", "C:\DIR\NUL.TXT") are Windows' devices too. The script file of a run is made
// in the user's temporary folder under a name of its own.
#include <string.h>

#include "platform/hosted/dos_devices.h"
#include "platform/hosted/dos_handle_rules.h"
#include "platform/hosted/filename_parse.h"
#include "platform/machine.h"
#include "platform/win32/win32_internal.h"

namespace {

using machine::DosResult;
using hosted::Device;
namespace dos_error = machine::dos_error;

using hosted::kHandleCount;

// Device information words as DOS gives them.
constexpr uint16_t kInfoConsole = hosted::device_info::console;
constexpr uint16_t kInfoNul = hosted::device_info::nul;
constexpr uint16_t kInfoUnwritten = hosted::device_info::unwritten;

struct Handle {
    HANDLE os = INVALID_HANDLE_VALUE;
    uint16_t info = 0;  // DOS's device information word
    bool console_input = false;
};

Handle handles[kHandleCount];

bool is_character_device(const Handle& h) { return hosted::is_character_device(h.info); }

// What DOS would say about a Windows handle; `drive` is the file's drive (0 A) for a disk file.
uint16_t info_for(HANDLE os, uint8_t drive, bool* console_input) {
    *console_input = false;
    DWORD type = GetFileType(os);
    if (type != FILE_TYPE_CHAR) return hosted::disk_file_info(drive);
    DWORD mode;
    if (GetConsoleMode(os, &mode)) {
        // Input and output handles of the console alike: DOS's CON is both. Only an input
        // handle has a count of pending events.
        DWORD events;
        *console_input = GetNumberOfConsoleInputEvents(os, &events) != 0;
        return kInfoConsole;
    }
    // A character device that is not the console: NUL is the one a redirection gives.
    return kInfoNul;
}

Handle* open_handle(uint16_t handle) {
    if (handle >= kHandleCount || handles[handle].os == INVALID_HANDLE_VALUE) return nullptr;
    return &handles[handle];
}

DosResult new_handle(HANDLE os, uint16_t info, bool console_input) {
    for (uint16_t h = 0; h < kHandleCount; ++h) {
        if (handles[h].os != INVALID_HANDLE_VALUE) continue;
        handles[h] = {os, info, console_input};
        return {false, h};
    }
    CloseHandle(os);
    return win32::fail_dos(dos_error::too_many_open_files);
}

// The drive (0 A) a full name names, or the current drive.
uint8_t drive_of(const char* name) {
    if (name[0] && name[1] == ':') {
        char c = static_cast<char>(name[0] & ~0x20);
        if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    }
    return machine::dos_current_drive();
}

// DOS compatibility mode, as far as this tool meets it: a file may be open several times at
// once, by the tool and by others in the same mode; only a program that opened it exclusively
// (a sharing mode without read or write) keeps the tool out, and that is a sharing violation.
constexpr DWORD kCompatibilitySharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Room for any name the tool hands over, in UTF-16.
constexpr int kWideNameRoom = 1100;

DosResult open_named(const char* name, DWORD access, DWORD disposition, DWORD attributes) {
    wchar_t wide[kWideNameRoom];
    if (win32::text_to_wide(name, static_cast<int>(strlen(name)), wide, kWideNameRoom) < 0)
        return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);
    const Device* device = hosted::device_in_name(name);
    if (device && device->info == kInfoConsole) {
        // CON is two Windows devices: the keyboard for reading, the screen for writing.
        bool reading = access == GENERIC_READ;
        HANDLE os = CreateFileW(reading ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE, kCompatibilitySharing,
                                nullptr, OPEN_EXISTING, 0, nullptr);
        if (os == INVALID_HANDLE_VALUE) return win32::fail_with(GetLastError(), true);
        return new_handle(os, kInfoConsole, reading);
    }
    HANDLE os = CreateFileW(wide, access, kCompatibilitySharing, nullptr, disposition, attributes, nullptr);
    if (os == INVALID_HANDLE_VALUE) return win32::fail_with(GetLastError(), device != nullptr);
    bool console_input = false;
    uint16_t info = device ? device->info : info_for(os, drive_of(name), &console_input);
    return new_handle(os, info, console_input);
}

}  // namespace

namespace win32 {

// Handles 0 to 2 are the standard handles; 3 (AUX) and 4 (PRN) stay closed: Windows gives a
// console program no such devices.
void files_setup() {
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (uint16_t h = 0; h < 3; ++h) {
        HANDLE os = GetStdHandle(standard[h]);
        if (os == nullptr || os == INVALID_HANDLE_VALUE) continue;
        bool console_input = false;
        uint16_t info = info_for(os, 2, &console_input);
        // A redirected standard handle is the shell's file: its "not written" bit is unknown,
        // and left clear.
        if (!hosted::is_character_device(info)) info = static_cast<uint16_t>(info & ~kInfoUnwritten);
        handles[h] = {os, info, console_input};
    }
}

}  // namespace win32

namespace machine {

DosResult dos_device_info(uint16_t handle) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    return {false, h->info};
}

// Only a device's low byte can be set (raw mode and the like); the console's raw mode is DOS's
// own business, as Windows passes the tool's bytes through unchanged either way.
DosResult dos_set_device_info(uint16_t handle, uint16_t info) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    if (uint16_t error = hosted::set_device_info_error(h->info, info)) return win32::fail_dos(error);
    h->info = hosted::info_after_set(h->info, info);
    return {false, h->info};
}

DosResult dos_create(const char* name, uint16_t attribute) {
    if (uint16_t error = hosted::create_attribute_error(attribute)) return win32::fail_dos(error);
    DWORD attributes = (attribute & 0x01) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    if (attribute & 0x02) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attribute & 0x04) attributes |= FILE_ATTRIBUTE_SYSTEM;
    return open_named(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, attributes);
}

DosResult dos_open(const char* name, uint8_t access) {
    hosted::OpenAccess open = hosted::open_access(access);
    if (open.error) return win32::fail_dos(open.error);
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    return open_named(name, kAccess[open.mode], OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

namespace {

void append_ascii(wchar_t* to, const char* text) {
    to += wcslen(to);
    while (*text) *to++ = static_cast<wchar_t>(*text++);
    *to = 0;
}

}  // namespace

DosResult dos_delete(const char* name) {
    wchar_t wide[kWideNameRoom];
    if (win32::text_to_wide(name, static_cast<int>(strlen(name)), wide, kWideNameRoom) < 0)
        return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);
    if (!DeleteFileW(wide)) return win32::fail_with(GetLastError(), false);
    return {false, 0};
}

// DOS's attribute bits are Windows' own; none set is a normal file.
DosResult dos_set_attributes(const char* name, uint16_t attribute) {
    wchar_t wide[kWideNameRoom];
    if (win32::text_to_wide(name, static_cast<int>(strlen(name)), wide, kWideNameRoom) < 0)
        return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);
    constexpr uint16_t kDosAttributes =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    DWORD attributes = attribute & kDosAttributes;
    if (!SetFileAttributesW(wide, attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        return win32::fail_with(GetLastError(), false);
    return {false, 0};
}

// The folder GetTempPathW gives, the prefix, the process's id (8 hex digits) and a count (2 hex
// digits), the extension: no other process running has that id, and the count steps past a file
// that an ended process of the same id left behind. CREATE_NEW neither opens nor replaces a file
// that is there, a link included.
DosResult windows_create_unique_file(const char* prefix, const char* extension, char* name, uint16_t room) {
    constexpr int kAttempts = 256;
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return win32::fail_with(ERROR_PATH_NOT_FOUND, false);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wchar_t path[MAX_PATH + 64];
        wchar_t unique[24];
        wsprintfW(unique, L"%08X%02X", GetCurrentProcessId(), attempt);
        wcscpy(path, folder);
        append_ascii(path, prefix);
        wcscat(path, unique);
        append_ascii(path, extension);
        HANDLE os = CreateFileW(path, GENERIC_WRITE, kCompatibilitySharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
        if (os == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        CloseHandle(os);
        int n = win32::wide_to_utf8(path, static_cast<int>(wcslen(path)), name, room - 1);
        if (n == 0) {
            DeleteFileW(path);
            return win32::fail_with(ERROR_FILENAME_EXCED_RANGE, false);
        }
        name[n] = 0;
        return {false, 0};
    }
    return win32::fail_with(error, false);
}

DosResult dos_close(uint16_t handle) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    HANDLE os = h->os;
    *h = Handle{};
    // The standard handles are the process's: they are let go, not closed under the C library.
    if (handle < 3) return {false, 0};
    if (!CloseHandle(os)) return win32::fail_with(GetLastError(), false);
    return {false, 0};
}

DosResult dos_read(uint16_t handle, void* buffer, uint16_t count) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    DWORD read = 0;
    if (!ReadFile(h->os, buffer, count, &read, nullptr)) {
        DWORD error = GetLastError();
        // The other end of a pipe has gone: DOS would report the end of the data.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {false, 0};
        return win32::fail_with(error, is_character_device(*h));
    }
    return {false, static_cast<uint16_t>(read)};
}

DosResult dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    h->info = hosted::info_after_write(h->info);
    if (count == 0) {
        // A count of 0 sets the file's end at the position.
        if (!is_character_device(*h) && !SetEndOfFile(h->os)) {
            win32::ErrorMeaning m = win32::meaning_of(GetLastError());
            if (m.meaning == win32::Meaning::disk_full) return {false, 0};
            return win32::fail_with(GetLastError(), false);
        }
        return {false, 0};
    }
    DWORD written = 0;
    if (!WriteFile(h->os, buffer, count, &written, nullptr)) {
        DWORD error = GetLastError();
        // A full disk: DOS writes what fits and reports the shorter count, no error.
        if (win32::meaning_of(error).meaning == win32::Meaning::disk_full)
            return {false, static_cast<uint16_t>(written)};
        return win32::fail_with(error, is_character_device(*h));
    }
    return {false, static_cast<uint16_t>(written)};
}

DosResult dos_seek(uint16_t handle, uint8_t method, int32_t offset) {
    Handle* h = open_handle(handle);
    if (!h) return win32::fail_dos(dos_error::invalid_handle);
    if (uint16_t error = hosted::seek_method_error(method)) return win32::fail_dos(error);
    if (is_character_device(*h)) return {false, 0};
    static constexpr DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(h->os, distance, &position, kMethods[method])) return win32::fail_with(GetLastError(), false);
    return {false, static_cast<uint16_t>(position.QuadPart & 0xFFFF)};
}

// --- the current drive and folder ------------------------------------------------------------------

// Windows keeps one current directory, "C:\DIR\SUB", and the other drives' folders in the
// environment strings "=D:" ("D:\OTHER"). A current directory that is no drive's (a UNC path)
// has no DOS drive: the tool then sees drive C:.
uint8_t dos_current_drive() {
    wchar_t dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
    if (n >= 2 && dir[1] == L':') {
        wchar_t c = static_cast<wchar_t>(dir[0] & ~0x20);
        if (c >= L'A' && c <= L'Z') return static_cast<uint8_t>(c - L'A');
    }
    return 2;
}

DosResult dos_current_directory(uint8_t drive, char* buffer64) {
    uint8_t index = drive == 0 ? dos_current_drive() : static_cast<uint8_t>(drive - 1);
    if (index >= 26) return win32::fail_dos(dos_error::invalid_drive);
    wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return win32::fail_dos(dos_error::invalid_drive);
    wchar_t dir[MAX_PATH];
    DWORD n = 0;
    if (index == dos_current_drive()) {
        n = GetCurrentDirectoryW(MAX_PATH, dir);
    } else {
        wchar_t name[] = {L'=', static_cast<wchar_t>(L'A' + index), L':', 0};
        n = GetEnvironmentVariableW(name, dir, MAX_PATH);
    }
    if (n == 0 || n >= MAX_PATH || n < 3 || dir[1] != L':') {
        buffer64[0] = 0;  // no folder recorded: the root
        return {false, 0x0100};
    }
    // DOS names a folder by its 8.3 name, in upper case.
    wchar_t short_dir[MAX_PATH];
    DWORD s = GetShortPathNameW(dir, short_dir, MAX_PATH);
    const wchar_t* shown = (s > 0 && s < MAX_PATH) ? short_dir : dir;
    const wchar_t* rest = shown + 3;  // past "X:\"
    char bytes[MAX_PATH * 2];
    int length = win32::wide_to_oem(rest, static_cast<int>(wcslen(rest)), bytes, sizeof bytes);
    while (length > 0 && bytes[length - 1] == '\\') --length;
    if (length > 63) return win32::fail_dos(dos_error::path_not_found);  // deeper than DOS can name
    for (int i = 0; i < length; ++i) {
        char c = bytes[i];
        buffer64[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    buffer64[length] = 0;
    return {false, 0x0100};
}

// --- the console through the standard handles --------------------------------------------------------

// 06h: one byte through handle 1, wherever it leads, byte for byte.
void dos_direct_output(uint8_t byte) {
    Handle* h = open_handle(1);
    if (!h) return;
    DWORD written;
    WriteFile(h->os, &byte, 1, &written, nullptr);
}

namespace {

bool is_modifier(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
    }
}

}  // namespace

// 0C07h: with standard input on the console, the keys typed ahead are dropped and one key is
// read: its character in the OEM code page, or 0 for a key without one (an arrow, a function
// key), as DOS gives the first byte of such a key. A shift key alone is no key. From a
// redirected standard input one byte is read; at its end the answer is 1Ah.
uint8_t dos_flush_and_read_key() {
    Handle* h = open_handle(0);
    if (!h) return 0x1A;
    if (!h->console_input) {
        uint8_t byte = 0x1A;
        DWORD read = 0;
        if (!ReadFile(h->os, &byte, 1, &read, nullptr) || read == 0) return 0x1A;
        return byte;
    }
    FlushConsoleInputBuffer(h->os);
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(h->os, &record, 1, &read)) return 0x1A;
        if (read == 0 || record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) continue;
        wchar_t character = key.uChar.UnicodeChar;
        if (character == 0) return 0;
        char byte = 0;
        return win32::wide_to_oem(&character, 1, &byte, 1) == 1 ? static_cast<uint8_t>(byte) : 0;
    }
}

// DOS's parse, done here as DOS does it; a drive letter counts when Windows has that drive.
ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option) {
    return hosted::parse_filename(text, fcb, option,
                                  [](uint8_t drive) { return (GetLogicalDrives() >> (drive - 1) & 1) != 0; });
}

}  // namespace machine
