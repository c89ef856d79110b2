// Whether a file holds the whole of a loadable ELF image. The loader maps a module's file into
// memory: where the file ends before what its headers name (a copy cut off, a disk full while it
// was installed), the first touch of a page past the end ends the process by a bus error, with
// nothing said. What the file holds is looked at before it is handed to the loader.
#pragma once

#include <string_view>

// True when `bytes` (a file's whole content, as read) is an ELF file whose header, program
// headers, every loaded segment's bytes and section header table all lie within it.
bool elfImageWhole(std::string_view bytes);
