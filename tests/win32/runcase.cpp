// RUNCASE.EXE: starts the tool for one case under Wine with the exact command tail and
// environment of the case, which a start from a Unix shell cannot give (Wine rebuilds a command
// line from separate arguments, and the prefix's registry overrides variables such as ComSpec).
//
//   RUNCASE <case file> <VORDAXIL.EXE> [<exit code file>]      (Windows paths)
//
// Case file, little-endian: u16 tail length, the tail bytes, then environment entries, each
// NUL-terminated: "NAME=value" sets NAME (Windows names are case-insensitive), "NAME" alone
// removes it. Text is UTF-8, or the OEM code page where it is not UTF-8. RUNCASE ends with the
// tool's exit code; 254 when it cannot start it. The exit code file, when named, gets the
// tool's exit code in all its 32 bits (which a Unix parent sees only modulo 256), in decimal,
// signed as cmd's %ERRORLEVEL% shows it.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string& bytes) {
    if (bytes.empty()) return L"";
    int n = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return w;
}

// The tail and the environment entries: UTF-8 where they are well-formed UTF-8 (a case's Unicode
// names), else the OEM code page (the bytes of the DOS cases).
std::wstring text_of(const std::string& bytes) {
    if (bytes.empty()) return L"";
    int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return wide(bytes);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return w;
}

std::wstring name_of(const std::wstring& entry) {
    size_t eq = entry.find(L'=', entry[0] == L'=' ? 1 : 0);
    std::wstring name = entry.substr(0, eq);
    CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    return name;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) return 254;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 254;
    std::string bytes(1 << 18, '\0');
    DWORD size = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &size, nullptr);
    CloseHandle(file);
    bytes.resize(size);
    if (size < 2) return 254;
    size_t tail_length = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
    std::string tail = bytes.substr(2, tail_length);

    std::vector<std::wstring> environment;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* s = own; *s; s += wcslen(s) + 1) environment.push_back(s);
    FreeEnvironmentStringsW(own);
    size_t at = 2 + tail_length;
    while (at < bytes.size()) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) end = bytes.size();
        std::wstring entry = text_of(bytes.substr(at, end - at));
        at = end + 1;
        std::wstring name = name_of(entry);
        std::vector<std::wstring> kept;
        for (const std::wstring& e : environment)
            if (name_of(e) != name) kept.push_back(e);
        if (entry.find(L'=') != std::wstring::npos) kept.push_back(entry);
        environment.swap(kept);
    }
    std::wstring block;
    for (const std::wstring& e : environment) block += e + L'\0';
    block += L'\0';

    // The tool's name, then the tail as DOS's prompt would hand it on: it begins with a blank.
    std::wstring line = L"VORDAXIL.EXE";
    if (!tail.empty() && tail[0] != ' ' && tail[0] != '\t') line += L' ';
    line += text_of(tail);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION tool;
    if (!CreateProcessW(argv[2], &line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr,
                        &startup, &tool))
        return 254;
    WaitForSingleObject(tool.hProcess, INFINITE);
    DWORD code = 254;
    GetExitCodeProcess(tool.hProcess, &code);
    if (argc > 3) {
        HANDLE rc = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (rc == INVALID_HANDLE_VALUE) return 254;
        std::string text = std::to_string(static_cast<int32_t>(code));
        DWORD written = 0;
        WriteFile(rc, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(rc);
        if (written != text.size()) return 254;
    }
    return static_cast<int>(code);
}
