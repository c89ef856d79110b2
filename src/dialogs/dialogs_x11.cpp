// The dialogs on Linux: FLTK windows when a display accepts a connection, the terminal when
// none does.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "dialogs/dialog_description.h"
#include "dialogs/dialogs.h"
#include "dialogs/dialogs_fltk.h"
#include "dialogs/terminal_dialogs.h"
#include "dialogs/window_fit.h"
#include "base/float_state.h"
#include "platform/platform.h"

namespace {

// The display is opened here, never by FLTK, which prints and ends the program when it cannot
// open one. A busy X server may refuse a connection now and then, so it is asked a few times.
Display* dialogDisplay() {
  static bool probed = false;
  static Display* display = nullptr;
  if (!probed) {
    probed = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
      for (int attempt = 0; attempt < 3 && !display; ++attempt) {
        if (attempt) platform::sleepMilliseconds(100);
        display = XOpenDisplay(nullptr);
      }
    }
  }
  return display;
}

// The scale the desktop asks for: its display settings write Xft.dpi (192 on a screen set to
// 200 %); a session without it may still say GDK_SCALE.
double dialogScale(Display* display) {
  return screenScale(XGetDefault(display, "Xft", "dpi"), std::getenv("GDK_SCALE"));
}

}  // namespace

void setDialogModule(void*) {}

WideText askText(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                 std::int32_t x, std::int32_t y) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->ask(prompt, title, defaultAnswer);
  platform::FloatStateKeeper keeper;
  Display* display = dialogDisplay();
  if (!display) return askTextOnTerminal(prompt, title, defaultAnswer, stdin, stderr);
  std::uint8_t block[kDescriptionBlockSize] = {};
  const std::size_t used = describeInputBox(block, prompt, title, defaultAnswer);
  DialogLayout layout;
  if (!readDialogDescription(block, used, layout)) return {};
  return askTextInWindow(display, layout, x, y, dialogScale(display));
}

std::int32_t showMessage(const WideText& text, std::uint32_t style, const WideText& title) {
  if (DialogAnswers* answers = dialogAnswersForTesting()) return answers->message(text, style, title);
  platform::sleepMilliseconds(5);
  platform::FloatStateKeeper keeper;
  Display* display = dialogDisplay();
  if (!display) return showMessageOnTerminal(text, style, title, stdin, stderr);
  return showMessageInWindow(display, text, style, title, dialogScale(display));
}
