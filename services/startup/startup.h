// Start-up: from DOS's start of the tool to the entry of the runner.
#pragma once

// Every start-up step up to, not including, the entry of the runner: the version checks, the
// memory, the taken-over vectors, the console, the Ctrl-Break state, the string area and the
// channel table. Returns only when the tool is ready to run.
void startup_take_over();
