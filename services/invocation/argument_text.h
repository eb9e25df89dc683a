// The text the program was started with, after its own name, as the system handed it over.
#pragma once

#include <stdint.h>

// The command tail area holds 127 bytes with its closing carriage return.
constexpr uint16_t kCommandTailLimit = 126;

struct ArgumentBytes {
    const uint8_t* bytes;
    uint16_t length;
};

// DOS: the command tail's bytes from PSP:81h up to its carriage return or a NUL, copied into
// `tail`; never read past the tail area, so a tail without its carriage return gives at most
// 126. Windows: the arguments as Windows split and unquoted them, joined by one blank, where the
// platform keeps them (`tail` unused). Nothing is skipped or changed.
ArgumentBytes read_argument_bytes(uint8_t (&tail)[kCommandTailLimit]);

// Windows: the 0-based position, in the argument text from its first non-blank (as the command
// line reads it), of the first "[" that stood outside double quotes on the command line;
// `length` (that text's length) when there is none. DOS: `length`.
uint16_t argument_bracket_outside_quotes(uint16_t length);

// Windows: where byte `made_at` of the argument text as read_argument_bytes gives it (`given`) is
// the blank that joins two arguments, the text the command line wrote from the second of them
// to its end, less the blanks and tabs that end it outside double quotes: quotes, runs of
// blanks, backslashes and carets as written. False where that byte stood inside quotes, or
// where splitting the command line as Windows does gives no byte-for-byte copy of `given` (the
// caller keeps the split form). Ends the program with "Illegal function call" where that text is
// longer than a string may be. DOS: false.
bool argument_text_as_written(const ArgumentBytes& given, uint16_t made_at, ArgumentBytes& written);
