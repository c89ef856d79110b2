// A parent that starts a program with a command line of its own making, as any program may:
// the first unit given by its number (a tab, 0x01...), then the rest as it is. It waits for
// the program and ends with its exit code.
//   command_line_parent PROGRAM FIRST_UNIT REST
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fputs("usage: command_line_parent PROGRAM FIRST_UNIT REST\n", stderr);
    return 120;
  }
  std::wstring line(1, static_cast<wchar_t>(std::wcstoul(argv[2], nullptr, 0)));
  line += argv[3];
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // The program is named apart, so that the command line reaches it exactly as written.
  if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    std::fprintf(stderr, "CreateProcessW failed: %lu\n", GetLastError());
    return 121;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
}
