// What the tool takes over on the machine, and how it gives each thing back: at the end, around
// a child, and after a start-up error. Every take-over sits beside its give-back in
// taken_over_state.cpp.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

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

// Within start-up and the ends (startup.cpp, services/ends/termination.cpp); the start-up divide
// handler also after a child (services/launch/launch.cpp).
namespace startup {

// The far addresses of the tool's handlers, noted once at start-up for the take-overs.
void note_handlers();

// 00h: the start-up divide handler, in place from start-up on and again from just after a child;
// given back at every end.
void take_startup_divide();
void give_back_startup_divide();

// The divide, overflow and critical-error vectors taken by the tool's traps, their earlier
// values kept to give back; given back with the start-up divide handler under them.
void take_traps();
void give_back_traps_and_startup_divide();

// EFh and F0h get copies of the keyboard and timer vectors, the timer-tick vector is kept at
// 0000:0512h; on the machines whose second interrupt controller needs it, IRQ 2 is unmasked.
void take_spare_vectors(uint8_t model_byte);
void give_back_spare_vectors();

// DOS Ctrl-Break checking switched off while the tool runs.
void take_break();
void give_back_break();

// The normal ends: everything taken is given back, in the reverse order of start-up.
void give_back_at_end();
// The end after a start-up error: see taken_over_state.cpp for why it gives back less.
void give_back_after_startup_error();

}  // namespace startup

// Around a child: the machine as it was before the tool (Ctrl-Break checking, the traps, the
// keyboard, timer and timer-tick vectors, EFh, F0h, 00h), and taken again afterwards: first the
// start-up divide handler (startup::take_startup_divide), then the keyboard, timer and
// timer-tick vectors and EFh and F0h, and the traps and Ctrl-Break last, after the console.
void give_back_before_child();
void take_back_vectors_after_child();
void take_back_traps_and_break();
