#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialogs_fltk.h"
#include "dialogs/message_style.h"
#include "dialogs/window_fit.h"
#include "base/utf8.h"
#include "base/utf8_strings.h"

namespace {

constexpr int kPixelsPerDialogUnit = 2;

std::string toUtf8(std::u16string_view units) { return utf8::fromUtf16(units); }

// FLTK reads '@' in a label as the start of a symbol; a doubled one is a plain '@'.
std::string plainLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

// FLTK's own font size, the one its widgets take at 96 dpi.
constexpr int kFontSize = 14;

// FLTK insets a left-aligned label by this many pixels on each side.
constexpr int kLabelInset = 3;

void attach(_XDisplay* display) {
  static bool attached = false;
  if (!attached) {
    fl_open_display(reinterpret_cast<Display*>(display));
    // Docks and task bars match this class against the launcher's StartupWMClass, and so
    // show the program's own name and icon.
    Fl_Window::default_xclass("nletter");
    // A current look, with the light face and the blue selection of today's dialogs, rather
    // than FLTK's plain grey default.
    Fl::scheme("gtk+");
    Fl::background(240, 240, 240);
    Fl::set_color(FL_SELECTION_COLOR, 0, 120, 215);
    attached = true;
  }
}

// An answered box leaves the screen at once: the X server hears of the hidden window only when
// the program talks to it again, and what follows may block (the wait for the editor).
void waitUntilAnswered(Fl_Window& window) {
  while (window.shown()) Fl::wait();
  Fl::flush();
  XSync(fl_display, False);
}

// The largest font size, from the usual one down to four fifths of it, at which the text takes
// no more lines in that width than at the smallest: a prompt that Windows shows on one line
// stays on one line, and a longer one is not made smaller for nothing.
int fittingFontSize(const std::string& text, int width, int usual) {
  const int least = usual * 4 / 5;
  const auto lines = [&](int size) {
    fl_font(FL_HELVETICA, size);
    int w = width, h = 0;
    fl_measure(text.c_str(), w, h, 0);
    return h / fl_height();
  };
  const int fewest = lines(least);
  int size = usual;
  while (size > least && lines(size) > fewest) --size;
  return size;
}

// A label box whose text starts exactly at (x, y) with the whole width to wrap in, as a
// Windows static control's does: FLTK's inset is put outside the box.
Fl_Box* textBox(int x, int y, int w, int h, const std::string& text, int fontSize, Fl_Align align) {
  auto* box = new Fl_Box(x - kLabelInset, y, w + 2 * kLabelInset, h);
  box->labelfont(FL_HELVETICA);
  box->labelsize(fontSize);
  box->copy_label(plainLabel(text).c_str());
  box->align(align | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  return box;
}

void placeWindow(Fl_Window& window, std::int32_t x, std::int32_t y) {
  const std::int16_t left = static_cast<std::int16_t>(x), top = static_cast<std::int16_t>(y);
  if (left >= 0 && top >= 0) {
    window.position(left, top);
  } else {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh);
    window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
  }
}

struct InputBoxState {
  Fl_Window* window = nullptr;
  Fl_Input* input = nullptr;
  bool confirmed = false;
};

void onOk(Fl_Widget*, void* data) {
  auto* state = static_cast<InputBoxState*>(data);
  state->confirmed = true;
  state->window->hide();
}

void onCancel(Fl_Widget*, void* data) { static_cast<InputBoxState*>(data)->window->hide(); }

// A push button as on Windows: Enter presses the button that has the focus (FLTK's own button
// takes only Space, and Enter would go on to the default button). Without the focus on a
// button, Enter still presses the default one.
class PushButton : public Fl_Button {
 public:
  using Fl_Button::Fl_Button;
  int handle(int event) override {
    if (event == FL_KEYBOARD && Fl::focus() == this &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      do_callback();
      return 1;
    }
    return Fl_Button::handle(event);
  }
};
Fl_Button* pushButton(int x, int y, int w, int h) { return new PushButton(x, y, w, h); }

// The icon of a message box: a disc with its sign, in the colours users know.
class MessageIconBox : public Fl_Box {
 public:
  MessageIconBox(int x, int y, int w, int h, MessageIcon icon) : Fl_Box(x, y, w, h), icon_(icon) {}
  void draw() override {
    if (icon_ == MessageIcon::none) return;
    Fl_Color disc = fl_rgb_color(30, 100, 200);
    const char* sign = "i";
    if (icon_ == MessageIcon::question) sign = "?";
    if (icon_ == MessageIcon::warning) {
      disc = fl_rgb_color(245, 190, 30);
      sign = "!";
    }
    if (icon_ == MessageIcon::error) {
      disc = fl_rgb_color(210, 40, 40);
      sign = "X";
    }
    fl_color(disc);
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(icon_ == MessageIcon::warning ? FL_BLACK : FL_WHITE);
    fl_font(FL_HELVETICA_BOLD, h() * 2 / 3);
    fl_draw(sign, x(), y(), w(), h(), FL_ALIGN_CENTER);
  }

 private:
  MessageIcon icon_;
};

struct MessageBoxState {
  Fl_Window* window = nullptr;
  std::int32_t answer = 0;
  std::int32_t escapeId = 0;
};

struct ButtonChoice {
  MessageBoxState* state;
  std::int32_t id;
};

void onChoice(Fl_Widget*, void* data) {
  auto* choice = static_cast<ButtonChoice*>(data);
  choice->state->answer = choice->id;
  choice->state->window->hide();
}

void onMessageClose(Fl_Widget*, void* data) {
  auto* state = static_cast<MessageBoxState*>(data);
  if (state->escapeId == 0) return;  // a Yes/No question must be answered
  state->answer = state->escapeId;
  state->window->hide();
}

}  // namespace

WideText askTextInWindow(_XDisplay* display, const DialogLayout& layout, std::int32_t x, std::int32_t y,
                         double scale) {
  attach(display);
  const auto px = [scale](int units) { return scaledPixels(units * kPixelsPerDialogUnit, scale); };
  const int fontSize = scaledPixels(kFontSize, scale);
  InputBoxState state;
  Fl_Window window(px(layout.width), px(layout.height));
  const std::string title = plainLabel(toUtf8(layout.title));
  window.copy_label(title.c_str());
  state.window = &window;
  window.callback(onCancel, &state);  // Escape and the close box
  Fl_Widget* focus = nullptr;
  for (const DialogItem& item : layout.items) {
    const int ix = px(item.x), iy = px(item.y), iw = px(item.width), ih = px(item.height);
    const std::string text = toUtf8(item.text);
    if (item.classAtom == kEditAtom) {
      auto* input = new Fl_Input(ix, iy, iw, ih);
      input->textsize(fontSize);
      input->value(text.c_str());
      input->when(FL_WHEN_NEVER);
      state.input = input;
      focus = input;
    } else if (item.classAtom == kButtonAtom) {
      const bool isDefault = (item.style & kBsTypeMask) == kBsDefPushButton;
      Fl_Button* button = isDefault ? new Fl_Return_Button(ix, iy, iw, ih) : pushButton(ix, iy, iw, ih);
      button->labelsize(fontSize);
      button->copy_label(text.c_str());
      button->callback(item.id == kOkId ? onOk : onCancel, &state);
    } else if (item.classAtom == kStaticAtom) {
      const std::string prompt = withMarksBound(text);
      textBox(ix, iy, iw, ih, prompt, fittingFontSize(prompt, iw, fontSize), FL_ALIGN_TOP_LEFT | FL_ALIGN_CLIP);
    }
  }
  window.end();
  window.set_modal();
  placeWindow(window, x, y);
  window.show();
  if (focus) {
    focus->take_focus();
    state.input->position(state.input->size(), 0);  // the whole default answer selected
  }
  waitUntilAnswered(window);
  if (!state.confirmed || !state.input) return {};
  const char* value = state.input->value();
  const std::size_t length = std::char_traits<char>::length(value);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(value);
  bool ok;
  WideText answer = WideText::uninitialized(utf8::decodedLength(bytes, length), &ok);
  if (!ok) return {};
  utf8::decode(bytes, length, answer.data());
  answer.shorten(255);
  return answer;
}

std::int32_t showMessageInWindow(_XDisplay* display, const WideText& text, std::uint32_t style,
                                 const WideText& title, double scale) {
  attach(display);
  const MessageButtons buttons = messageButtons(style);
  const std::string body = withMarksBound(withLineFeeds(toUtf8(text.view())));
  const std::string caption =
      plainLabel(toUtf8(title.empty() ? std::u16string_view(kDefaultCaption) : title.view()));
  const auto px = [scale](int pixels) { return scaledPixels(pixels, scale); };

  const int fontSize = px(kFontSize), widest = px(600);
  fl_font(FL_HELVETICA, fontSize);
  int textWidth = widest, textHeight = 0;
  fl_measure(body.c_str(), textWidth, textHeight, 0);
  if (textWidth > widest) {
    textWidth = widest;
    fl_measure(body.c_str(), textWidth, textHeight, 0);
  }
  const int margin = px(16), iconSize = buttons.icon == MessageIcon::none ? 0 : px(36);
  const int buttonWidth = px(88), buttonHeight = px(26), gap = px(8);
  const int textLeft = margin + (iconSize ? iconSize + margin : 0);
  const int buttonsWidth = buttons.count * buttonWidth + (buttons.count - 1) * gap;
  int width = textLeft + textWidth + margin;
  if (width < buttonsWidth + 2 * margin) width = buttonsWidth + 2 * margin;
  if (width < px(220)) width = px(220);
  const int contentHeight = textHeight > iconSize ? textHeight : iconSize;
  const int height = margin + contentHeight + margin + buttonHeight + margin;

  MessageBoxState state;
  state.escapeId = buttons.escapeId;
  Fl_Window window(width, height);
  window.copy_label(caption.c_str());
  state.window = &window;
  window.callback(onMessageClose, &state);
  if (iconSize) new MessageIconBox(margin, margin, iconSize, iconSize, buttons.icon);
  textBox(textLeft, margin, textWidth, contentHeight, body, fontSize, FL_ALIGN_LEFT);
  std::vector<ButtonChoice> choices(static_cast<std::size_t>(buttons.count));
  Fl_Button* defaultButton = nullptr;
  int bx = width - margin - buttonsWidth;
  for (int i = 0; i < buttons.count; ++i) {
    Fl_Button* button = i == buttons.defaultIndex
                            ? new Fl_Return_Button(bx, height - margin - buttonHeight, buttonWidth, buttonHeight)
                            : pushButton(bx, height - margin - buttonHeight, buttonWidth, buttonHeight);
    button->label(buttons.names[i]);
    button->labelsize(fontSize);
    // As in a Windows message box, a button answers to its first letter.
    const char letter = buttons.names[i][0];
    button->shortcut(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter);
    choices[static_cast<std::size_t>(i)] = {&state, buttons.ids[i]};
    button->callback(onChoice, &choices[static_cast<std::size_t>(i)]);
    if (i == buttons.defaultIndex) defaultButton = button;
    bx += buttonWidth + gap;
  }
  window.end();
  window.set_modal();
  placeWindow(window, -1, -1);
  window.show();
  if (defaultButton) defaultButton->take_focus();
  waitUntilAnswered(window);
  return state.answer;
}
