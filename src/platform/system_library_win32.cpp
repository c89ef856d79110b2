#include "platform/system_library_win32.h"

#include <cwchar>

namespace platform {

FARPROC systemLibraryProcedure(const wchar_t* library, const char* procedure) {
  wchar_t path[MAX_PATH + 1];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  const std::size_t name = std::wcslen(library);
  if (folder == 0 || folder + 1 + name >= MAX_PATH) {
    if (folder != 0) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  path[folder] = L'\\';
  std::wmemcpy(path + folder + 1, library, name + 1);
  // By its full path, and its own dependencies from its own folder: nothing is taken from the
  // program's folder, the working folder or the PATH. Loading an already loaded library only
  // counts it again, which is harmless for the few calls a run makes.
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return nullptr;
  return GetProcAddress(module, procedure);
}

}  // namespace platform
