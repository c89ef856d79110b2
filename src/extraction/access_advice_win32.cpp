/*
 * Picks fixed advice by which file failed; any value but the dictionary gets the list's text.
 */
#include "extraction/failure_messages.h"

std::u16string_view accessAdvice(FailedFile file) {
  return file == FailedFile::dictionary
             ? u"Copy the dictionary to a folder of your own and use the copy."
             : u"Put nletter in a folder of your own that you may write to, or remove the read-only mark "
               u"from the earlier list.";
}
