// One run of the tool, described so that every machine can carry it out: the simulated DOS
// machine (tests/harness/sim_machine), DOSBox (tests/dosbox) and the Windows program under Wine
// (tests/win32). The same Case gives the same Outcome on each, apart from what a machine cannot
// express (Case::machines).
#pragma once

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cases {

// on_both: the two DOS machines; on_wine: the Windows program under Wine (tests/win32).
enum Machines : uint8_t { on_sim = 1, on_dosbox = 2, on_both = 3, on_wine = 4, on_all = 7 };

struct File {
    std::string path;   // on drive C:, from the root, upper case 8.3: "MYBAT.BAT", "DIR\\X.BAT"
    std::string bytes;  // the file's content, byte for byte
    bool read_only = false;
};

struct Case {
    std::string name;  // printed when the case fails
    Machines machines = on_all;
    std::string tail;               // the command tail bytes at PSP:81h, without the closing CR
                                    // (e.g. " MYBAT[NAME]"); the harness adds the CR
    std::vector<File> files;        // laid on C: before the run
    std::vector<std::string> dirs;  // folders made on C: before the run ("DIR", "DIR\\SUB")
    std::string current_dir;        // current folder of C: during the run, "" for the root
    std::vector<std::string> env;   // further environment strings, "NAME=value"; one replaces
                                    // the machine's own string of that name, and a name alone
                                    // (no "=") removes it (DOSBox's own: COMSPEC=Z:\COMMAND.COM,
                                    // PATH=Z:\)
    uint8_t dos_major = 5, dos_minor = 0;
    bool break_on = false;          // DOS Ctrl-Break checking on before the run
    bool stdout_redirected = true;  // standard output to a file, whose bytes become Outcome::out
    bool stdin_redirected = false;  // standard input from a file holding `keys`
    std::string keys;               // keys for the key wait (console) or the stdin file; on
                                    // the console they are typed one at a time, each when the
                                    // run waits for a key, so a flush of the type-ahead buffer
                                    // never sees them
    // Screen before the run (used when stdout is the console): mode 3, 80x25, cleared to blanks
    // with attribute `fill_attribute`, the cursor at (cursor_row, cursor_column), 0-based.
    uint8_t video_mode = 0x03;  // 3, or 7: the monochrome screen at B000h
    uint8_t fill_attribute = 0x07;
    uint8_t cursor_row = 0, cursor_column = 0;
    std::vector<std::string> screen_text;  // rows written at the top before the run
    // With standard output the console: once the tool has ended, kLineAfter and CR LF go to the
    // console through DOS, as the batch file's next ECHO would, before the screen is recorded.
    bool line_after = false;
};

constexpr char kLineAfter[] = "LINE AFTER THE RUN";

struct Vectors {
    // The vectors every machine that has them records (RUNCASE's vector_list, in this order).
    static constexpr uint8_t kRecorded[8] = {0x00, 0x04, 0x08, 0x09, 0x1C, 0x24, 0xEF, 0xF0};
    // Each of kRecorded as segment:offset, and the doubleword at 0000:0512h.
    std::map<uint8_t, uint32_t> vector;
    uint32_t at_0512 = 0;
};

struct Outcome {
    std::optional<int> exit_code;              // none: ended through DOS 1's terminate
    std::string out;                           // standard output's bytes, when redirected
    std::map<std::string, std::string> files;  // every file on C: after the run, by path
    std::vector<uint16_t> screen;              // 80x25 cells (character low byte, attribute high)
    uint8_t cursor_row = 0, cursor_column = 0;
    uint16_t cursor_shape = 0;
    Vectors before, after;
    uint8_t break_before = 0, break_after = 0;
    int keys_left = 0;          // keys of the case the run did not read: still in
                                // the keyboard buffer, or never waited for
    std::string machine_error;  // empty when the machine carried the case out;
                                // otherwise why it could not (printed by the tests)
};

// The lines, each closed by CR LF: a batch file's bytes, as every harness lays them.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace cases
