// What nletter tells its user when a run cannot be done: the messages, and the reason of a
// failure in plain words. The texts are the same on every system; only the advice on getting
// the editor names what each system offers.
#pragma once

#include <string_view>

#include "extraction/dictionary_look.h"
#include "runtime/runtime_errors.h"
#include "text/text.h"

// The reason, from the Windows system error code the failing call left. A failure the program
// found itself is told as the system would tell it: no memory as too large a file, a name it
// refuses as one the system does not accept. A folder refused with access denied (`isFolder`)
// is told as what it is.
WideText failureReason(const Failure& failure, bool isFolder);

// The two files a run works on; what a user can do about a failure depends on which failed.
enum class FailedFile { dictionary, list };

// What the user can do about the failure, in one sentence that follows the reason.
WideText failureAdvice(const Failure& failure, bool isFolder, FailedFile file);

// "The dictionary cannot be read:", the dictionary's full path, a blank line, the reason and
// what to do.
WideText unreadDictionaryMessage(const WideText& fullPath, const Failure& failure, bool isFolder);
// "The word list cannot be written:", its full path, a blank line, the reason and what to do.
WideText unwrittenListMessage(const WideText& fullPath, const Failure& failure, bool isFolder);
// "The words of this length do not fit in memory:", the dictionary's full path, a blank line,
// and what to do about it.
WideText unfitWordsMessage(const WideText& dictionaryFullPath);
// The program's own folder, where the lists go, cannot be found (Linux without /proc).
WideText unknownProgramFolderMessage();
// No list can be named after the dictionary, whose full path it gives: the last letters of its
// name, in the code page, are characters that no file name may hold.
WideText unnamableListMessage(const WideText& dictionaryFullPath);
// The word list cannot be written, with its full path, because it is the dictionary itself.
WideText listIsDictionaryMessage(const WideText& fullPath);
// "The word list is in" and its full path, for a terminal, where the editor cannot show it.
WideText listWrittenNote(const WideText& fullPath);
// Where the word list is, and that the editor could not be started, with advice.
WideText missingEditorMessage(const WideText& fullPath);
// The same, told by the run that the system started on the list it was handed to open: the
// system opens text files with this program.
WideText listHandedBackMessage(const WideText& fullPath);

// The line the question before Yes gains for a dictionary whose lines give wrong words: what is
// wrong in plain words, and what to do. Empty for a dictionary that looks right.
WideText dictionaryWarning(const DictionaryLook& look);

// What a user of this system can do when a file may not be read (the dictionary) or written
// (the list); a file for each system.
std::u16string_view accessAdvice(FailedFile file);

// How a user of this system gets the editor (a file for each system).
std::u16string_view editorAdvice();
