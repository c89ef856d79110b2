// What the program asks about a file name without opening a channel on it: where the file is
// and what kind of entry the name is, for messages; and whether two names name one file.
#pragma once

#include "text/text.h"

// The absolute path of a name, as the system completes it from the current folder; the name
// itself when the system cannot say (or there is no memory for the answer).
WideText fullPathOf(const WideText& name);

// Whether the name names an existing folder.
bool namesFolder(const WideText& name);

// Whether the two names name one and the same existing file (by its identity on the system,
// not by comparing the names). False when either names no file, or without memory.
bool namesSameFile(const WideText& first, const WideText& second);

// Whether a path ends in a name that Windows keeps for a device, in any case, with any
// extension and in any folder: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (con.txt,
// C:\x\Aux, nul:). Such a name opens the device, never a file of that name.
bool isReservedDeviceName(std::u16string_view path);

// Whether this system keeps such names for its devices.
#ifdef _WIN32
inline constexpr bool kSystemReservesDeviceNames = true;
#else
inline constexpr bool kSystemReservesDeviceNames = false;
#endif
