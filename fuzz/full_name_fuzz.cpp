// Name classification: any bytes as the name given to an open. A name that names no device is
// brought to its full name or refused with error 64 or 68; a full name is at most 129
// characters, upper case, a drive and ":" then a path from the root whose parts are 8.3 with
// "." and ".." resolved, and it is its own full name. The first input byte picks the current
// directory of C:.
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "services/files/full_name.h"
#include "tests/harness/run_in_tool.h"

namespace {

// clang-format off
const char* const kCurrentDirectories[] = {
    "", "DIR", "A\\B.C\\DEF", "LONGNAME.EXT\\SECOND.EXT\\THIRD.EXT\\FOURTH.EXT\\FIFTH.EX",
};
// clang-format on

bool is_separator(char c) { return c == '\\' || c == '/'; }

void check_parts(const std::string& full) {
    size_t at = 3;
    while (at <= full.size()) {
        size_t end = at;
        while (end < full.size() && !is_separator(full[end])) ++end;
        std::string part = full.substr(at, end - at);
        FUZZ_CHECK(part != "." && part != "..", "unresolved \"%s\" in \"%s\"", part.c_str(), full.c_str());
        size_t dot = part.find('.');
        FUZZ_CHECK(dot != 0 || part.empty(), "part \"%s\" beginning with a dot", part.c_str());
        size_t base = dot == std::string::npos ? part.size() : dot;
        size_t extension = dot == std::string::npos ? 0 : part.size() - dot - 1;
        FUZZ_CHECK(base <= 8 && extension <= 3, "part \"%s\" is not 8.3", part.c_str());
        FUZZ_CHECK(dot == std::string::npos || part.find('.', dot + 1) == std::string::npos, "two dots in \"%s\"",
                   part.c_str());
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* directory = kCurrentDirectories[data[0] % 4];
    std::string name(reinterpret_cast<const char*>(data + 1), size - 1 > 300 ? 300 : size - 1);

    sim::Machine& m = fuzz::fresh_machine();
    if (*directory) m.add_folder(std::string("C:\\") + directory);
    m.drives[2].current_dir = directory;
    static char full[files::kFullNameSize + 16];
    memset(full, 0x55, sizeof full);
    static char again[files::kFullNameSize];
    static bool named_device, built, built_again;
    named_device = built = built_again = false;
    sim::RunResult result = sim::run_in_tool([&name] {
        StringValue value{};
        string_set(value, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint16_t>(name.size()));
        if (files::device_named(value)) {
            named_device = true;
            return;
        }
        files::build_full_name(value, *reinterpret_cast<char(*)[files::kFullNameSize]>(full));
        built = true;
        // Channels compare full names as they are: a full name given again must come back as it is.
        string_set(value, reinterpret_cast<const uint8_t*>(full),
                   static_cast<uint16_t>(strnlen(full, files::kFullNameSize)));
        files::build_full_name(value, again);
        built_again = true;
    });
    fuzz::check_ended(result);

    if (named_device) {
        FUZZ_CHECK(name.size() >= 5 && name[4] == ':', "a device name without its \":\"");
        return 0;
    }
    if (!built) {
        FUZZ_CHECK(result.exit_code == 64 || result.exit_code == 68, "name refused with exit %d", result.exit_code);
        return 0;
    }
    size_t length = strnlen(full, files::kFullNameSize);
    FUZZ_CHECK(length <= files::kFullNameLimit, "full name not ended within 130 bytes");
    for (size_t k = files::kFullNameSize; k < sizeof full; ++k)
        FUZZ_CHECK(static_cast<uint8_t>(full[k]) == 0x55, "written past the full name's 130 bytes");
    std::string text(full, length);
    FUZZ_CHECK(!fuzz::has_lower_case(text), "full name \"%s\" not upper case", text.c_str());
    FUZZ_CHECK(length >= 3 && text[1] == ':' && is_separator(text[2]), "full name \"%s\" not from a root",
               text.c_str());
    check_parts(text);
    FUZZ_CHECK(built_again && result.exit_code == 0, "full name \"%s\" refused as a name, exit %d", text.c_str(),
               result.exit_code);
    FUZZ_CHECK(text == again, "full name \"%s\" has the full name \"%s\"", text.c_str(), again);
    return 0;
}
