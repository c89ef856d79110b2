// What a Linux user can do when a file may not be read or written: the permissions decide,
// and a copy of a file one may not read cannot be made either.
#include "extraction/failure_messages.h"

std::u16string_view accessAdvice(FailedFile file) {
  return file == FailedFile::dictionary
             ? u"Its owner and permissions do not let you read it (see ls -l): ask its owner, or use a "
               u"copy that you may read."
             : u"Check that you may write to nletter's folder (its owner and permissions, see ls -ld), "
               u"and to the earlier list, or put nletter in a folder of your own.";
}
