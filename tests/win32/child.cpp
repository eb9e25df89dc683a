// CHILD.EXE: the stand-in interpreter (or COMSPEC) of the launch tests under Wine, the Windows
// twin of tests/dosbox/child.S. It appends one record to C:\CHILD.LOG in the same format and
// ends with the exit code named in its command tail: the decimal number after the first "/E"
// (or "/e"), modulo 256; 0 when there is none.
//
// Its command tail is what follows its own name and one blank on its command line, in the OEM
// code page, laid out as DOS lays a tail in a PSP: count byte (127 at most), the bytes, CR; the
// record takes it from the count byte up to the first CR, as child.S does, but not cut at 127
// bytes: a Windows command line is longer than a PSP's tail.
//
// The script file it reads is its command line's last argument (split as Windows splits it).
// "/R" and a word in the tail first runs the tool (the program VDXTOOL names) with that word as
// its command line and waits for it: a second run while the first one waits for its child.
//
// Record, little-endian: u16 n and n tail bytes; u16 m and m bytes of the script file (FFFFh and
// none when it does not exist; at most C000h bytes); u16 the largest free memory block, which
// Windows does not have (0); u8 the exit code.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr DWORD kScriptLimit = 0xC000;

std::string tail_area() {
    const wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    if (*p == L' ') ++p;  // the one blank between the name and the tail
    std::string text;
    if (*p) {
        int n = WideCharToMultiByte(CP_OEMCP, 0, p, -1, nullptr, 0, nullptr, nullptr);
        text.resize(n > 0 ? n : 1);
        WideCharToMultiByte(CP_OEMCP, 0, p, -1, &text[0], n, nullptr, nullptr);
        text.resize(text.size() - 1);
    }
    size_t count = text.size() < 127 ? text.size() : 127;
    std::string area(1, static_cast<char>(count));
    area += text;
    area += '\r';
    size_t cr = area.find('\r', 1);
    return cr == std::string::npos ? area : area.substr(0, cr + 1);
}

uint8_t exit_code_of(const std::string& tail) {
    for (size_t i = 1; i + 1 < tail.size(); ++i) {
        if (tail[i] != '/' || (tail[i + 1] | 0x20) != 'e') continue;
        uint8_t value = 0;
        for (size_t j = i + 2; j < tail.size() && tail[j] >= '0' && tail[j] <= '9'; ++j)
            value = static_cast<uint8_t>(value * 10 + (tail[j] - '0'));
        return value;
    }
    return 0;
}

void put_word(std::string& record, size_t word) {
    record += static_cast<char>(word & 0xFF);
    record += static_cast<char>((word >> 8) & 0xFF);
}

}  // namespace

std::wstring script_name() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring name = arguments && count > 1 ? arguments[count - 1] : L"";
    if (arguments) LocalFree(arguments);
    return name;
}

// "/R" and the word after it: the tool run with that word, waited for.
void run_the_tool_again(const std::string& tail) {
    size_t at = tail.find("/R");
    if (at == std::string::npos) return;
    size_t end = tail.find_first_of(" \r", at + 2);
    std::string word = tail.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    wchar_t tool[MAX_PATH];
    if (GetEnvironmentVariableW(L"VDXTOOL", tool, MAX_PATH) == 0) return;
    std::wstring line = L"VORDAXIL.EXE " + std::wstring(word.begin(), word.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION run;
    if (!CreateProcessW(tool, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &run)) return;
    WaitForSingleObject(run.hProcess, INFINITE);
    CloseHandle(run.hThread);
    CloseHandle(run.hProcess);
}

int main() {
    std::string tail = tail_area();
    uint8_t exit_code = exit_code_of(tail);
    run_the_tool_again(tail);
    std::string record;
    put_word(record, tail.size());
    record += tail;
    HANDLE script = CreateFileW(script_name().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (script == INVALID_HANDLE_VALUE) {
        put_word(record, 0xFFFF);
    } else {
        std::string bytes(kScriptLimit, '\0');
        DWORD read = 0;
        ReadFile(script, &bytes[0], kScriptLimit, &read, nullptr);
        CloseHandle(script);
        put_word(record, read);
        record.append(bytes, 0, read);
    }
    put_word(record, 0);
    record += static_cast<char>(exit_code);
    HANDLE log = CreateFileW(L"C:\\CHILD.LOG", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 255;
    DWORD written = 0;
    WriteFile(log, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(log);
    return written == record.size() ? exit_code : 255;
}
