// DOS's program services: filename parse (29h), load and execute (4B00h), child result (4Dh).
#include "platform/machine.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_internal.h"

namespace sim::detail {

void reset_programs() {}

}  // namespace sim::detail

namespace machine {

ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option) {
    sim::detail::begin_call(sim::Call::parse_filename, option);
    (void)fcb;
    return {0, text};
}

DosResult dos_exec(FarPtr program, const ExecBlock* block) {
    sim::detail::begin_call(sim::Call::exec, program.segment, program.offset);
    (void)block;
    sim::machine().last_error = 2;
    return {true, 2};
}

uint16_t dos_child_result() {
    sim::detail::begin_call(sim::Call::child_result);
    return sim::machine().child_result;
}

}  // namespace machine
