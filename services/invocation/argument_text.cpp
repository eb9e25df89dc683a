#include "services/invocation/argument_text.h"

#include "platform/machine.h"
#include "services/errors/raise_error.h"
#include "services/startup/program_state.h"
#include "services/rules/system_rules.h"
#include "services/strings/string_value.h"

namespace {

constexpr uint32_t kNotMade = 0xFFFFFFFF;

// Splits the command line's text as Windows splits a command line into arguments, joined by one
// blank: blanks and tabs outside double quotes end an argument; 2n backslashes before a quote are
// n and the quote opens or closes quotes, 2n+1 are n and a quote; "" inside quotes is a quote.
// Every byte made goes to `put(byte, quoted, next)` in turn: whether it stood between double
// quotes, and for the blank that joins two arguments the position in `line` where the second
// begins (its opening quote included; kNotMade for every other byte). Gives whether the line
// ends inside quotes.
template <typename Put>
[[maybe_unused]] bool split_command_line(const uint8_t* line, uint32_t length, Put put) {
    uint32_t p = 0;
    bool quoted = false;
    for (bool first = true;; first = false) {
        while (p < length && is_blank_or_tab(line[p])) ++p;
        if (p == length) break;
        if (!first) put(' ', false, p);
        while (p < length && (quoted || !is_blank_or_tab(line[p]))) {
            if (line[p] == '\\') {
                uint32_t n = 0;
                while (p + n < length && line[p + n] == '\\') ++n;
                const bool quote_follows = p + n < length && line[p + n] == '"';
                const uint32_t kept = quote_follows ? n / 2 : n;
                for (uint32_t k = 0; k < kept; ++k) put('\\', quoted, kNotMade);
                p += n;
                if (quote_follows && n % 2 == 1) {
                    put('"', quoted, kNotMade);
                    ++p;
                }
            } else if (line[p] == '"') {
                if (quoted && p + 1 < length && line[p + 1] == '"') {
                    put('"', true, kNotMade);
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                put(line[p], quoted, kNotMade);
                ++p;
            }
        }
    }
    return quoted;
}

// The command line's split, each byte made handed to `look(made, byte, quoted, next)` as well:
// true where the split is `given` byte for byte (what the caller learnt holds then only).
// `quoted_at_end` tells whether the line ends inside quotes.
template <typename Look>
[[maybe_unused]] bool split_gives(const ArgumentBytes& given, Look look, bool& quoted_at_end) {
    uint32_t length = 0;
    const uint8_t* line = machine::windows_command_line_text(&length);
    uint32_t made = 0;
    bool same = true;
    quoted_at_end = split_command_line(line, length, [&](uint8_t byte, bool quoted, uint32_t next) {
        if (made >= given.length || given.bytes[made] != byte) same = false;
        look(made, byte, quoted, next);
        ++made;
    });
    return same && made == given.length;
}

}  // namespace

ArgumentBytes read_argument_bytes(uint8_t (&tail)[kCommandTailLimit]) {
    if constexpr (kRules.system_argument_text) {
        uint16_t length = 0;
        const uint8_t* text = machine::windows_argument_text(&length);
        return {text, length};
    }
    uint16_t length = 0;
    for (; length < kCommandTailLimit; ++length) {
        uint8_t byte =
            machine::peek8({static_cast<uint16_t>(machine::psp::tail_count + 1 + length), program.psp_segment});
        if (byte == 0x0D || byte == 0x00) break;
        tail[length] = byte;
    }
    return {tail, length};
}

uint16_t argument_bracket_outside_quotes(uint16_t length) {
    if constexpr (kRules.system_argument_text) {
        uint16_t given_length = 0;
        const ArgumentBytes given = {machine::windows_argument_text(&given_length), given_length};
        uint16_t at = 0;
        while (at < given.length && given.bytes[at] == ' ') ++at;
        uint32_t found = kNotMade;
        bool quoted_at_end = false;
        const bool told = split_gives(
            given,
            [&](uint32_t made, uint8_t byte, bool quoted, uint32_t) {
                if (found == kNotMade && byte == '[' && !quoted && made >= at && made - at < length) found = made - at;
            },
            quoted_at_end);
        if (told && found != kNotMade) return static_cast<uint16_t>(found);
    }
    return length;
}

bool argument_text_as_written(const ArgumentBytes& given, uint16_t made_at, ArgumentBytes& written) {
    if constexpr (kRules.system_argument_text) {
        uint32_t length = 0;
        const uint8_t* line = machine::windows_command_line_text(&length);
        uint32_t from = kNotMade;
        bool quoted_at_end = false;
        const bool told = split_gives(
            given,
            [&](uint32_t made, uint8_t, bool, uint32_t next) {
                if (made == made_at) from = next;
            },
            quoted_at_end);
        if (!told || from == kNotMade) return false;
        // Trailing blanks and tabs go only where they stood outside quotes.
        uint32_t end = length;
        if (!quoted_at_end)
            while (end > from && is_blank_or_tab(line[end - 1])) --end;
        if (end - from > kMaxStringLength) raise_error(error::illegal_function_call);
        written = {line + from, static_cast<uint16_t>(end - from)};
        return true;
    }
    return false;
}
