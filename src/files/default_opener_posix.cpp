// The desktop's opener on Linux: xdg-open, the freedesktop.org tool every desktop answers to
// (GNOME, KDE, Xfce... each its own way); where it is missing or fails, GLib's gio open, which
// reads the same associations. Each is found on the PATH, as the editor is, and waited for: it
// ends once it has handed the file over.
#include "files/default_opener.h"

#include "command_line/command_line.h"
#include "files/process_launch.h"
#include "runtime/runtime_errors.h"

bool openWithDefaultApplication(const WideText& path) {
  if (DefaultOpener opener = defaultOpenerForTesting()) return opener(path);
  for (const std::u16string_view opener : {std::u16string_view(u"xdg-open "), std::u16string_view(u"gio open ")}) {
    FailureWatch launching;
    const std::int32_t code =
        launchProgram(concatText(WideText(opener), quotedArgument(path)), kSwShowNormal, LaunchWait::untilEnded,
                      HandleInheritance::none);
    if (!launching.first() && code == 0) return true;
  }
  return false;
}
