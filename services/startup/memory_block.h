// The tool's memory block, taken and given back: all free memory at start-up, the block shrunk
// before a child and grown again after it, beside each other.
#pragma once

#include <stdint.h>

// Takes all free memory: FFFFh paragraphs first, then the largest size DOS names. A failure is
// a start-up error.
void take_free_memory();
// Shrinks the block to end at data offset `top`, remembering what it released.
void give_back_memory_before_child(uint16_t top);
// Grows the block again by what was released, up to segment FFFFh; when DOS has less, it takes
// the largest size DOS offers (too little for the string area: error 7). The string area then
// reaches as far as the data segment allows.
void take_back_memory_after_child();
