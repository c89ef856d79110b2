// Prints the texts inside the program's boxes now on the screen, one line each, for the tests
// under Wine: what a system message box says cannot be read from outside it. Each box that is
// titled "N letter words" gives the texts of its controls (the message, then the buttons),
// and a line "--" after them.
//   window_text [TITLE]   the windows of that title instead (an installer's pages and boxes),
//                         (a blank at the title's end not counted), their visible controls
//                         only: a page's hidden ones are not on it
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "utf8_win32.h"

namespace {

std::wstring wanted = L"N letter words";
bool visibleOnly = false;

BOOL CALLBACK printControl(HWND control, LPARAM) {
  if (visibleOnly && !IsWindowVisible(control)) return TRUE;
  wchar_t text[4096] = {};
  GetWindowTextW(control, text, 4096);
  if (text[0]) std::printf("%s\n", utf8Of(text).c_str());
  return TRUE;
}

BOOL CALLBACK printBox(HWND window, LPARAM) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  std::wstring name = title;
  // An installer's window title may end in a blank.
  if (visibleOnly) name.erase(name.find_last_not_of(L' ') + 1);
  if (IsWindowVisible(window) && name == wanted) {
    EnumChildWindows(window, printControl, 0);
    std::printf("--\n");
  }
  return TRUE;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments && count > 1) {
    wanted = arguments[1];
    visibleOnly = true;
  }
  EnumWindows(printBox, 0);
  return 0;
}
