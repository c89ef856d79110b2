// Prints the texts inside the program's boxes now on the screen, one line each, for the tests
// under Wine: what a system message box says cannot be read from outside it. Each box that is
// titled "N letter words" gives the texts of its controls (the message, then the buttons),
// and a line "--" after them.
//   window_text [TITLE]   the windows of that title instead (an installer's pages and boxes),
//                         (a blank at the title's end not counted), their visible controls
//                         only: a page's hidden ones are not on it; a tree's items (its list
//                         of components) each on a line of its own
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "utf8_win32.h"

namespace {

std::wstring wanted = L"N letter words";
bool visibleOnly = false;

// The texts of a tree's top items. They live in the tree's process: the item asked for and its
// text are read through memory lent there (this program and the tree's are of one architecture).
void printTreeItems(HWND tree) {
  DWORD id = 0;
  GetWindowThreadProcessId(tree, &id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  if (!process) return;
  struct Asked {
    TVITEMW item;
    wchar_t text[256];
  };
  void* lent = VirtualAllocEx(process, nullptr, sizeof(Asked), MEM_COMMIT, PAGE_READWRITE);
  if (lent) {
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      Asked asked = {};
      asked.item.mask = TVIF_TEXT;
      asked.item.hItem = item;
      asked.item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(lent) + offsetof(Asked, text));
      asked.item.cchTextMax = 255;
      if (!WriteProcessMemory(process, lent, &asked, sizeof asked, nullptr)) break;
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(lent));
      if (!ReadProcessMemory(process, lent, &asked, sizeof asked, nullptr)) break;
      asked.text[255] = 0;
      if (asked.text[0]) std::printf("%s\n", utf8Of(asked.text).c_str());
    }
    VirtualFreeEx(process, lent, 0, MEM_RELEASE);
  }
  CloseHandle(process);
}

BOOL CALLBACK printControl(HWND control, LPARAM) {
  if (visibleOnly && !IsWindowVisible(control)) return TRUE;
  wchar_t kind[64] = {};
  GetClassNameW(control, kind, 64);
  if (visibleOnly && std::wstring(kind) == WC_TREEVIEWW) {
    printTreeItems(control);
    return TRUE;
  }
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
