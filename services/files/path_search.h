// Finding a file along PATH, as the command interpreter finds a batch file typed by its name.
#pragma once

#include "services/strings/string_value.h"

// A name without drive and folder (no ":", "\" or "/") that names no file in the current folder
// becomes the name of the file in the first folder of PATH that holds it: the folders in their
// order, separated by ";", each with or without a closing "\". Empty entries are passed over,
// and so is an entry that is too long, malformed or names a missing drive or folder: the search
// reports nothing of its own. Found nowhere, or not searched, the name stays as it is, and the
// open that follows reports as it would have. A critical error ends the search with its report.
void find_along_path(StringValue& name);
