// The console writer: the tool's own text on the screen, or on a redirected standard output.
#pragma once

#include <stdint.h>

// Start-up: takes the screen as it is (nothing is written) and notes whether standard output is
// the console.
void console_setup(bool stdout_is_console);

// Writes the string, then a line end. Reports nothing.
void print_line_text(const char* text);

// The end: when the screen was used, the cursor goes back to the print position with the shape
// found at start-up; after a report it stays below the report, with that shape.
void console_restore();

// A report is about to be written through DOS's console output (it may be the screen).
void console_note_report();

// Around a child (launch): the cursor at the print position with the normal shape before, and
// taken from the BIOS afterwards (with one line end when it lies below the text window).
// Neither touches the screen when standard output is redirected.
void console_before_child();
void console_after_child();
