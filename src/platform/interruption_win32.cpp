// A file half written is removed when the run is interrupted from its console: Ctrl+C,
// Ctrl+Break, the console window closed. The handler runs on a thread of its own while the
// program may still be writing; the file is closed under the writer (the process ends next in
// any case) so that it can be deleted, and the default handler then ends the process.
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

wchar_t pendingName[32768];
volatile LONG armed = 0;
HANDLE pendingHandle = INVALID_HANDLE_VALUE;
bool installed = false;
// Held by the program from before a file is made until it is armed: the handler waits for it.
SRWLOCK holding = SRWLOCK_INIT;

BOOL WINAPI onInterruption(DWORD /*event*/) {
  AcquireSRWLockExclusive(&holding);
  if (InterlockedExchange(&armed, 0) != 0) {
    if (pendingHandle != INVALID_HANDLE_VALUE) CloseHandle(pendingHandle);
    DeleteFileW(pendingName);
  }
  ReleaseSRWLockExclusive(&holding);
  return FALSE;  // the next handler, in the end the system's, ends the process
}

void install() {
  if (!installed) installed = SetConsoleCtrlHandler(onInterruption, TRUE) != 0;
}

}  // namespace

void removeOnInterruption(const char16_t* name, SystemHandle handle) {
  InterlockedExchange(&armed, 0);
  std::size_t length = 0;
  while (name[length] != 0) ++length;
  if (length >= sizeof(pendingName) / sizeof(pendingName[0])) return;
  std::memcpy(pendingName, name, (length + 1) * sizeof(char16_t));
  pendingHandle = reinterpret_cast<HANDLE>(handle);
  install();
  InterlockedExchange(&armed, 1);
}

void keepOnInterruption() { InterlockedExchange(&armed, 0); }

// The handler is in place before the file is made: without it, the system's own would end the
// process at once.
void holdInterruptions() {
  install();
  AcquireSRWLockExclusive(&holding);
}

void releaseInterruptions() { ReleaseSRWLockExclusive(&holding); }

}  // namespace platform
