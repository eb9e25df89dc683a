// Copying the script lines into the script file, and the launch of the command text.
#pragma once

// Ends the program with the interpreter's exit code (see launch()).
[[noreturn]] void extract_and_launch();
