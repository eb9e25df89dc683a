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

// State that every use writes before it reads it (the work areas of one step, copies made before
// they are needed): start-up does not clear it, as clearing it would only cost time. On DOS it
// lies beside the cleared ranges (AFTER_CHILD_SCRATCH below the cut); the sim fills it with a
// pattern at every start instead, so that a read before the write shows in its tests. Windows
// maps the image fresh for every run.
#if defined(VORDAXIL_DOS)
#define TOOL_SCRATCH __attribute__((section(".bss.tool_scratch")))
#define AFTER_CHILD_SCRATCH __attribute__((section(".bss.after_child_scratch")))
#elif defined(VORDAXIL_WIN32)
#define TOOL_SCRATCH TOOL_STATE
#define AFTER_CHILD_SCRATCH TOOL_STATE
#else
#define TOOL_SCRATCH __attribute__((section("tool_scratch")))
#define AFTER_CHILD_SCRATCH TOOL_SCRATCH
#endif
