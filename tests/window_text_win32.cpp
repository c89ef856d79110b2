// Prints the texts inside the program's boxes now on the screen, one line each, for the tests
// under Wine: what a system message box says cannot be read from outside it. Each box that is
// titled "N letter words" gives the texts of its controls (the message, then the buttons),
// and a line "--" after them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "utf8_win32.h"

namespace {

BOOL CALLBACK printControl(HWND control, LPARAM) {
  wchar_t text[4096] = {};
  GetWindowTextW(control, text, 4096);
  if (text[0]) std::printf("%s\n", utf8Of(text).c_str());
  return TRUE;
}

BOOL CALLBACK printBox(HWND window, LPARAM) {
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  if (IsWindowVisible(window) && std::wstring(title) == L"N letter words") {
    EnumChildWindows(window, printControl, 0);
    std::printf("--\n");
  }
  return TRUE;
}

}  // namespace

int main() {
  EnumWindows(printBox, 0);
  return 0;
}
