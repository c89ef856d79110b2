/*
 * Rereads the command line as UTF-16, ignoring main's narrow arguments, and keeps each as UTF-8
 * and as a path.
 */
#include "fake_editor.h"

#include <windows.h>
#include <shellapi.h>

std::vector<EditorArgument> editorArguments(int, char**) {
  std::vector<EditorArgument> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // The count includes the ending zero: "ab" gives 3, so 2 characters are kept.
    std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
    arguments.push_back({text, std::filesystem::path(wide[i])});
  }
  LocalFree(wide);
  return arguments;
}

std::filesystem::path ownPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer's means a cut path: 260 of 260 retries with 520.
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}
