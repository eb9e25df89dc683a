// Marks an object as part of the tool's uninitialised data, which start-up clears at every run
// (machine::clear_uninitialised_data). On DOS that is all of .bss; on the hosts, where the tool
// runs many times in one process among objects of the test's own, the objects sit in a section
// of their own, so that exactly they are cleared.
#pragma once

#if defined(VORDAXIL_DOS)
#define TOOL_STATE
#else
#define TOOL_STATE __attribute__((section("tool_state")))
#endif
