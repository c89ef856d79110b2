#include "extraction/failure_messages.h"

// The system's search finds a program beside the one that starts it, and on the PATH.
std::u16string_view editorAdvice() { return u"Install SciTE, or put SciTE.exe beside nletter.exe."; }
