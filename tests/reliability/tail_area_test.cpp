// The command tail area holds 127 bytes, its closing carriage return included. A tail that
// fills the area without one must not give an argument text longer than the area leaves room
// for (126 characters), nor may anything past the area reach it.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim.h"
#include "runner/run_state.h"

namespace {

std::string text_of(const StringValue& value) {
    return value.length ? std::string(reinterpret_cast<const char*>(value.bytes), value.length) : std::string();
}

TEST(TailArea, TailWithoutItsCarriageReturnGivesAtMost126Characters) {
    sim::reset();
    sim::Machine& m = sim::machine();
    m.stdout_to_file();
    std::string area = "B[" + std::string(125, 'X');  // 127 bytes, no CR
    for (size_t k = 0; k < area.size(); ++k) m.byte_at(sim::kPspSegment, static_cast<uint16_t>(0x81 + k)) = area[k];
    m.byte_at(sim::kPspSegment, 0x100) = 'Y';  // just past the area
    m.add_file("C:\\B.BAT", "[" + std::string(124, 'X') + "]\r\nI=X\r\nO=Y\r\ns\r\n");
    sim::RunResult result = sim::run_tool();
    ASSERT_EQ(result.end, sim::End::terminated) << result.failure;
    // The first 126 bytes of the area, upper-cased; the 127th and the byte past the area unread.
    EXPECT_EQ(text_of(run_state.argument_text), "B[" + std::string(124, 'X'));
}

}  // namespace
