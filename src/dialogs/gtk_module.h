// What the program and its module of GTK windows (nletter-gtk.so, beside the program) say to
// each other, in plain C types. The module is loaded only where a display opens, so that a run
// on a terminal never loads GTK and its libraries (some 17 ms at every start), and a machine
// without GTK still runs the program there.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kGtkModuleName = "nletter-gtk.so";

extern "C" {

// One control of the input box, as its description gives it; the text in UTF-8.
struct GtkBoxItem {
  std::uint32_t style;
  std::int32_t x, y, width, height;  // dialog units
  std::uint32_t id;
  std::uint32_t classAtom;
  const char* text;
};

struct GtkBoxLayout {
  const char* title;  // UTF-8
  std::int32_t width, height;  // dialog units
  std::size_t count;
  const GtkBoxItem* items;
};

// 1 when GTK opened the display (the boxes can be shown), else 0.
int nletterGtkOpen(void);
// Shows the input box. On OK or Enter writes the field's text (UTF-8, at most its first 255
// UTF-16 units, zero-ended) into the answer and returns 1; returns 0 on Cancel and the like.
// The answer holds at least kGtkAnswerCapacity bytes.
int nletterGtkAsk(const GtkBoxLayout* layout, std::int32_t x, std::int32_t y, char* answer);
// Shows a message box (texts in UTF-8, the title never empty) and returns the button's id.
std::int32_t nletterGtkMessage(const char* text, std::uint32_t style, const char* title);

}  // extern "C"

// 255 UTF-16 units take at most 255 * 3 bytes of UTF-8, and a zero.
inline constexpr std::size_t kGtkAnswerCapacity = 255 * 3 + 1;
