// The desktop's opener on Linux: xdg-open, the freedesktop.org tool every desktop answers to
// (GNOME, KDE, Xfce... each its own way); where it is missing or finds no application, GLib's
// gio open, which reads the same associations. Each is found on the PATH, as the editor is, and
// waited for: it ends once it has handed the file over, or failed to.
#include "files/default_opener.h"

#include "command_line/command_line.h"
#include "files/process_launch.h"
#include "runtime/runtime_errors.h"

namespace {

// xdg-open's own code for "no tool to open the file with": the next opener may find one. Any
// other ending but 0 says nothing more: xdg-open passes on the application's code where it
// waits for one (a viewer closed with Escape ends with 1), and in its generic mode turns any
// failure, an application that could not be started among them, into its own 4. A second
// opener could then show the file twice, so none is tried; the user is told where the file is.
constexpr std::int32_t kXdgOpenFoundNoTool = 3;

// Starts the opener on the file and waits for it: false when it could not be started at all,
// otherwise its exit code is in *code.
bool started(const char16_t* opener, const WideText& path, std::int32_t* code) {
  FailureWatch launching;
  *code = launchProgram(concatText(wideText(opener), quotedArgument(path)), kSwShowNormal,
                        LaunchWait::untilEnded, HandleInheritance::none);
  return !launching.first();
}

}  // namespace

bool openWithDefaultApplication(const WideText& path) {
  if (DefaultOpener opener = defaultOpenerForTesting()) return opener(path);
  std::int32_t code = 0;
  if (started(u"xdg-open ", path, &code) && code != kXdgOpenFoundNoTool) return code == 0;
  return started(u"gio open ", path, &code) && code == 0;
}
