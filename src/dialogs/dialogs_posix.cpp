// The dialogs on Linux: GTK windows when a display (X11 or Wayland) opens, the terminal when
// none does. The windows are the program's module beside it (gtk_module.h), loaded only when a
// display is named: a run on a terminal does not load GTK at all.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/float_state.h"
#include "base/utf8_strings.h"
#include "command_line/program_location.h"
#include "dialogs/dialog_description.h"
#include "dialogs/dialogs.h"
#include "dialogs/gtk_module.h"
#include "dialogs/terminal_dialogs.h"
#include "platform/platform.h"

namespace {

struct GtkWindows {
  decltype(&nletterGtkAsk) ask;
  decltype(&nletterGtkMessage) message;
  decltype(&nletterGtkChooseFile) chooseFile;
};

std::string toUtf8(std::u16string_view units) { return utf8::fromUtf16(units); }

// The module's file: beside the program's own file, wherever that was copied or linked from,
// named by the system's bytes.
std::string besideProgram(const char* name) { return utf8::encodeSystemName(programFolder().view()) + name; }

// The windows, once a display is named and opens; null where the terminal asks instead. A
// module that cannot be loaded (GTK missing, say) is told once, with the reason.
const GtkWindows* gtkWindows() {
  static bool probed = false;
  static GtkWindows windows{};
  static bool opened = false;
  if (probed) return opened ? &windows : nullptr;
  probed = true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return nullptr;
  // Only ever a full path in the program's own folder: a bare name would be looked for along
  // LD_LIBRARY_PATH, and whatever answered there would answer the questions.
  const WideText folder = programFolder();
  const std::string path = folder.empty() ? std::string() : besideProgram(kGtkModuleName);
  std::string reason;
  void* module = nullptr;
  if (path.empty()) {
    reason = "the program's own folder cannot be found";
  } else if (access(path.c_str(), F_OK) != 0) {
    reason = std::string(kGtkModuleName) + " is missing beside the program: install nletter again";
  } else if (!(module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) {
    // The loader names the library it could not find; anything else is the module's own fault.
    const std::string loader = dlerror();
    reason = loader + (loader.find("libgtk-3") != std::string::npos || loader.find("libgdk-3") != std::string::npos
                           ? "; they need GTK 3"
                           : "; install nletter again");
  }
  if (!module) {
    const std::string told = "The windows cannot be shown (" + reason + "). The questions are asked here.";
    showNoteOnTerminal(decodeUtf8(byteText(told)), stderr);
    return nullptr;
  }
  const auto open = reinterpret_cast<decltype(&nletterGtkOpen)>(dlsym(module, "nletterGtkOpen"));
  windows.ask = reinterpret_cast<decltype(&nletterGtkAsk)>(dlsym(module, "nletterGtkAsk"));
  windows.message = reinterpret_cast<decltype(&nletterGtkMessage)>(dlsym(module, "nletterGtkMessage"));
  windows.chooseFile = reinterpret_cast<decltype(&nletterGtkChooseFile)>(dlsym(module, "nletterGtkChooseFile"));
  opened = open && windows.ask && windows.message && windows.chooseFile && open() == 1;
  return opened ? &windows : nullptr;
}

// The field's text, handed over by the module.
void takeAnswer(const char* text, void* context) { *static_cast<WideText*>(context) = decodeUtf8(byteText(text)); }

WideText askTextInWindow(const GtkWindows& windows, const BoxDescription& box, std::int32_t x, std::int32_t y) {
  std::vector<std::string> texts;
  texts.reserve(box.items.size());
  std::vector<GtkBoxItem> items;
  for (const BoxItem& item : box.items) {
    texts.push_back(toUtf8(item.text));
    items.push_back({static_cast<std::uint32_t>(item.kind), item.id, item.x, item.y, item.width, item.height,
                     texts.back().c_str(), item.isDefault ? 1 : 0});
  }
  const std::string title = toUtf8(box.title);
  const GtkBoxLayout layout{title.c_str(), box.width, box.height, items.size(), items.data()};
  WideText answer;
  if (!windows.ask(&layout, x, y, takeAnswer, &answer)) return {};
  return answer;
}

// The pause before a message box, kept from the Windows program, where each box waits 5 ms
// before it is shown. In windows it stays whole: without it, a run whose Open dialog was
// closed from outside under its message now and then ended with a failure's exit code rather
// than as Cancel would, for a reason not yet found. On the
// terminal there is no window to wait for, and it counts from the moment the question before
// it was answered, so that the work done since (the selection of the words, once the length
// is answered) counts toward it; a question still never follows another sooner than that.
// Before the first question of a run it is the whole pause.
constexpr std::int64_t kPauseBeforeMessageNanoseconds = 5'000'000;
std::int64_t lastBoxClosed = -1;  // CLOCK_MONOTONIC, in nanoseconds; -1: no box yet

std::int64_t monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void pauseBeforeMessage(bool inWindows) {
  std::int64_t left = kPauseBeforeMessageNanoseconds;
  if (!inWindows && lastBoxClosed >= 0) left -= monotonicNow() - lastBoxClosed;
  if (left <= 0) return;
  // Rounded up: never less than the pause.
  platform::sleepMilliseconds(static_cast<std::uint32_t>((left + 999'999) / 1'000'000));
}

// Marks when the box of its scope was closed, whichever way its call ends.
struct BoxClosing {
  BoxClosing() = default;
  BoxClosing(const BoxClosing&) = delete;
  BoxClosing& operator=(const BoxClosing&) = delete;
  ~BoxClosing() { lastBoxClosed = monotonicNow(); }
};

}  // namespace

void setDialogModule(void*) {}

WideText askText(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                 std::int32_t x, std::int32_t y) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->ask(prompt, title, defaultAnswer);
  const BoxClosing closing;
  platform::FloatStateKeeper keeper;
  const GtkWindows* windows = gtkWindows();
  if (!windows) return askTextOnTerminal(prompt, title, defaultAnswer, stdin, stderr);
  try {
    return cutAnswer(askTextInWindow(*windows, inputBoxDescription(prompt, title, defaultAnswer), x, y));
  } catch (const std::bad_alloc&) {
    return {};  // no box can be shown: the answer Cancel gives
  }
}

WideText chooseFile(const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->choose(title);
  const BoxClosing closing;
  platform::FloatStateKeeper keeper;
  const GtkWindows* windows = gtkWindows();
  if (!windows) return chooseFileOnTerminal(title, stdin, stderr);
  std::vector<char> path(kGtkPathCapacity);
  if (!windows->chooseFile(toUtf8(title.view()).c_str(), path.data(), path.size())) return {};
  const std::u16string name = utf8::decodeSystemName(path.data());
  return WideText::quietCopy(name.data(), name.size());
}

bool tellUser(const WideText& text, const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) {
    answers->message(text, kMbOk | kMbIconInformation, title);
    return true;
  }
  return showNoteOnTerminal(text, stdout);
}

bool showsWindows() {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->showsWindows();
  return gtkWindows() != nullptr;
}

void tellOnTerminal(const WideText& text) {
  if (showsWindows()) return;
  showNoteOnTerminal(text, stderr);
}

std::int32_t showMessage(const WideText& text, std::uint32_t style, const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->message(text, style, title);
  platform::FloatStateKeeper keeper;  // loading the windows' module may change it too
  const GtkWindows* windows = gtkWindows();
  pauseBeforeMessage(windows != nullptr);
  const BoxClosing closing;
  if (!windows) return showMessageOnTerminal(text, style, title, stdin, stderr);
  const std::string caption = toUtf8(title.empty() ? std::u16string_view(kDefaultCaption) : title.view());
  return windows->message(toUtf8(text.view()).c_str(), style, caption.c_str());
}
