// A host keeps the whole program while a child runs: the part kept is everything up to the stack
// top, and the kept stack is the stack in use.
#include <cstdlib>

#include "platform/machine.h"

namespace machine {

uint16_t kept_end() { return stack_top(); }

void continue_on_kept_stack(void (*then)()) {
    then();
    std::abort();  // `then` ends the program and never comes back
}

}  // namespace machine
