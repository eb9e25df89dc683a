// The command interpreter named by COMSPEC, checked while everything the tool took over is still
// in place: before the launch gives memory and vectors back.
#pragma once

#include "platform/machine.h"

// Ends the program with error 5 when the name would have DOS load a file that is no program
// (an extension other than .COM or .EXE; a name without one goes to DOS as it is), when the
// file cannot be opened for reading, or when it names a character device (NUL, CON, NUL.COM);
// a critical error of that open is the tool's own report.
void check_interpreter(machine::FarPtr path);
