// Replacing a file whole or not at all. The new contents are written under a name of their own
// beside the file (a draft), made new so that nothing already there, a link above all, is ever
// opened or written through; only a complete draft is moved over the file's name, in one step.
// Until that step the earlier file is untouched, and whatever stops the writing (a full disk, a
// refusal, Ctrl+C, a closed terminal) leaves it as it was and takes the draft away.
#pragma once

#include <initializer_list>

#include "text/text.h"

// Writes the parts, in order, as the new contents of the file at `path`. Errors: 64 for a path
// longer than 255 units, for one whose file name holds a wildcard, and for a path that names
// no file in a folder; 7 without memory;
// the translated system error of the first call that fails. Each failure is recorded, the
// draft removed and the file at `path` left as it was.
// A draft-like file that `spare` names (the dictionary being read, say) is never taken for one
// left behind.
void replaceFileWith(const WideText& path, std::initializer_list<const ByteText*> parts,
                     const WideText& spare = WideText());

// Removes, in the folder (ending in its separator), the drafts that runs ended outright left
// behind: a draft that another run is still writing is held open, and stays. Records nothing.
void removeAbandonedDrafts(const WideText& folder, const WideText& spare = WideText());

// Whether a file name (without folder) is one of the drafts' names.
bool isDraftName(std::u16string_view name);
