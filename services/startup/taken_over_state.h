// What the tool took over on the machine and must give back: the values to restore, kept from
// start-up and renewed after every child.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

struct TakenOverState {
    machine::FarPtr divide_found;     // 00h before the start-up divide handler (or after a child)
    machine::FarPtr divide_saved;     // 00h under the divide trap: the start-up divide handler
    machine::FarPtr overflow_saved;   // 04h before the overflow trap
    machine::FarPtr critical_saved;   // 24h before the critical-error handler
    machine::FarPtr spare_ef_own;     // EFh and F0h as they were before the tool started
    machine::FarPtr spare_f0_own;
    uint8_t break_state;              // DOS Ctrl-Break checking to give back
    bool startup_divide_taken;        // start-up step 6 done
    bool traps_taken;                 // start-up step 9 done
    bool spares_taken;                // start-up step 11 done
    bool break_taken;                 // start-up step 14 done
};

extern TakenOverState taken_over;

// The doubleword at 0000:0512h holds the timer-tick vector found at start-up.
constexpr machine::FarPtr kTimerTickStore = {0x0512, 0x0000};

namespace vector {
constexpr uint8_t divide = 0x00;
constexpr uint8_t overflow = 0x04;
constexpr uint8_t timer = 0x08;
constexpr uint8_t keyboard = 0x09;
constexpr uint8_t timer_tick = 0x1C;
constexpr uint8_t critical_error = 0x24;
constexpr uint8_t spare_keyboard = 0xEF;
constexpr uint8_t spare_timer = 0xF0;
}  // namespace vector

// A vector change, with interrupts disabled around it.
void set_vector_quietly(uint8_t number, machine::FarPtr handler);

// The divide, overflow and critical-error vectors taken by the tool's traps, their earlier
// values kept to give back.
void take_traps();
void give_back_traps();

// The NO87 rule of the floating-point support: NO87's value printed when it has one, and the
// choice of the coprocessor.
void floating_point_setup();
