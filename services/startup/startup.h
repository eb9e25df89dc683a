// Start-up: from DOS's start of the tool to the entry of the runner.
#pragma once

// Every start-up step up to, not including, the entry of the runner: the version checks, the
// memory, the taken-over vectors, the console, the Ctrl-Break state, the string area and the
// channel table. True when the tool is ready to run; false at once under DOS 1, with nothing
// taken over, for the caller to end there (end_under_dos1). Any other failure is raised.
[[nodiscard]] bool startup_take_over();
