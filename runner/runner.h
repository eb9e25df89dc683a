// The script runner: one straight run from the command line to the launch.
#pragma once

// Entered once, by the tool's entry (runner/tool_entry.cpp) after start-up; never returns.
[[noreturn]] void runner_entry();
