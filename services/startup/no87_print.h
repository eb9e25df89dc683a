// The NO87 rule, at start-up and again after a child: the tool does no floating-point work, so
// all the rule leaves to do is the print.
#pragma once

namespace startup {

// NO87's value (found at start-up) printed with CR LF when it has one past its blanks.
void print_no87_value();

}  // namespace startup
