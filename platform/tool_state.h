// Marks an object as part of the tool's uninitialised data, which start-up clears at every run
// (machine::clear_uninitialised_data). On DOS that is all of .bss (and the state marked
// AFTER_CHILD_STATE below); on the hosts, where the tool runs many times in one process among
// objects of the test's own, the objects sit in a section of their own, so that exactly they are
// cleared.
#pragma once

#if defined(VORDAXIL_DOS)
#define TOOL_STATE
#else
#define TOOL_STATE __attribute__((section("tool_state")))
#endif

// What can run after a child, and what it reads. On DOS the tool keeps only the low part of its
// image while a child runs (platform/dos/vordaxil.ld): functions marked AFTER_CHILD, constants
// marked AFTER_CHILD_DATA and state marked AFTER_CHILD_STATE lie there, below the cut; everything
// else lies above it and is gone once the child has run. The state is cleared at every start, as
// TOOL_STATE is. The hosts keep the whole program.
#if defined(VORDAXIL_DOS)
#define AFTER_CHILD __attribute__((section(".text.after_child")))
#define AFTER_CHILD_DATA __attribute__((section(".rodata.after_child")))
#define AFTER_CHILD_STATE __attribute__((section(".bss.after_child")))
#else
#define AFTER_CHILD
#define AFTER_CHILD_DATA
#define AFTER_CHILD_STATE TOOL_STATE
#endif
