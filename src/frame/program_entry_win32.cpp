// The program entry on Windows. A GUI program: no console window; its only windows are the
// input box and the message boxes.
#include <windows.h>
#include <objbase.h>

#include "dialogs/dialogs.h"
#include "command_line/command_line.h"
#include "frame/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Only the NT family is supported; the version query is the test, deprecated or not.
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
  if (!known || version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    MessageBoxA(nullptr, "Win98 No Support", nullptr, MB_TASKMODAL | MB_SETFOREGROUND);
    ExitProcess(255);
  }

  const wchar_t* line = GetCommandLineW();
  setArgumentText(cutProgramName(std::u16string_view(reinterpret_cast<const char16_t*>(line))));
  setDialogModule(GetModuleHandleW(nullptr));

  const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) ExitProcess(255);
  auto* record = static_cast<RuntimeRecord*>(GlobalAlloc(GPTR, sizeof(RuntimeRecord)));
  if (!record) ExitProcess(255);
  TlsSetValue(slot, record);

  CoInitialize(nullptr);
  const std::int32_t result = runWithRecord(static_cast<RuntimeRecord*>(TlsGetValue(slot)));

  GlobalFree(TlsGetValue(slot));
  TlsSetValue(slot, nullptr);
  TlsFree(slot);
  CoUninitialize();
  ExitProcess(static_cast<UINT>(result));
}
