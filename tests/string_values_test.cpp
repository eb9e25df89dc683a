// String values on the simulated machine: what each operation leaves in its target, also when
// the area is so full that the operation must compact it first (so that a source inside the
// area moves under it), and the errors at the limits.
#include <functional>
#include <string>

#include "services/strings/string_value.h"
#include "tests/harness/sim_channels.h"

namespace {

using namespace files_test;

std::string text_of(const StringValue& value) {
    return std::string(reinterpret_cast<const char*>(value.bytes), value.length);
}

// Leaves the area with a dead value of `dead` bytes at its start, live values made by `make`
// above it, and no more than a few bytes of room: the next entry taken compacts the area. With a
// dead value smaller than the live ones, the bytes that slide down cover where a source was.
void squeeze_area(uint16_t dead, const std::function<void()>& make) {
    StringValue garbage{};
    set_value(garbage, std::string(dead, 'g'));
    make();
    // A block that finds no room compacts the area: the dead value dies only once they are in.
    for (uint16_t size : {1024, 64, 8})
        while (string_area_take_block(size) != nullptr) {}
    string_clear(garbage);
}

struct ValueCase {
    const char* name;
    bool squeezed;  // the area compacts during the last step
    // Steps on a and b, which start as "ab" and "cd" (b made last, so it ends the area).
    std::function<void(StringValue& a, StringValue& b)> steps;
    std::string a, b;
};

const uint8_t* bytes_of(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(StringValues, OperationsLeaveTheirTargets) {
    const ValueCase kCases[] = {
        {"append onto the last value", false, [](StringValue&, StringValue& b) { string_append_text(b, "ef"); }, "ab",
         "cdef"},
        {"append onto a value that is not the last", false,
         [](StringValue& a, StringValue&) { string_append_text(a, "xyz"); }, "abxyz", "cd"},
        {"append a value to itself", false, [](StringValue& a, StringValue&) { string_append_value(a, a); }, "abab",
         "cd"},
        {"append the last value to itself", false, [](StringValue&, StringValue& b) { string_append_value(b, b); },
         "ab", "cdcd"},
        {"append the empty value", false,
         [](StringValue& a, StringValue& b) {
             string_clear(b);
             string_append_value(a, b);
         },
         "ab", ""},
        {"append onto the empty value", false,
         [](StringValue& a, StringValue& b) {
             string_clear(a);
             string_append_value(a, b);
         },
         "cd", "cd"},
        {"set from the value's own bytes", false, [](StringValue& a, StringValue&) { string_set(a, a.bytes + 1, 1); },
         "b", "cd"},
        {"copy into itself", false, [](StringValue& a, StringValue&) { string_copy(a, a); }, "ab", "cd"},
        {"upper-cased set: a to z only", false,
         [](StringValue& a, StringValue&) { string_set_upper_cased(a, bytes_of("`az{@Z\xe1"), 7); }, "`AZ{@Z\xe1",
         "cd"},
        {"upper-cased set of nothing", false,
         [](StringValue& a, StringValue&) { string_set_upper_cased(a, bytes_of(""), 0); }, "", "cd"},
        // The area compacts under the step: the sources inside it must be found again.
        {"squeezed: set from the value's own bytes", true,
         [](StringValue& a, StringValue&) { string_set(a, a.bytes + 1, 1); }, "b", "cd"},
        {"squeezed: append another value onto one that is not the last", true,
         [](StringValue& a, StringValue& b) { string_append_value(a, b); }, "abcd", "cd"},
        {"squeezed: append a value to itself", true, [](StringValue& a, StringValue&) { string_append_value(a, a); },
         "abab", "cd"},
        {"squeezed: upper-cased set from another value", true,
         [](StringValue& a, StringValue& b) { string_set_upper_cased(a, b.bytes, b.length); }, "CD", "cd"},
    };
    for (const ValueCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fresh_machine();
        std::string a_after, b_after;
        EXPECT_EQ(run([&] {
                      StringValue a{}, b{};
                      auto make = [&] {
                          set_value(a, "ab");
                          set_value(b, "cd");
                      };
                      if (c.squeezed)
                          squeeze_area(4, make);
                      else
                          make();
                      c.steps(a, b);
                      a_after = text_of(a);
                      b_after = text_of(b);
                      string_clear(a);
                      string_clear(b);
                  }),
                  0);
        EXPECT_EQ(a_after, c.a);
        EXPECT_EQ(b_after, c.b);
    }
}

TEST(StringValues, LimitsEndWithTheirErrors) {
    struct LimitCase {
        const char* name;
        std::function<void()> steps;
        int exit_code;
    };
    const LimitCase kCases[] = {
        {"a value of 32,767 bytes",
         [] {
             StringValue a{};
             set_value(a, std::string(32766, 'x'));
             string_append_text(a, "y");
             string_clear(a);
         },
         0},
        {"joined beyond 32,767 bytes",
         [] {
             StringValue a{};
             set_value(a, std::string(32767, 'x'));
             string_append_text(a, "y");
         },
         5},
        {"no room even after compaction",
         [] {
             StringValue a{};
             squeeze_area(4, [&] { set_value(a, "ab"); });
             string_set_text(a, "a text longer than what compaction frees");
         },
         14},
        {"no room to join even after compaction",
         [] {
             StringValue a{}, b{};
             squeeze_area(4, [&] {
                 set_value(a, "ab");
                 set_value(b, "cd");
             });
             string_append_text(a, "a text longer than what compaction frees");
         },
         14},
    };
    for (const LimitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fresh_machine();
        EXPECT_EQ(run(c.steps), c.exit_code);
    }
}

TEST(StringValues, AnyCaseComparisonFoldsOnlyLetters) {
    struct Comparison {
        const char* bytes;
        const char* upper_text;
        bool equal;
    };
    const Comparison kCases[] = {
        {"[EndScript]", "[ENDSCRIPT]", true},
        {"[ENDSCRIPT]", "[ENDSCRIPT]", true},
        {"[endscripT]", "[ENDSCRIPT]", true},
        {"{ENDSCRIPT}", "[ENDSCRIPT]", false},  // braces are not brackets in another case
        {"`", "@", false},
        {"\xe1", "\xc1", false},  // only "a" to "z" fold
        {"[ENDSCRIPU]", "[ENDSCRIPT]", false},
    };
    for (const Comparison& c : kCases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(bytes_equal_upper(bytes_of(c.bytes), c.upper_text, static_cast<uint16_t>(text_length(c.upper_text))),
                  c.equal);
    }
}

}  // namespace
