// The tool's memory block, taken and given back: all free memory at start-up, the block shrunk
// before a child. It is not grown again after the child: nothing above the cut runs then, and
// the child may have left memory of its own above the tool (a resident program, a driver), so
// the block stays as the shrink left it until DOS frees it at the end.
#pragma once

#include <stdint.h>

// Takes all free memory: FFFFh paragraphs first, then the largest size DOS names. A failure is
// a start-up error.
void take_free_memory();
// Shrinks the block to end at data offset `top`. A failure is a start-up error.
void give_back_memory_before_child(uint16_t top);
