// What tests may look at inside the file channels, beyond what the program itself uses.
#pragma once

#include "files/file_channels.h"

// Whether a number is open.
bool isFileOpenForTesting(FileNumber number);
