// The Windows program reads a batch file's lines as cmd reads them, under Wine: a line ends at
// CR LF, at an LF alone and at a CR alone; each script line reaches the script file with the line
// end it had and whatever its length; a UTF-8 byte order mark opens no line; a tag matches its
// line in UTF-8 and in the code page cmd read the file in. The stand-in interpreter CHILD.EXE
// stands as COMSPEC and records the script file that its command line names. The DOS program's
// line rules are the shared tables' (tests/line_rules.h, script_bytes_tests, line_boundary_tests).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_machine.h"
#include "tests/harness/every_machine.h"

namespace cases {
namespace {

// The most bytes of a script file that CHILD.EXE records.
constexpr size_t kChildScriptLimit = 0xC000;

struct LineRow {
    Case run;
    int exit_code = 0;
    std::optional<std::string> script;  // the script file's bytes; none: no child was started
};

LineRow row(const std::string& name, const std::string& tail, const std::string& batch,
            std::optional<std::string> script, int exit_code = 0) {
    LineRow r;
    r.run.name = name;
    r.run.machines = on_wine;
    r.run.tail = tail;
    r.run.env = {"COMSPEC=C:\\CHILD.COM"};
    r.run.files = {{"B.BAT", batch}};
    r.script = std::move(script);
    r.exit_code = exit_code;
    return r;
}

void check_line_row(const LineRow& r, const Outcome& outcome, const std::string& machine) {
    SCOPED_TRACE(machine + ": " + r.run.name);
    ASSERT_EQ(outcome.machine_error, "");
    EXPECT_EQ(outcome.exit_code, r.exit_code);
    EXPECT_EQ(outcome.out, "");
    const std::vector<ChildRecord> records = child_runs(outcome);
    if (!r.script) {
        EXPECT_TRUE(records.empty()) << "a child was started";
        return;
    }
    ASSERT_EQ(records.size(), 1u) << "one child";
    const std::string expected = r.script->substr(0, kChildScriptLimit);
    const std::string got = records[0].script.value_or("(no script file)");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the script file's bytes\n  expected: " << expected.substr(0, 200)
                                 << "\n  actual:   " << got.substr(0, 200);
    for (const auto& [path, bytes] : outcome.files)
        EXPECT_EQ(path.rfind("TEMP\\VDX", 0), std::string::npos) << "script file left behind: " << path;
}

// A section's header and script lines, each with the line end given.
std::string section(const std::string& tag, const std::string& end, const std::string& script) {
    return tag + end + "I=CHILD" + end + "O=/E0" + end + script;
}

std::vector<LineRow> line_end_rows() {
    const std::string next = "[ENDSCRIPT]\r\n[T]\r\nI=CHILD\r\nO=/E9\r\nnot this\r\n";
    const std::string x40k(40000, 'x'), y100k(100000, 'y');
    // clang-format off
    return {
        row("line feeds alone, as a git checkout leaves them", " B[S]",
            "@echo off\ncall :label\n" + section("[S]", "\n", "a\nb\n[ENDSCRIPT]\n") + "[T]\nI=X\nO=Y\nt\n", "a\nb\n"),
        row("carriage returns alone", " B[S]", section("[S]", "\r", "a\rb\r[ENDSCRIPT]\rc\r"), "a\rb\r"),
        row("each script line keeps its own line end", " B[S]",
            section("[S]", "\r\n", "a\r\nb\nc\rd\r\n\ne\r\r\nf\n\r") + next, "a\r\nb\nc\rd\r\n\ne\r\r\nf\n\r"),
        row("LF-ended lines pasted into a CR LF file, [ENDSCRIPT] among them", " B[S]",
            section("[S]", "\r\n", "a\r\nb\n  [endscript]  \nc\n") + "[T]\r\nI=CHILD\r\nO=/E9\r\nt\r\n", "a\r\nb\n"),
        row("a header line ended by LF in a CR LF file", " B[S]", "[S]\nI=CHILD\r\nO=/E0\ns\r\n", "s\r\n"),
        row("a last line without a line end gets CR LF", " B[S]", section("[S]", "\n", "a\nb"), "a\nb\r\n"),
        row("lines that only begin like the marker are script lines", " B[S]",
            section("[S]", "\n", "[ENDSCRIPTX]\n[END\n [ENDSCRIPT] x\n[ENDSCRIP]T\n[ENDSCRIPT]"), "[ENDSCRIPTX]\n[END\n [ENDSCRIPT] x\n[ENDSCRIP]T\n"),
        row("the marker as the last line without a line end", " B[S]", section("[S]", "\n", "a\n  [EndScript]"), "a\n"),
        row("NULs are dropped from LF-ended lines", " B[S]", section("[S]", "\n", std::string("a\0b\n\0\n", 6)), "ab\n\n"),
        row("data ends at the first Ctrl-Z", " B[S]", section("[S]", "\n", "a\n\x1A" "b\n"), "a\n"),
        row("an LF before the tag line ends a line", " B[S]", "\n" + section("[S]", "\r\n", "s\r\n"), "s\r\n"),
        row("a tag line ended by CR, then an LF alone", " B[S]", "[S]\r\r\nI=CHILD\r\nO=/E0\r\ns\r\n", "s\r\n"),
        row("a line of 40,000 bytes before the section is passed over", " B[S]",
            x40k + "\r\n[" + x40k + "\n" + section("[S]", "\r\n", "s\r\n"), "s\r\n"),
        row("a script line of 40,000 bytes is copied whole", " B[S]",
            section("[S]", "\r\n", x40k + "\r\ntail\n" + next), x40k + "\r\ntail\n"),
        row("a script line of 100,000 bytes is copied whole", " B[S]",
            section("[S]", "\r\n", "  " + y100k + "\n" + next), "  " + y100k + "\n"),
        row("a UTF-8 byte order mark before the tag line", " B[S]",
            "\xEF\xBB\xBF" + section("[S]", "\r\n", "s\r\n"), "s\r\n"),
        row("a byte order mark elsewhere is part of its line", " B[S]",
            "x\r\n\xEF\xBB\xBF" + section("[S]", "\r\n", "s\r\n"), std::nullopt, 1),
    };
    // clang-format on
}

// Where the 512-byte buffer of a disk file ends: the end marker, and the CR LF after the tag
// line, each from before the boundary to across it.
std::vector<LineRow> boundary_rows() {
    constexpr size_t kBoundary = 512;
    const std::string header = section("[S]", "\n", "");
    std::vector<LineRow> rows;
    for (size_t at = kBoundary - 12; at <= kBoundary + 1; ++at) {
        const std::string lead(at - header.size() - 1, 'a');
        rows.push_back(row("the end marker at offset " + std::to_string(at), " B[S]",
                           header + lead + "\n[EndScript] \nz\n", lead + "\n"));
    }
    for (size_t at = kBoundary - 2; at <= kBoundary; ++at) {
        const std::string lead(at - 5, 'x');
        rows.push_back(row("CR LF after the tag line at offset " + std::to_string(at), " B[S]",
                           lead + "\r\n[S]\r\nI=CHILD\r\nO=/E0\r\ns\r\n", "s\r\n"));
    }
    return rows;
}

TEST(WindowsLines, LineEnds) { check_rows_on(kWine, line_end_rows(), check_line_row); }
TEST(WindowsLines, AtTheBufferBoundary) { check_rows_on(kWine, boundary_rows(), check_line_row); }

// The tags in UTF-8 and in two code pages: CP437 (Wine's OEM code page for en_US) and CP866 (for
// ru_RU).
const std::string kSizeUtf8 = "[Gr\u00F6\u00DFe]";                       // [Größe]
const std::string kSizeCp437 = std::string("[Gr\x94\xE1") + "e]";        // [Größe]
const std::string kDataUtf8 = "[\u0414\u0430\u043D\u043D\u044B\u0435]";  // [Данные]
const std::string kDataCp866 = "[\x84\xA0\xAD\xAD\xEB\xA5]";             // [Данные]

std::vector<LineRow> tag_rows(bool russian) {
    const std::string decoy = section("[T]", "\r\n", "decoy\r\n");
    // clang-format off
    std::vector<LineRow> rows = {
        row(kSizeUtf8 + " in a UTF-8 file", " B" + kSizeUtf8, decoy + section(kSizeUtf8, "\r\n", "s\r\n"), "s\r\n"),
        row(kSizeUtf8 + " in a UTF-8 file with a byte order mark", " B" + kSizeUtf8,
            "\xEF\xBB\xBF" + section(kSizeUtf8, "\r\n", "s\r\n"), "s\r\n"),
        // "a" to "z" fold, the others do not: "GRÖßE" is another tag than "Größe".
        row("case folds a to z only", " B[gr\u00F6\u00DFe]",
            section("[GR\u00D6\u00DFE]", "\r\n", "other\r\n") + section(kSizeUtf8, "\r\n", "s\r\n"), "s\r\n"),
        row(kDataUtf8 + " in a UTF-8 file", " B" + kDataUtf8,
            decoy + section(kDataUtf8, "\n", "s\n"), "s\n"),
    };
    // clang-format on
    if (russian) {
        rows.push_back(row(kDataUtf8 + " in a CP866 file", " B" + kDataUtf8,
                           decoy + section(kDataCp866, "\r\n", "s\r\n"), "s\r\n"));
    } else {
        rows.push_back(row(kSizeUtf8 + " in a CP437 file", " B" + kSizeUtf8,
                           decoy + section(kSizeCp437, "\r\n", "s\r\n"), "s\r\n"));
        // Letters CP437 has no form for give the tag no form there, never stand-ins.
        rows.push_back(row("a tag with no form in the code page matches no stand-in", " B" + kDataUtf8,
                           section("[??????]", "\r\n", "s\r\n"), std::nullopt, 1));
    }
    return rows;
}

// The table under Wine in the given locale (LC_ALL, which Wine's OEM code page follows); the
// variable as before afterwards.
void check_tags_in_locale(const char* locale, bool russian) {
    const char* before = getenv("LC_ALL");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("LC_ALL", locale, 1);
    check_rows_on(kWine, tag_rows(russian), check_line_row);
    if (kept)
        setenv("LC_ALL", kept->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(WindowsLines, TagsUnderAWesternCodePage) { check_tags_in_locale("en_US.UTF-8", false); }
TEST(WindowsLines, TagsUnderACyrillicCodePage) { check_tags_in_locale("ru_RU.UTF-8", true); }

}  // namespace
}  // namespace cases
