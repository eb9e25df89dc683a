// The NO87 rule of the floating-point support, at start-up and again after a child.
#pragma once

namespace startup {

// NO87's value (found at start-up) printed with CR LF when it has one past its blanks.
void floating_point_setup();

}  // namespace startup
