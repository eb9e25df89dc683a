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
// Each byte made is checked against `given`. Where byte `made_at` is a blank that joins two
// arguments, gives the position in `line` where the second of them begins (its opening quote
// included); kNotMade where that byte is no such blank, or the split is not `given` byte for
// byte. `quoted_at_end` tells whether the line ends inside quotes.
[[maybe_unused]] uint32_t next_argument_at(const uint8_t* line, uint32_t length, const ArgumentBytes& given,
                                           uint16_t made_at, bool& quoted_at_end) {
    uint32_t made = 0, found = kNotMade;
    bool same = true;
    // `next`: where the next argument begins, for a joining blank; kNotMade for any other byte.
    auto put = [&](uint8_t byte, uint32_t next) {
        if (made >= given.length || given.bytes[made] != byte) same = false;
        if (made == made_at) found = next;
        ++made;
    };
    uint32_t p = 0;
    bool quoted = false;
    for (bool first = true; same; first = false) {
        while (p < length && is_blank_or_tab(line[p])) ++p;
        if (p == length) break;
        if (!first) put(' ', p);
        while (p < length && (quoted || !is_blank_or_tab(line[p]))) {
            if (line[p] == '\\') {
                uint32_t n = 0;
                while (p + n < length && line[p + n] == '\\') ++n;
                const bool quote_follows = p + n < length && line[p + n] == '"';
                const uint32_t kept = quote_follows ? n / 2 : n;
                for (uint32_t k = 0; k < kept; ++k) put('\\', kNotMade);
                p += n;
                if (quote_follows && n % 2 == 1) {
                    put('"', kNotMade);
                    ++p;
                }
            } else if (line[p] == '"') {
                if (quoted && p + 1 < length && line[p + 1] == '"') {
                    put('"', kNotMade);
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                put(line[p], kNotMade);
                ++p;
            }
        }
    }
    quoted_at_end = quoted;
    return same && made == given.length ? found : kNotMade;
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
        uint16_t given = 0;
        const uint8_t* text = machine::windows_argument_text(&given);
        const uint8_t* quoted = machine::windows_argument_quotes();
        uint16_t at = 0;
        while (at < given && text[at] == ' ') ++at;
        for (uint16_t k = 0; k < length && at + k < given; ++k)
            if (text[at + k] == '[' && quoted[at + k] == 0) return k;
    }
    return length;
}

bool argument_text_as_written(const ArgumentBytes& given, uint16_t made_at, ArgumentBytes& written) {
    if constexpr (kRules.system_argument_text) {
        uint32_t length = 0;
        const uint8_t* line = machine::windows_command_line_text(&length);
        bool quoted_at_end = false;
        const uint32_t from = next_argument_at(line, length, given, made_at, quoted_at_end);
        if (from == kNotMade) return false;
        uint32_t end = length;
        if (!quoted_at_end)
            while (end > from && is_blank_or_tab(line[end - 1])) --end;
        if (end - from > kMaxStringLength) raise_error(error::illegal_function_call);
        written = {line + from, static_cast<uint16_t>(end - from)};
        return true;
    }
    return false;
}
