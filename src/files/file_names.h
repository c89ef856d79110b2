// What the program tells a user about a file name: where the file is, and what kind of entry
// the name is. Only messages use these; no file is opened by them.
#pragma once

#include "text/text.h"

// The absolute path of a name, as the system completes it from the current folder; the name
// itself when the system cannot say (or there is no memory for the answer).
WideText fullPathOf(const WideText& name);

// Whether the name names an existing folder.
bool namesFolder(const WideText& name);
