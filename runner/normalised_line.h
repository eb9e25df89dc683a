// A line upper-cased ("a" to "z" only) and stripped of leading and trailing blanks: the form in
// which lines are compared with the section tag and the end marker.
#pragma once

#include "services/strings/string_value.h"

inline void normalise_line(StringValue& target, const StringValue& line) {
    // Trimmed first, then upper-cased where it stands: one copy of the line, not two.
    string_trim(target, line);
    string_upper(target, target);
}
