// Windows' own libraries that only some runs need (the shell for the "open" verb, the common
// dialogs for the Open dialog) are loaded when first needed, from the system folder alone.
// Linked at start, the shell and the common dialogs load a good part of the desktop into
// every run, and into every test program, which then ends slowly under Wine; and a library
// asked for by its bare name could be taken from the program's folder or the working folder.
#pragma once

#include <windows.h>

namespace platform {

// The entry point `procedure` of `library` (a file name such as L"shell32.dll") in the system
// folder, or nullptr with the last-error value set. The library stays loaded for the run.
FARPROC systemLibraryProcedure(const wchar_t* library, const char* procedure);

// The same, as the function type the caller names.
template <typename Function>
Function* systemProcedure(const wchar_t* library, const char* procedure) {
  // Going through void* keeps GCC's function-cast warning for casts that are mistakes.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(systemLibraryProcedure(library, procedure)));
}

}  // namespace platform
