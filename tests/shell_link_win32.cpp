// Reads shortcuts (.lnk files) back through the shell's own IShellLinkW, as Explorer reads them,
// for the installer's tests under Wine. For each file named it prints, in UTF-8:
//   target=PATH  arguments=TEXT  icon=PATH,INDEX  folder=WORKING FOLDER
// and a line "--"; a file that cannot be read prints "error=..." instead.
//   shell_link FILE.lnk...
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

#include "utf8_win32.h"

namespace {

bool printLink(IShellLinkW* link, const wchar_t* file) {
  IPersistFile* persisted = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persisted)))) return false;
  const HRESULT loaded = persisted->Load(file, STGM_READ);
  persisted->Release();
  if (FAILED(loaded)) {
    std::printf("error=cannot load (0x%08lx)\n", static_cast<unsigned long>(loaded));
    return false;
  }
  wchar_t text[4096] = {};
  link->GetPath(text, 4096, nullptr, SLGP_RAWPATH);
  std::printf("target=%s\n", utf8Of(text).c_str());
  text[0] = 0;
  link->GetArguments(text, 4096);
  std::printf("arguments=%s\n", utf8Of(text).c_str());
  text[0] = 0;
  int index = 0;
  link->GetIconLocation(text, 4096, &index);
  std::printf("icon=%s,%d\n", utf8Of(text).c_str(), index);
  text[0] = 0;
  link->GetWorkingDirectory(text, 4096);
  std::printf("folder=%s\n", utf8Of(text).c_str());
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: shell_link FILE.lnk...\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 3;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
      std::printf("error=no shell link object\n--\n");
      ++failed;
      continue;
    }
    if (!printLink(link, argv[i])) ++failed;
    link->Release();
    std::printf("--\n");
  }
  CoUninitialize();
  return failed ? 1 : 0;
}
