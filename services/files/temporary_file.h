// The script file of a run on a system where each run has one of its own (system_rules.h): made
// new in the user's temporary folder, removed once the child has ended and at every end after.
#pragma once

#include "services/strings/string_value.h"

// Makes the file, empty, with the extension given (".OUT", or the one its interpreter needs),
// and sets `name` to its full name. A failure raises the error an open for writing of that name
// would raise.
void temporary_file_create(StringValue& name, const char* extension);

// Deletes the file when one was made and is still there, read-only or not. A file that stays
// all the same is named on standard error (one line); the run's end and exit code stay as they
// were.
void temporary_file_remove();
