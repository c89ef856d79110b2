// The program's boxes as GTK windows, in a module of their own (see gtk_module.h). GTK gives
// them what desktop users and their screen readers expect: the accessibility tree, the
// desktop's theme and keys, native Wayland windows.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cstring>

#include "dialogs/dialog_description.h"
#include "dialogs/gtk_module.h"
#include "dialogs/message_style.h"
#include "dialogs/window_fit.h"
#include "dialogs/window_icons.h"

namespace {

constexpr int kPixelsPerDialogUnit = 2;

// The part of the desktop's scale that GTK does not apply by itself: sizes in 96-dpi pixels
// are multiplied by it (see openDisplay).
double layoutScale = 1;

int px(double pixels) { return static_cast<int>(std::lround(pixels * layoutScale)); }

// The Windows input box packs its controls into 300 by 200 pixels: a field 24 pixels high and
// buttons 20 high. The theme's own paddings would not fit there, so they are made small in that
// box alone; message boxes keep the theme's sizes.
constexpr const char* kCompactControls =
    "window.nletter-input button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    "window.nletter-input entry { min-height: 0; padding: 0 4px; }\n";

void useWindowIcons() {
  GList* icons = nullptr;
  for (const WindowIcon& icon : kWindowIcons) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) break;
    const bool written = gdk_pixbuf_loader_write(loader, icon.png, icon.size, nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
    }
    g_object_unref(loader);
  }
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

// The scale the desktop asks for: its display settings write Xft.dpi (192 on a screen set to
// 200 %); a session without it may still say GDK_SCALE. GTK reads only GDK_SCALE or a settings
// daemon, so the whole part of the scale is handed to GTK as its window scale (sharp at 200 %)
// and the rest is applied to our own sizes and to the fonts' resolution. On Wayland the
// compositor tells GTK the scale and nothing is added.
void applyScale(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (!GDK_IS_X11_DISPLAY(display)) return;
  const double scale = screenScale(XGetDefault(GDK_DISPLAY_XDISPLAY(display), "Xft", "dpi"), std::getenv("GDK_SCALE"));
  const int whole = static_cast<int>(std::floor(scale));
  gdk_x11_display_set_window_scale(display, whole);
  layoutScale = scale / whole;
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", static_cast<gint>(std::lround(96 * layoutScale * 1024)),
               nullptr);
#else
  (void)display;
#endif
}

// GTK opens the display once. A busy X server may refuse a connection now and then, so it is
// asked a few times; when none opens, the terminal asks the questions instead.
bool openDisplay() {
  static int opened = -1;
  if (opened >= 0) return opened == 1;
  opened = 0;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return false;
  // Docks and task bars match the class against the launcher's StartupWMClass, and so show the
  // program's own name and icon.
  g_set_prgname("nletter");
  // The program's texts are its own, and its code page follows the locale's variables: GTK is
  // not to switch the C library to the user's locale under the rest of the run (number and
  // case rules would change midway).
  gtk_disable_setlocale();
  // The boxes draw nothing with OpenGL, and GDK's probe for it loads the GL drivers (a software
  // renderer, where there is no GPU) at start: a third of the time to the first box. The
  // setting is read once, at the start, and is not left to the editor started later.
  const bool glChosen = g_getenv("GDK_GL") != nullptr;
  if (!glChosen) g_setenv("GDK_GL", "disable", TRUE);
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    if (attempt) g_usleep(100 * 1000);
    opened = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  if (!glChosen) g_unsetenv("GDK_GL");
  if (!opened) return false;
  gdk_set_program_class("nletter");  // after GTK's start, which sets its own
  applyScale(gdk_display_get_default());
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kCompactControls, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  useWindowIcons();
  return true;
}

// A fixed-size box of the program's: no owner, above the desktop as a dialog. A window that
// cannot be resized is offered no maximising by the window manager.
GtkWidget* newBox(const std::string& title, AtkRole role) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  atk_object_set_role(gtk_widget_get_accessible(window), role);
  return window;
}

void placeBox(GtkWidget* window, std::int32_t x, std::int32_t y) {
  const auto left = static_cast<std::int16_t>(x), top = static_cast<std::int16_t>(y);
  if (left >= 0 && top >= 0) {
    gtk_window_move(GTK_WINDOW(window), left, top);
  } else {
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  }
}

// The focus is given once the box is shown: a button given it before is passed over.
void waitForAnswer(GtkWidget* window, GtkWidget* focus, const bool& answered) {
  gtk_widget_show_all(window);
  if (focus) gtk_widget_grab_focus(focus);
  while (!answered) gtk_main_iteration();
}

// An answered box leaves the screen at once: the X server hears of a destroyed window only when
// the program talks to it again, and what follows may block (the wait for the editor).
void takeOffScreen(GtkWidget* window) {
  gtk_widget_destroy(window);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
}

// --- The input box ----------------------------------------------------------------------------

struct InputBox {
  GtkWidget* entry = nullptr;
  bool answered = false;
  bool confirmed = false;
};

void onInputOk(GtkButton*, gpointer data) {
  auto* box = static_cast<InputBox*>(data);
  box->confirmed = true;
  box->answered = true;
}

void onInputCancel(GtkButton*, gpointer data) { static_cast<InputBox*>(data)->answered = true; }

// The close box cancels.
gboolean onInputClose(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<InputBox*>(data)->answered = true;
  return TRUE;
}

gboolean onInputKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<InputBox*>(data)->answered = true;
  return TRUE;
}

// A prompt with more lines than its area holds is cut at the bottom of the area, as the
// Windows static control cuts it.
void fitLines(GtkWidget* label, int height) {
  PangoContext* context = gtk_widget_get_pango_context(label);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, nullptr, nullptr);
  const int line = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  if (line > 0) {
    gtk_label_set_lines(GTK_LABEL(label), height / line > 0 ? height / line : 1);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  }
}

// The field's text up to its first 255 UTF-16 units (a character beyond the first plane counts
// two), as the Windows box reads it.
void copyAnswer(const char* text, char* answer) {
  const char* end = text;
  for (int units = 0; *end;) {
    const int more = g_utf8_get_char(end) > 0xFFFF ? 2 : 1;
    if (units + more > 255) break;
    units += more;
    end = g_utf8_next_char(end);
  }
  const auto length = static_cast<std::size_t>(end - text);
  std::memcpy(answer, text, length);
  answer[length] = '\0';
}

bool askTextInWindow(const GtkBoxLayout& layout, std::int32_t x, std::int32_t y, char* answer) {
  const auto units = [](int dialogUnits) { return px(dialogUnits * kPixelsPerDialogUnit); };
  InputBox box;
  GtkWidget* window = newBox(layout.title, ATK_ROLE_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "nletter-input");
  GtkWidget* area = gtk_fixed_new();
  gtk_widget_set_size_request(area, units(layout.width), units(layout.height));
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkWidget* prompt = nullptr;
  std::string promptText;
  GtkWidget* defaultButton = nullptr;
  // The controls are added in the description's order, which is also their tab order.
  for (std::size_t i = 0; i < layout.count; ++i) {
    const GtkBoxItem& item = layout.items[i];
    const std::string text = item.text;
    GtkWidget* control = nullptr;
    if (item.classAtom == kEditAtom) {
      control = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(control), text.c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(control), TRUE);
      gtk_entry_set_width_chars(GTK_ENTRY(control), 1);
      box.entry = control;
    } else if (item.classAtom == kButtonAtom) {
      control = gtk_button_new_with_label(text.c_str());
      g_signal_connect(control, "clicked", G_CALLBACK(item.id == kOkId ? onInputOk : onInputCancel), &box);
      if ((item.style & kBsTypeMask) == kBsDefPushButton) defaultButton = control;
    } else if (item.classAtom == kStaticAtom) {
      control = gtk_label_new(withMarksBound(text).c_str());
      gtk_label_set_line_wrap(GTK_LABEL(control), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(control), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_xalign(GTK_LABEL(control), 0);
      gtk_label_set_yalign(GTK_LABEL(control), 0);
      gtk_label_set_max_width_chars(GTK_LABEL(control), 1);
      fitLines(control, units(item.height));
      prompt = control;
      promptText = text;
    } else {
      continue;
    }
    gtk_widget_set_size_request(control, units(item.width), units(item.height));
    gtk_fixed_put(GTK_FIXED(area), control, units(item.x), units(item.y));
  }
  // A screen reader names the field by the prompt, as it reads a labelled field anywhere else;
  // both read the prompt as written, without the no-break space that only serves the layout.
  if (prompt) {
    atk_object_set_name(gtk_widget_get_accessible(prompt), promptText.c_str());
    if (box.entry) {
      gtk_label_set_mnemonic_widget(GTK_LABEL(prompt), box.entry);
      atk_object_set_name(gtk_widget_get_accessible(box.entry), promptText.c_str());
    }
  }
  if (defaultButton) {
    gtk_widget_set_can_default(defaultButton, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), defaultButton);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(onInputClose), &box);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onInputKey), &box);
  placeBox(window, x, y);
  // The focus in the field with the whole default answer selected, so typing replaces it.
  waitForAnswer(window, box.entry, box.answered);
  const bool confirmed = box.confirmed && box.entry;
  if (confirmed) copyAnswer(gtk_entry_get_text(GTK_ENTRY(box.entry)), answer);
  takeOffScreen(window);
  return confirmed;
}

// --- Message boxes ----------------------------------------------------------------------------

struct MessageBox {
  MessageButtons buttons{};
  std::vector<GtkWidget*> controls;
  std::int32_t answer = 0;
  bool answered = false;
};

void answerWith(MessageBox* box, std::int32_t id) {
  box->answer = id;
  box->answered = true;
}

void onMessageButton(GtkButton* button, gpointer data) {
  auto* box = static_cast<MessageBox*>(data);
  for (std::size_t i = 0; i < box->controls.size(); ++i) {
    if (box->controls[i] == GTK_WIDGET(button)) answerWith(box, box->buttons.ids[i]);
  }
}

// The close box gives the answer Escape gives: Cancel where there is one, No in a Yes/No
// question (nothing is written), OK in an OK box. A box with neither has no close box.
gboolean onMessageClose(GtkWidget*, GdkEvent*, gpointer data) {
  auto* box = static_cast<MessageBox*>(data);
  if (box->buttons.escapeId) answerWith(box, box->buttons.escapeId);
  return TRUE;
}

// Escape, and as in a Windows message box, a button's first letter pressed alone.
gboolean onMessageKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* box = static_cast<MessageBox*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    if (box->buttons.escapeId) answerWith(box, box->buttons.escapeId);
    return TRUE;
  }
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) return FALSE;
  const guint letter = gdk_keyval_to_lower(event->keyval);
  for (int i = 0; i < box->buttons.count; ++i) {
    const char first = box->buttons.names[i][0];
    if (letter == static_cast<guint>(first >= 'A' && first <= 'Z' ? first + 32 : first)) {
      answerWith(box, box->buttons.ids[i]);
      return TRUE;
    }
  }
  return FALSE;
}

// The icon of a message box: a disc with its sign, in the colours users know from Windows, the
// same on every theme.
gboolean drawMessageIcon(GtkWidget* widget, cairo_t* cairo, gpointer data) {
  const auto icon = static_cast<MessageIcon>(GPOINTER_TO_INT(data));
  const double size = gtk_widget_get_allocated_height(widget);
  double red = 30 / 255.0, green = 100 / 255.0, blue = 200 / 255.0;
  const char* sign = icon == MessageIcon::question ? "?" : "i";
  if (icon == MessageIcon::warning) red = 245 / 255.0, green = 190 / 255.0, blue = 30 / 255.0, sign = "!";
  if (icon == MessageIcon::error) red = 210 / 255.0, green = 40 / 255.0, blue = 40 / 255.0, sign = "X";
  cairo_set_source_rgb(cairo, red, green, blue);
  cairo_arc(cairo, size / 2, size / 2, size / 2, 0, 2 * G_PI);
  cairo_fill(cairo);
  const double shade = icon == MessageIcon::warning ? 0 : 1;
  cairo_set_source_rgb(cairo, shade, shade, shade);
  cairo_select_font_face(cairo, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cairo, size * 2 / 3);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, sign, &extents);
  cairo_move_to(cairo, (size - extents.width) / 2 - extents.x_bearing, (size - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(cairo, sign);
  return TRUE;
}

const char* iconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::error: return "Error";
    case MessageIcon::question: return "Question";
    case MessageIcon::warning: return "Warning";
    case MessageIcon::information: return "Information";
    case MessageIcon::none: break;
  }
  return "";
}

std::int32_t showMessageInWindow(const char* text, std::uint32_t style, const char* caption) {
  MessageBox box;
  box.buttons = messageButtons(style);
  // A message box is announced whole by screen readers, as GTK's own message dialogs are.
  GtkWidget* window = newBox(caption, ATK_ROLE_ALERT);
  gtk_window_set_deletable(GTK_WINDOW(window), box.buttons.escapeId != 0);

  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, px(16));
  g_object_set(layout, "margin", px(16), nullptr);
  gtk_container_add(GTK_CONTAINER(window), layout);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, px(16));
  gtk_box_pack_start(GTK_BOX(layout), content, TRUE, TRUE, 0);
  if (box.buttons.icon != MessageIcon::none) {
    GtkWidget* icon = gtk_drawing_area_new();
    gtk_widget_set_size_request(icon, px(36), px(36));
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    g_signal_connect(icon, "draw", G_CALLBACK(drawMessageIcon), GINT_TO_POINTER(static_cast<int>(box.buttons.icon)));
    AtkObject* accessible = gtk_widget_get_accessible(icon);
    atk_object_set_role(accessible, ATK_ROLE_ICON);
    atk_object_set_name(accessible, iconName(box.buttons.icon));
    gtk_box_pack_start(GTK_BOX(content), icon, FALSE, FALSE, 0);
  }
  const std::string said = withLineFeeds(text);
  GtkWidget* message = gtk_label_new(withMarksBound(said).c_str());
  atk_object_set_name(gtk_widget_get_accessible(message), said.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(message), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(message), 70);
  gtk_label_set_xalign(GTK_LABEL(message), 0);
  gtk_widget_set_valign(message, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(content), message, TRUE, TRUE, 0);
  atk_object_set_description(gtk_widget_get_accessible(window), said.c_str());

  GtkWidget* row = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(row), px(8));
  gtk_box_pack_start(GTK_BOX(layout), row, FALSE, FALSE, 0);
  GtkWidget* defaultButton = nullptr;
  for (int i = 0; i < box.buttons.count; ++i) {
    GtkWidget* button = gtk_button_new_with_label(box.buttons.names[i]);
    gtk_widget_set_size_request(button, px(88), -1);
    g_signal_connect(button, "clicked", G_CALLBACK(onMessageButton), &box);
    gtk_container_add(GTK_CONTAINER(row), button);
    box.controls.push_back(button);
    if (i == box.buttons.defaultIndex) defaultButton = button;
  }
  gtk_widget_set_can_default(defaultButton, TRUE);
  gtk_window_set_default(GTK_WINDOW(window), defaultButton);
  g_signal_connect(window, "delete-event", G_CALLBACK(onMessageClose), &box);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onMessageKey), &box);
  placeBox(window, -1, -1);
  waitForAnswer(window, defaultButton, box.answered);
  takeOffScreen(window);
  return box.answer;
}

}  // namespace

extern "C" {

int nletterGtkOpen(void) { return openDisplay() ? 1 : 0; }

int nletterGtkAsk(const GtkBoxLayout* layout, std::int32_t x, std::int32_t y, char* answer) {
  return askTextInWindow(*layout, x, y, answer) ? 1 : 0;
}

std::int32_t nletterGtkMessage(const char* text, std::uint32_t style, const char* title) {
  return showMessageInWindow(text, style, title);
}

}  // extern "C"
