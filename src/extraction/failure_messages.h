// What nletter tells its user when a run cannot be done: the messages, and the reason of a
// failure in plain words. The texts are the same on every system; only the advice on getting
// the editor names what each system offers.
#pragma once

#include <string_view>

#include "runtime/runtime_errors.h"
#include "text/text.h"

// The reason, from the Windows system error code the failing call left. A failure the program
// found itself is told as the system would tell it: no memory as too large a file, a name it
// refuses as one the system does not accept. A folder refused with access denied (`isFolder`)
// is told as what it is.
WideText failureReason(const Failure& failure, bool isFolder);

// "The dictionary cannot be read:", the dictionary's full path, a blank line, the reason.
WideText unreadDictionaryMessage(const WideText& fullPath, const WideText& reason);
// "The word list cannot be written:", its full path, a blank line, the reason.
WideText unwrittenListMessage(const WideText& fullPath, const WideText& reason);
// "The words of this length do not fit in memory:", the dictionary's full path, a blank line,
// and what to do about it.
WideText unfitWordsMessage(const WideText& dictionaryFullPath);
// The word list cannot be written, with its full path, because it is the dictionary itself.
WideText listIsDictionaryMessage(const WideText& fullPath);
// Where the word list is, and that the editor could not be started, with advice.
WideText missingEditorMessage(const WideText& fullPath);

// How a user of this system gets the editor (a file for each system).
std::u16string_view editorAdvice();
