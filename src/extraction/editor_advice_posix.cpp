#include "extraction/failure_messages.h"

// Linux users get SciTE from their distribution; the package is named for the two families
// most users have.
std::u16string_view editorAdvice() { return u"Install SciTE (Debian and Ubuntu: the scite package)."; }
