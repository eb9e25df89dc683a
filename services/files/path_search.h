// Finding a file along PATH, as the command interpreter finds a batch file typed by its name.
#pragma once

#include "services/strings/string_value.h"

// A name without drive and folder (no ":", "\" or "/") that names no file in the current folder
// becomes the name of the file in the first folder of PATH that holds it: the folders in their
// order, separated by ";", each with or without a closing "\". Empty entries are passed over,
// and so is an entry that is too long, malformed or names a missing drive or folder: the search
// reports nothing of its own. Found nowhere, or not searched, the name stays as it is, and the
// open that follows reports as it would have. A critical error in a folder of PATH passes that
// folder over too, where DOS lets the open fail (3.1 and later; before, it is the report); in the
// current folder it ends the search with its report.
// On Windows (system_rules.h), with `cmd_too` (the name's ".BAT" was added), each folder is
// looked in for the name as it is, then with ".CMD" in place of that ".BAT", as cmd finds a
// batch file; so is the name's own folder when PATH is not searched. A PATH entry in double
// quotes is taken without them.
void find_along_path(StringValue& name, bool cmd_too = false);
