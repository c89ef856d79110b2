// Holds a file open as another program would, for the tests under Wine: file_holder PATH SHARE,
// SHARE being the letters of the sharing it grants (r read, w write, d delete). Prints "held"
// once the file is open, and closes it when its input ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: file_holder PATH SHARE\n");
    return 2;
  }
  DWORD share = 0;
  for (const wchar_t* letter = argv[2]; *letter; ++letter) {
    if (*letter == L'r') share |= FILE_SHARE_READ;
    if (*letter == L'w') share |= FILE_SHARE_WRITE;
    if (*letter == L'd') share |= FILE_SHARE_DELETE;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open: error %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
