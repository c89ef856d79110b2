// The desktop's opener on Windows: the shell's "open" verb, which starts the application the
// user chose for the file's type (Notepad, unless another one was chosen).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "files/default_opener.h"
#include "platform/system_library_win32.h"
#include "runtime/runtime_errors.h"

bool openWithDefaultApplication(const WideText& path) {
  if (DefaultOpener opener = defaultOpenerForTesting()) return opener(path);
  const std::wstring file(reinterpret_cast<const wchar_t*>(path.data()), path.size());
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  // The shell's own error boxes are not shown: the program tells the user itself. The program
  // ends right after this, so the shell finishes its work before it returns.
  request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  request.lpVerb = L"open";
  request.lpFile = file.c_str();
  request.nShow = SW_SHOWNORMAL;
  const auto shellExecute = platform::systemProcedure<decltype(ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
  if (shellExecute && shellExecute(&request)) return true;
  const DWORD code = GetLastError();
  if (code != 0) recordError(translateSystemError(code), code);
  return false;
}
