// The dialogs on Windows: the input box from its description, the message box of the system.
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <new>
#include <vector>

#include "dialogs/dialog_description.h"
#include "dialogs/dialogs.h"
#include "base/float_state.h"
#include "platform/system_library_win32.h"
#include "runtime/runtime_errors.h"

// The portable code reads the styles and answers with its own copies of the values.
static_assert(kMbOkCancel == MB_OKCANCEL && kMbAbortRetryIgnore == MB_ABORTRETRYIGNORE &&
              kMbYesNoCancel == MB_YESNOCANCEL && kMbYesNo == MB_YESNO && kMbRetryCancel == MB_RETRYCANCEL &&
              kMbCancelTryContinue == MB_CANCELTRYCONTINUE && kMbTypeMask == MB_TYPEMASK);
static_assert(kMbIconError == MB_ICONERROR && kMbIconQuestion == MB_ICONQUESTION &&
              kMbIconWarning == MB_ICONWARNING && kMbIconInformation == MB_ICONINFORMATION &&
              kMbIconMask == MB_ICONMASK && kMbDefaultButtonMask == MB_DEFMASK &&
              (MB_DEFBUTTON2 >> kMbDefaultButtonShift) == 1);
static_assert(kWsPopup == WS_POPUP && kWsChild == WS_CHILD && kWsVisible == WS_VISIBLE &&
              kWsCaption == WS_CAPTION && kWsBorder == WS_BORDER && kWsSysMenu == WS_SYSMENU &&
              kWsTabStop == WS_TABSTOP && kDsModalFrame == DS_MODALFRAME && kDsCenter == DS_CENTER &&
              kEsAutoHScroll == ES_AUTOHSCROLL && kBsPushButton == BS_PUSHBUTTON &&
              kBsDefPushButton == BS_DEFPUSHBUTTON && kBsTypeMask == BS_TYPEMASK && kSsLeft == SS_LEFT);
static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL && kIdAbort == IDABORT && kIdRetry == IDRETRY &&
              kIdIgnore == IDIGNORE && kIdYes == IDYES && kIdNo == IDNO && kIdTryAgain == IDTRYAGAIN &&
              kIdContinue == IDCONTINUE);

namespace {

HINSTANCE dialogModule = nullptr;

struct Position {
  std::int16_t x, y;
};

constexpr int kAnswerBuffer = 260;
constexpr int kLongestAnswer = 256;  // GetWindowTextW count: 255 units and the zero

// The answer leaves the dialog as its result, a pointer-sized value: the address of a text
// of our own, or 0 for the empty text.
INT_PTR CALLBACK inputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* position = reinterpret_cast<const Position*>(lParam);
      if (position->x >= 0 && position->y >= 0) {
        SetWindowPos(dialog, nullptr, position->x, position->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      SetFocus(GetDlgItem(dialog, kEditId));
      SendDlgItemMessageA(dialog, kEditId, EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        wchar_t buffer[kAnswerBuffer] = {};
        GetWindowTextW(GetDlgItem(dialog, kEditId), buffer, kLongestAnswer);
        std::size_t count = 0;
        while (count < kAnswerBuffer && buffer[count] != 0) ++count;
        WideText* answer = nullptr;
        if (count > 0) {
          answer = new (std::nothrow) WideText(WideText::quietCopy(reinterpret_cast<const char16_t*>(buffer), count));
        }
        return EndDialog(dialog, reinterpret_cast<INT_PTR>(answer));
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// A zero-terminated copy for the wide calls.
std::wstring terminated(const WideText& text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

// The known folders the Open dialog may start in: the user's documents, else their own folder.
constexpr KNOWNFOLDERID kDocumentsFolder = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr KNOWNFOLDERID kProfileFolder = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};

// Where the Open dialog starts when it remembers nothing: the documents folder, else the user's
// own folder, else nothing said (empty). Never the working folder, which a shortcut from the
// Start menu makes the program's own, where README.txt and LICENSE.txt look like dictionaries.
std::wstring startFolder() {
  const auto knownFolder =
      platform::systemProcedure<decltype(SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
  if (knownFolder == nullptr) return {};
  for (const KNOWNFOLDERID* id : {&kDocumentsFolder, &kProfileFolder}) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(knownFolder(*id, 0, nullptr, &path)) && path != nullptr) {
      const DWORD attributes = GetFileAttributesW(path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) folder = path;
    }
    CoTaskMemFree(path);
    if (!folder.empty()) return folder;
  }
  return {};
}

}  // namespace

void setDialogModule(void* module) { dialogModule = static_cast<HINSTANCE>(module); }

void prepareDialogs() {}  // the system's own boxes need nothing brought up

bool showsWindows() {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->showsWindows();
  return true;
}

// A Windows program has no terminal to write to: its boxes and the editor say everything.
void tellOnTerminal(const WideText&) {}

WideText askText(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                 std::int32_t x, std::int32_t y) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->ask(prompt, title, defaultAnswer);
  HGLOBAL block = GlobalAlloc(GPTR, kDescriptionBlockSize);
  if (!block) return {};  // no dialog can be shown: the same answer as Cancel
  if (describeInputBox(static_cast<std::uint8_t*>(block), prompt, title, defaultAnswer) == 0) {
    GlobalFree(block);
    return {};
  }
  Position position{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
  INT_PTR result;
  {
    platform::FloatStateKeeper keeper;
    result = DialogBoxIndirectParamA(dialogModule ? dialogModule : GetModuleHandleW(nullptr),
                                     static_cast<LPCDLGTEMPLATEA>(block), nullptr, inputBoxProcedure,
                                     reinterpret_cast<LPARAM>(&position));
  }
  GlobalFree(block);
  if (result == 0 || result == -1) return {};
  WideText* answer = reinterpret_cast<WideText*>(result);
  WideText text = std::move(*answer);
  delete answer;
  return text;
}

std::int32_t showMessage(const WideText& text, std::uint32_t style, const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->message(text, style, title);
  const std::wstring body = terminated(text);
  const std::wstring caption =
      title.empty() ? std::wstring(reinterpret_cast<const wchar_t*>(kDefaultCaption)) : terminated(title);
  Sleep(5);
  platform::FloatStateKeeper keeper;
  return MessageBoxW(nullptr, body.c_str(), caption.c_str(), style);
}

WideText chooseFile(const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->choose(title);
  const std::wstring caption = terminated(title);
  // The longest path the wide calls take, with its zero.
  std::vector<wchar_t> path(32768, L'\0');
  // Dictionaries are text files; the second choice shows every file.
  static constexpr wchar_t kFilters[] = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.lpstrFilter = kFilters;
  request.nFilterIndex = 1;
  request.lpstrFile = path.data();
  request.nMaxFile = static_cast<DWORD>(path.size());
  request.lpstrTitle = caption.c_str();
  // The same folder at every run: the dialog then opens where the user last chose a file (its
  // own memory of the program's last folder), and in that folder the first time.
  const std::wstring folder = startFolder();
  request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // The folder the user chose in stays theirs: the program's own working folder is not moved.
  request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  const auto openDialog = platform::systemProcedure<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
  if (openDialog == nullptr) {
    const DWORD code = GetLastError();
    if (code != 0) recordError(translateSystemError(code), code);
    return {};
  }
  BOOL chosen;
  {
    platform::FloatStateKeeper keeper;
    chosen = openDialog(&request);
  }
  if (!chosen) return {};
  std::size_t count = 0;
  while (count < path.size() && path[count] != 0) ++count;
  return WideText::quietCopy(reinterpret_cast<const char16_t*>(path.data()), count);
}

bool tellUser(const WideText& text, const WideText& title) {
  showMessage(text, kMbOk | kMbIconInformation, title);
  return true;
}
