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

void attach(_XDisplay* display) {
  static bool attached = false;
  if (!attached) {
    fl_open_display(reinterpret_cast<Display*>(display));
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
    Fl_Color disc = FL_BLUE;
    const char* sign = "i";
    if (icon_ == MessageIcon::question) sign = "?";
    if (icon_ == MessageIcon::warning) {
      disc = FL_YELLOW;
      sign = "!";
    }
    if (icon_ == MessageIcon::error) {
      disc = FL_RED;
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

WideText askTextInWindow(_XDisplay* display, const DialogLayout& layout, std::int32_t x, std::int32_t y) {
  attach(display);
  const auto px = [](int units) { return units * kPixelsPerDialogUnit; };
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
      input->value(text.c_str());
      input->when(FL_WHEN_NEVER);
      state.input = input;
      focus = input;
    } else if (item.classAtom == kButtonAtom) {
      const bool isDefault = (item.style & kBsTypeMask) == kBsDefPushButton;
      Fl_Button* button = isDefault ? new Fl_Return_Button(ix, iy, iw, ih) : pushButton(ix, iy, iw, ih);
      button->copy_label(text.c_str());
      button->callback(item.id == kOkId ? onOk : onCancel, &state);
    } else if (item.classAtom == kStaticAtom) {
      auto* prompt = new Fl_Box(ix, iy, iw, ih);
      prompt->copy_label(plainLabel(text).c_str());
      prompt->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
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
                                 const WideText& title) {
  attach(display);
  const MessageButtons buttons = messageButtons(style);
  const std::string body = plainLabel(withLineFeeds(toUtf8(text.view())));
  const std::string caption =
      plainLabel(toUtf8(title.empty() ? std::u16string_view(kDefaultCaption) : title.view()));

  fl_font(FL_HELVETICA, 14);
  int textWidth = 600, textHeight = 0;
  fl_measure(body.c_str(), textWidth, textHeight, 0);
  if (textWidth > 600) {
    textWidth = 600;
    fl_measure(body.c_str(), textWidth, textHeight, 0);
  }
  const int margin = 16, iconSize = buttons.icon == MessageIcon::none ? 0 : 36;
  const int buttonWidth = 88, buttonHeight = 26, gap = 8;
  const int textLeft = margin + (iconSize ? iconSize + margin : 0);
  const int buttonsWidth = buttons.count * buttonWidth + (buttons.count - 1) * gap;
  int width = textLeft + textWidth + margin;
  if (width < buttonsWidth + 2 * margin) width = buttonsWidth + 2 * margin;
  if (width < 220) width = 220;
  const int contentHeight = textHeight > iconSize ? textHeight : iconSize;
  const int height = margin + contentHeight + margin + buttonHeight + margin;

  MessageBoxState state;
  state.escapeId = buttons.escapeId;
  Fl_Window window(width, height);
  window.copy_label(caption.c_str());
  state.window = &window;
  window.callback(onMessageClose, &state);
  if (iconSize) new MessageIconBox(margin, margin, iconSize, iconSize, buttons.icon);
  auto* message = new Fl_Box(textLeft, margin, textWidth, contentHeight);
  message->labelfont(FL_HELVETICA);
  message->labelsize(14);
  message->copy_label(body.c_str());
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  std::vector<ButtonChoice> choices(static_cast<std::size_t>(buttons.count));
  Fl_Button* defaultButton = nullptr;
  int bx = width - margin - buttonsWidth;
  for (int i = 0; i < buttons.count; ++i) {
    Fl_Button* button = i == buttons.defaultIndex
                            ? new Fl_Return_Button(bx, height - margin - buttonHeight, buttonWidth, buttonHeight)
                            : pushButton(bx, height - margin - buttonHeight, buttonWidth, buttonHeight);
    button->label(buttons.names[i]);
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
