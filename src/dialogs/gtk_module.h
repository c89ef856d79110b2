// What the program and its module of GTK windows (nletter-gtk.so, beside the program) say to
// each other, in plain C types. The module is loaded only where a display opens, so that a run
// on a terminal never loads GTK and its libraries (some 17 ms at every start), and a machine
// without GTK still runs the program there.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kGtkModuleName = "nletter-gtk.so";

extern "C" {

// One control of the input box, as its description (dialog_description.h) gives it.
struct GtkBoxItem {
  std::uint32_t kind;  // a BoxItemKind
  std::uint32_t id;  // the Windows id: a button's is the answer it gives
  std::int32_t x, y, width, height;  // dialog units
  const char* text;  // UTF-8
  std::int32_t isDefault;
};

struct GtkBoxLayout {
  const char* title;  // UTF-8
  std::int32_t width, height;  // dialog units
  std::size_t count;
  const GtkBoxItem* items;
};

// 1 when GTK opened the display (the boxes can be shown), else 0. Called once, when a display
// is named.
int nletterGtkOpen(void);
// Shows the input box. On OK or Enter hands the field's whole text (UTF-8) to `take` and returns
// 1; returns 0 on Cancel, Escape and the close box.
int nletterGtkAsk(const GtkBoxLayout* layout, std::int32_t x, std::int32_t y,
                  void (*take)(const char* text, void* context), void* context);
// Shows a message box (texts in UTF-8, the title never empty) and returns the button's id.
std::int32_t nletterGtkMessage(const char* text, std::uint32_t style, const char* title);

// Shows the Open dialog (the title in UTF-8) and writes the chosen file's path, as the system's
// bytes and zero-ended, into the path, which holds `capacity` bytes. Returns 1 when a file was
// chosen; 0 on Cancel and the like, and when the path would not fit.
int nletterGtkChooseFile(const char* title, char* path, std::size_t capacity);

}  // extern "C"

// The longest path the Open dialog hands back, with its zero (Linux's PATH_MAX).
inline constexpr std::size_t kGtkPathCapacity = 4096;
