// The program's boxes as GTK windows, in a module of their own (see gtk_module.h). GTK gives
// them what desktop users and their screen readers expect: the accessibility tree, the
// desktop's theme and keys, native Wayland windows.
#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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
// box alone; message boxes keep the theme's sizes. The box is a GtkDialog, whose node is "dialog",
// not "window": the rules name its class alone.
constexpr const char* kCompactControls =
    ".nletter-input button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    ".nletter-input entry { min-height: 0; padding: 0 4px; }\n";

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

GtkWidget* newBox(const char* title, AtkRole role);
GtkWidget* newLabel(const std::string& text);

// What a box is drawn with, taken while the run has taken nothing else: the fonts (fontconfig's
// first load of its configuration, pango's threads for it, a face opened and a text drawn), the
// theme's icons and a realized box. GLib ends the process when it cannot start a thread or have
// memory, and fontconfig may crash: what it needs later, with the dictionary in memory, it might
// not find.
void takeWhatTheBoxesNeed() {
  // GLib's worker thread ("gmain") is started by whatever first needs it, and it cannot be
  // refused: the input box's field (its input method loads the compose table as a task) and the
  // Open dialog (the recent files it watches) would start it at the first box, when the
  // dictionary's reading may have taken every thread the system still lets the program have.
  // GTask's class starts it; the tasks' own pool copes with threads it cannot have.
  g_type_class_unref(g_type_class_ref(G_TYPE_TASK));
  GtkWidget* dialog = newBox("", ATK_ROLE_ALERT);  // never shown, and named by no title
  GtkWidget* label = newLabel("List words of which length ? 0123456789");
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", 1);
  gtk_widget_realize(dialog);
  GtkRequisition size;
  gtk_widget_get_preferred_size(dialog, nullptr, &size);
  PangoLayout* layout = gtk_widget_create_pango_layout(label, "N letter words ?");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* drawing = cairo_create(surface);
  pango_cairo_show_layout(drawing, layout);
  cairo_destroy(drawing);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
  gint pixels = 48;
  gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &pixels, nullptr);
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  for (const char* name : {"dialog-error", "dialog-question", "dialog-warning", "dialog-information"}) {
    if (GdkPixbuf* icon = gtk_icon_theme_load_icon(theme, name, pixels, GtkIconLookupFlags(), nullptr)) {
      g_object_unref(icon);
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// What the run ends with when the display is lost while a box is up: that box's Cancel, which
// ends the run after every box but an error's (the run has failed there already).
int resultOnLostDisplay = 0;

#ifdef GDK_WINDOWING_X11
// Xlib ends the process after this handler returns, and GDK's own handler exits with 1, as a
// failure: the run ends here as the box's Cancel would end it. No box writes anything while it
// is up, so nothing is left half-written; only a line is said, and nothing of the run's is done
// (its exit handlers would talk to the display again).
int onDisplayLost(Display*) {
  static const char said[] = "The display was lost: the run ends as if the box were cancelled.\n";
  const ssize_t written = write(STDERR_FILENO, said, sizeof said - 1);
  (void)written;
  _exit(resultOnLostDisplay);
}
#endif

#ifdef GDK_WINDOWING_X11
// GDK's handler of the errors the X server reports ends the process with 1 for any it was not
// told to expect. A box destroyed from outside (a tool, the session's end) leaves GTK and cairo
// drawing for a moment on a window that is gone, before GDK hears of the destruction: those
// errors name a window, or a pixmap or picture that went with it, and there is nothing to draw
// there any more. Every other error goes to GDK as before.
XErrorHandler gdkErrorHandler = nullptr;
int renderErrorBase = -1;  // the RENDER extension's first error code, where the server has it

bool namesWhatWentWithAWindow(const XErrorEvent& error) {
  switch (error.error_code) {
    case BadWindow:
    case BadDrawable:
    case BadPixmap: return true;
    default: return renderErrorBase >= 0 && error.error_code == renderErrorBase + 1;  // BadPicture
  }
}

int onDisplayError(Display* display, XErrorEvent* error) {
  if (namesWhatWentWithAWindow(*error)) return 0;
  return gdkErrorHandler ? gdkErrorHandler(display, error) : 0;
}

void survivePicturesOfGoneWindows(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "RENDER", &opcode, &event, &error)) renderErrorBase = error;
  gdkErrorHandler = XSetErrorHandler(onDisplayError);
}
#endif

// GTK opens the display, once: the program asks only when a display is named, and only once. A
// busy X server may refuse a connection now and then, so it is asked a few times; when none
// opens, the terminal asks the questions instead.
bool openDisplay() {
  bool opened = false;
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
    opened = gtk_init_check(nullptr, nullptr);
  }
  if (!glChosen) g_unsetenv("GDK_GL");
  if (!opened) return false;
  gdk_set_program_class("nletter");  // after GTK's start, which sets its own
  // The boxes' texts can be selected and copied; one that takes the focus is not selected whole
  // by that alone, which would take the selection from another box's field.
  g_object_set(gtk_settings_get_default(), "gtk-label-select-on-focus", FALSE, nullptr);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    XSetIOErrorHandler(onDisplayLost);
    survivePicturesOfGoneWindows(gdk_x11_display_get_xdisplay(gdk_display_get_default()));
  }
#endif
  applyScale(gdk_display_get_default());
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kCompactControls, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  useWindowIcons();
  takeWhatTheBoxesNeed();
  return true;
}

// A box of the program's, as GTK's own dialog: no owner, above the desktop as a dialog, fixed in
// size (a window that cannot be resized is offered no maximising by the window manager). Its
// buttons answer with their Windows ids as response ids.
GtkWidget* newBox(const char* title, AtkRole role) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  atk_object_set_role(gtk_widget_get_accessible(dialog), role);
  return dialog;
}

void placeBox(GtkWidget* window, std::int32_t x, std::int32_t y) {
  const auto left = static_cast<std::int16_t>(x), top = static_cast<std::int16_t>(y);
  if (left >= 0 && top >= 0) {
    gtk_window_move(GTK_WINDOW(window), left, top);
  } else {
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  }
}

// A box on the screen, for as long as the program uses it. Its window may be destroyed from
// outside (a window manager, a tool, the session's end), and GTK then frees the dialog in the
// middle of its loop: the box holds a reference of its own, so that what the program does next
// (read the field, take the box away) never touches freed memory, and it notes the destruction.
class ShownBox {
 public:
  explicit ShownBox(GtkWidget* dialog) : dialog_(dialog) {
    g_object_ref(dialog_);
    g_signal_connect(dialog_, "destroy", G_CALLBACK(onDestroy), &destroyed_);
  }
  ShownBox(const ShownBox&) = delete;
  ShownBox& operator=(const ShownBox&) = delete;

  // An answered box leaves the screen at once: the X server hears of a destroyed window only
  // when the program talks to it again, and what follows may block (the wait for the editor).
  ~ShownBox() {
    if (!destroyed_) gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_sync(gdk_display_get_default());
  }

  // The modal loop, GTK's own: the answer is the response id of the button pressed. Escape and
  // the close box arrive as GTK_RESPONSE_DELETE_EVENT and give the box's safe answer, here
  // alone; a box without one (escapeId 0) goes on asking. A box destroyed from outside answers
  // with its safe answer, or 0 (no answer) when it has none. The focus is given once the box is
  // shown: a button given it before is passed over.
  std::int32_t run(GtkWidget* focus, std::int32_t escapeId) {
    gtk_widget_show_all(dialog_);
    if (focus) gtk_widget_grab_focus(focus);
    std::int32_t answer;
    do {
      const gint response = gtk_dialog_run(GTK_DIALOG(dialog_));
      if (destroyed_) return escapeId;
      answer = response == GTK_RESPONSE_DELETE_EVENT ? escapeId : response;
    } while (answer <= 0 && escapeId == 0);
    return answer;
  }

 private:
  static void onDestroy(GtkWidget*, gpointer destroyed) { *static_cast<bool*>(destroyed) = true; }

  GtkWidget* dialog_;
  bool destroyed_ = false;
};

// A label whose text can be selected and copied (a path, above all), as a screen reader names it.
GtkWidget* newLabel(const std::string& text) {
  GtkWidget* label = gtk_label_new(withMarksBound(text).c_str());
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  atk_object_set_name(gtk_widget_get_accessible(label), text.c_str());
  return label;
}

// --- The input box ----------------------------------------------------------------------------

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

// How many times larger than at 96 dpi the box's text is drawn, in the window's own pixels: the
// fonts' resolution holds the part of the desktop's scale that GTK does not draw by itself and
// the large text that GDK_DPI_SCALE asks for alike. The box's places follow it, so that its
// question, field and buttons keep their room at any text size.
double textScale() {
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  return resolution > 0 ? resolution / 96 : layoutScale;
}

void respondWithId(GtkButton* button, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "nletter-id")));
}

// The controls at their places in the description, laid out in a fixed area of the dialog's
// own content: 1 dialog unit is 2 pixels at 96 dpi, times the scale of the text.
bool askTextInWindow(const GtkBoxLayout& layout, std::int32_t x, std::int32_t y,
                     void (*take)(const char*, void*), void* context) {
  const double scale = textScale();
  const auto units = [scale](int dialogUnits) { return scaledPixels(dialogUnits * kPixelsPerDialogUnit, scale); };
  GtkWidget* dialog = newBox(layout.title, ATK_ROLE_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(dialog), "nletter-input");
  // The area is the whole box: the dialog's own borders around its content are left out.
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 0);
  gtk_container_set_border_width(GTK_CONTAINER(content), 0);
  // The buttons stand where the description puts them, not in the dialog's row of buttons, whose
  // margins would make the box larger than its description: the row is left out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  gtk_widget_set_no_show_all(gtk_dialog_get_action_area(GTK_DIALOG(dialog)), TRUE);
#pragma GCC diagnostic pop
  GtkWidget* area = gtk_fixed_new();
  gtk_widget_set_size_request(area, units(layout.width), units(layout.height));
  gtk_box_pack_start(GTK_BOX(content), area, TRUE, TRUE, 0);
  GtkWidget* entry = nullptr;
  GtkWidget* prompt = nullptr;
  std::string promptText;
  // The controls are added in the description's order, which is also their tab order.
  for (std::size_t i = 0; i < layout.count; ++i) {
    const GtkBoxItem& item = layout.items[i];
    GtkWidget* control = nullptr;
    switch (static_cast<BoxItemKind>(item.kind)) {
      case BoxItemKind::field:
        control = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(control), item.text);
        gtk_entry_set_activates_default(GTK_ENTRY(control), TRUE);
        gtk_entry_set_width_chars(GTK_ENTRY(control), 1);
        entry = control;
        break;
      case BoxItemKind::button:
        control = gtk_button_new_with_label(item.text);
        g_object_set_data(G_OBJECT(control), "nletter-id", GINT_TO_POINTER(static_cast<gint>(item.id)));
        g_signal_connect(control, "clicked", G_CALLBACK(respondWithId), dialog);
        if (item.isDefault) {
          gtk_widget_set_can_default(control, TRUE);
          gtk_window_set_default(GTK_WINDOW(dialog), control);
        }
        break;
      case BoxItemKind::label:
        control = newLabel(item.text);
        gtk_label_set_yalign(GTK_LABEL(control), 0);
        gtk_label_set_max_width_chars(GTK_LABEL(control), 1);
        // Selectable, yet passed over by Tab: the field, OK and Cancel are the tab order.
        gtk_widget_set_can_focus(control, FALSE);
        fitLines(control, units(item.height));
        prompt = control;
        promptText = item.text;
        break;
    }
    if (!control) continue;
    gtk_widget_set_size_request(control, units(item.width), units(item.height));
    gtk_fixed_put(GTK_FIXED(area), control, units(item.x), units(item.y));
  }
  // A screen reader names the field by the prompt, as it reads a labelled field anywhere else,
  // as written, without the no-break space that only serves the layout.
  if (prompt && entry) {
    gtk_label_set_mnemonic_widget(GTK_LABEL(prompt), entry);
    atk_object_set_name(gtk_widget_get_accessible(entry), promptText.c_str());
  }
  placeBox(dialog, x, y);
  // The focus in the field with the whole default answer selected, so typing replaces it.
  // Escape and the close box cancel.
  ShownBox box(dialog);
  const bool confirmed = box.run(entry, kCancelId) == kOkId && entry;
  if (confirmed) take(gtk_entry_get_text(GTK_ENTRY(entry)), context);
  return confirmed;
}

// --- Message boxes ----------------------------------------------------------------------------

// As in a Windows message box, a button's first letter pressed alone answers with it; Alt and
// the letter is the button's mnemonic, as in every GTK program.
gboolean onMessageKey(GtkWidget* dialog, GdkEventKey* event, gpointer data) {
  const auto* buttons = static_cast<const MessageButtons*>(data);
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) return FALSE;
  const guint letter = gdk_keyval_to_lower(event->keyval);
  for (int i = 0; i < buttons->count; ++i) {
    const char first = buttons->names[i][0];
    if (letter == static_cast<guint>(first >= 'A' && first <= 'Z' ? first + 32 : first)) {
      gtk_dialog_response(GTK_DIALOG(dialog), buttons->ids[i]);
      return TRUE;
    }
  }
  return FALSE;
}

// The theme's icons for the four kinds of message, named for screen readers as before.
struct IconOfMessage {
  const char* themeName;
  const char* spokenName;
};

IconOfMessage iconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::error: return {"dialog-error", "Error"};
    case MessageIcon::question: return {"dialog-question", "Question"};
    case MessageIcon::warning: return {"dialog-warning", "Warning"};
    case MessageIcon::information: return {"dialog-information", "Information"};
    case MessageIcon::none: break;
  }
  return {nullptr, nullptr};
}

// The part of the screen a box may take: the work area (without panels and docks) of the monitor
// the pointer is on, where the box is centred.
GdkRectangle workArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      gint x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// A caret moved by the keys in a text taller than its view takes the view with it: the user who
// reads the box by the keys reaches every line, and the buttons stay where they are.
void keepCaretInView(GtkLabel* label, GtkMovementStep, gint, gboolean, gpointer scroller) {
  gint caret = 0;
  g_object_get(label, "cursor-position", &caret, nullptr);
  PangoLayout* layout = gtk_label_get_layout(label);
  const char* shown = pango_layout_get_text(layout);
  PangoRectangle place;
  pango_layout_index_to_pos(layout, static_cast<int>(g_utf8_offset_to_pointer(shown, caret) - shown), &place);
  gint left = 0, top = 0;
  gtk_label_get_layout_offsets(label, &left, &top);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(label), &allocation);
  const double y = top - allocation.y + PANGO_PIXELS(place.y);
  GtkAdjustment* view = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  gtk_adjustment_clamp_page(view, y, y + PANGO_PIXELS(place.height));
}

// A box fits the work area, whatever its text (a path thousands of letters long, large text): its
// lines are made shorter when it would be wider, and its text scrolls when it would be taller,
// room kept for the window manager's title bar. Its buttons are always on the screen.
void fitToWorkArea(GtkWidget* dialog, GtkWidget* message, GtkWidget* scroller) {
  const GdkRectangle area = workArea();
  if (area.width <= 0 || area.height <= 0) return;
  const int titleBar = px(48);
  GtkRequisition box, text;
  gtk_widget_get_preferred_size(dialog, nullptr, &box);
  gtk_widget_get_preferred_size(message, nullptr, &text);
  if (box.width > area.width && text.width > 0) {
    const int room = area.width - (box.width - text.width);
    const int chars = gtk_label_get_max_width_chars(GTK_LABEL(message));
    gtk_label_set_max_width_chars(GTK_LABEL(message), std::max(8, chars * std::max(room, 1) / text.width));
    gtk_widget_get_preferred_size(dialog, nullptr, &box);
  }
  gtk_widget_get_preferred_size(scroller, nullptr, &text);
  if (box.height > area.height - titleBar) {
    const int room = area.height - titleBar - (box.height - text.height);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), std::max(px(48), room));
  }
}

std::int32_t showMessageInWindow(const char* text, std::uint32_t style, const char* caption) {
  const MessageButtons buttons = messageButtons(style);
  // A message box is announced whole by screen readers, as GTK's own message dialogs are.
  GtkWidget* dialog = newBox(caption, ATK_ROLE_ALERT);
  gtk_window_set_deletable(GTK_WINDOW(dialog), buttons.escapeId != 0);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), px(8));

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, px(16));
  g_object_set(content, "margin", px(8), nullptr);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), content, TRUE, TRUE, 0);
  const IconOfMessage icon = iconOf(buttons.icon);
  if (icon.themeName) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon.themeName, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    AtkObject* accessible = gtk_widget_get_accessible(image);
    atk_object_set_role(accessible, ATK_ROLE_ICON);
    atk_object_set_name(accessible, icon.spokenName);
    gtk_box_pack_start(GTK_BOX(content), image, FALSE, FALSE, 0);
  }
  const std::string said = withLineFeeds(text);
  GtkWidget* message = newLabel(said);
  gtk_label_set_max_width_chars(GTK_LABEL(message), 70);
  // In a view of its own, which scrolls only when the text is taller than the screen allows.
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_widget_set_valign(scroller, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(scroller), message);
  g_signal_connect_after(message, "move-cursor", G_CALLBACK(keepCaretInView), scroller);
  gtk_box_pack_start(GTK_BOX(content), scroller, TRUE, TRUE, 0);
  atk_object_set_description(gtk_widget_get_accessible(dialog), said.c_str());

  // The buttons in the desktop's order, each with its mnemonic (_Yes, _No...).
  GtkWidget* defaultButton = nullptr;
  for (int place = 0; place < buttons.count; ++place) {
    const int i = buttons.desktopOrder[place];
    const std::string label = std::string("_") + buttons.names[i];
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), buttons.ids[i]);
    gtk_widget_set_size_request(button, px(88), -1);
    if (i == buttons.defaultIndex) defaultButton = button;
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.ids[buttons.defaultIndex]);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(onMessageKey), const_cast<MessageButtons*>(&buttons));
  // Measured as it will be shown, before it is on the screen.
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
  fitToWorkArea(dialog, message, scroller);
  placeBox(dialog, -1, -1);
  ShownBox box(dialog);
  return box.run(defaultButton, buttons.escapeId);
}

// --- The Open dialog --------------------------------------------------------------------------

// The folder of the dictionary last chosen in this dialog, from the desktop's list of recent
// files that the dialog keeps (the program keeps nothing of its own); empty when none is there
// any more. A name typed for no file may be on the list too: only files still there count.
std::string lastChosenFolder() {
  const char* program = g_get_application_name();
  std::string folder;
  time_t latest = 0;
  GList* items = gtk_recent_manager_get_items(gtk_recent_manager_get_default());
  for (GList* item = items; item; item = item->next) {
    auto* info = static_cast<GtkRecentInfo*>(item->data);
    const gchar* exec = nullptr;
    guint count = 0;
    time_t when = 0;
    // Asked first whether the item is this program's at all: GTK warns of every other
    // program's file asked about, and the warning names the file in the session's log.
    if (!program || !gtk_recent_info_is_local(info) || !gtk_recent_info_has_application(info, program) ||
        !gtk_recent_info_get_application_info(info, program, &exec, &count, &when) || when < latest) {
      continue;
    }
    if (gchar* name = g_filename_from_uri(gtk_recent_info_get_uri(info), nullptr, nullptr)) {
      if (g_file_test(name, G_FILE_TEST_IS_REGULAR)) {
        gchar* parent = g_path_get_dirname(name);
        if (g_file_test(parent, G_FILE_TEST_IS_DIR)) {
          folder = parent;
          latest = when;
        }
        g_free(parent);
      }
      g_free(name);
    }
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
  return folder;
}

// A folder that is there but that the user may not list is passed over for the next one:
// the dialog would open on GTK's "Permission denied" over an empty list.
bool listable(const std::string& folder) {
  return !folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) &&
         g_access(folder.c_str(), R_OK | X_OK) == 0;
}

// Where the dialog opens: where the user last found a dictionary, else their documents folder
// (as xdg-user-dirs names it), else their home. Left to itself, GTK opens on an empty "Recent" in
// a fresh home, and a Ctrl+L from there moves the focus into a location field that is never
// realized (GTK then complains of every key it is given).
std::string startFolder() {
  std::string folder = lastChosenFolder();
  if (!listable(folder)) {
    const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    folder = documents ? documents : "";
  }
  if (!listable(folder)) folder = g_get_home_dir();
  return folder;
}

// Whether a chosen name names no file: only a name that is not there, or under a file, is one.
// A file the user may not reach (in a folder closed to them) is there, and its run goes on to
// the program's own "cannot be read" with the reason, as a file dropped on the program would.
bool namesNoFile(const char* name) {
  GStatBuf status;
  return g_stat(name, &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A name of no file told as GTK tells its own errors: over the dialog when it is ours, else in the
// middle of the screen.
void tellNoSuchFile(GtkWindow* dialog, const char* name) {
  gchar* shown = g_filename_display_name(name);
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* error = gtk_message_dialog_new(dialog, flags, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "There is no such file");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(error), "%s\n\nCheck the file's name and folder.", shown);
  g_free(shown);
  if (!dialog) gtk_window_set_position(GTK_WINDOW(error), GTK_WIN_POS_CENTER);
  ShownBox told(error);
  gtk_dialog_run(GTK_DIALOG(error));
}

// A name typed for no file is told in the dialog, GTK's way, and the dialog stays with the name
// in its field for the user to mend: the run goes on only with a file that is there. A folder's
// name never comes here: the dialog opens the folder.
void refuseNameOfNoFile(GtkDialog* dialog, gint response, gpointer) {
  if (response != GTK_RESPONSE_ACCEPT) return;
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  if (name && namesNoFile(name)) {
    g_signal_stop_emission_by_name(dialog, "response");
    tellNoSuchFile(GTK_WINDOW(dialog), name);
  }
  g_free(name);
}

// The desktop's own Open dialog through its portal, where GTK is told to use one (in a sandbox,
// on a desktop that asks for its own dialogs): GTK's file chooser would not be the one the user
// knows there.
bool portalWanted() {
  const gchar* portal = g_getenv("GTK_USE_PORTAL");
  return (portal && portal[0] == '1') || g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS);
}

void describeChooser(GtkFileChooser* files) {
  gtk_file_chooser_set_local_only(files, TRUE);
  // Dictionaries are text files, whatever their ending; the second choice shows every file.
  GtkFileFilter* text = gtk_file_filter_new();
  gtk_file_filter_set_name(text, "Text files");
  gtk_file_filter_add_mime_type(text, "text/plain");
  gtk_file_filter_add_pattern(text, "*.txt");
  gtk_file_chooser_add_filter(files, text);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(files, all);
  gtk_file_chooser_set_filter(files, text);
  gtk_file_chooser_set_current_folder(files, startFolder().c_str());
}

// The chosen file's name, when it fits the path.
bool takeChosen(GtkFileChooser* files, char* path, std::size_t capacity, bool* absent) {
  bool chosen = false;
  if (gchar* name = gtk_file_chooser_get_filename(files)) {
    *absent = namesNoFile(name);
    const std::size_t length = std::strlen(name);
    chosen = !*absent && length < capacity;
    if (chosen) std::memcpy(path, name, length + 1);
    g_free(name);
  }
  return chosen;
}

// GTK's file chooser asks for a size of its own (some 1100 by 820 pixels), and without a
// window manager to fit it nothing does: on a screen of 800 lines its buttons were cut off. Once
// GTK has chosen the size, at the map, the dialog is made to fit the screen's work area, and
// centred in it.
void fitChooserToWorkArea(GtkWidget* dialog, gpointer) {
  const GdkRectangle area = workArea();
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
  if (area.width <= 0 || area.height <= 0 || (width <= area.width && height <= area.height)) return;
  width = std::min(width, area.width);
  height = std::min(height, area.height);
  gtk_window_resize(GTK_WINDOW(dialog), width, height);
  gtk_window_move(GTK_WINDOW(dialog), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// The wait for the desktop's dialog. Where no portal answers, GTK shows its own file chooser in
// this process instead, and that window destroyed from outside (a tool, the session's end) sends
// the desktop's dialog no answer at all: the wait would never end. Such a window of GTK's is
// watched while the wait lasts, and its end is the answer Cancel gives. The window is held until
// the watch ends, after the desktop's dialog is gone, which still speaks of it then.
class NativeWait {
 public:
  NativeWait() = default;
  NativeWait(const NativeWait&) = delete;
  NativeWait& operator=(const NativeWait&) = delete;
  ~NativeWait() {
    for (const auto& [window, handler] : watched_) {
      if (g_signal_handler_is_connected(window, handler)) g_signal_handler_disconnect(window, handler);
      g_object_unref(window);
    }
    if (loop_) g_main_loop_unref(loop_);
  }

  gint run(GtkFileChooserNative* chooser) {
    if (!loop_) loop_ = g_main_loop_new(nullptr, FALSE);
    response_ = GTK_RESPONSE_CANCEL;
    const gulong answered = g_signal_connect(chooser, "response", G_CALLBACK(onResponse), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    // The program shows no file chooser of its own meanwhile: one on the screen now is GTK's.
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next) {
      if (!GTK_IS_FILE_CHOOSER_DIALOG(window->data) || !gtk_widget_get_visible(GTK_WIDGET(window->data))) continue;
      g_object_ref(window->data);
      watched_.emplace_back(GTK_WIDGET(window->data),
                            g_signal_connect(window->data, "destroy", G_CALLBACK(onDestroyed), this));
    }
    g_list_free(windows);
    if (gtk_native_dialog_get_visible(GTK_NATIVE_DIALOG(chooser))) g_main_loop_run(loop_);
    g_signal_handler_disconnect(chooser, answered);
    return response_;
  }

 private:
  static void onResponse(GtkNativeDialog*, gint response, gpointer self) {
    static_cast<NativeWait*>(self)->end(response);
  }
  static void onDestroyed(GtkWidget*, gpointer self) { static_cast<NativeWait*>(self)->end(GTK_RESPONSE_CANCEL); }
  void end(gint response) {
    response_ = response;
    if (g_main_loop_is_running(loop_)) g_main_loop_quit(loop_);
  }

  GMainLoop* loop_ = nullptr;
  gint response_ = GTK_RESPONSE_CANCEL;
  std::vector<std::pair<GtkWidget*, gulong>> watched_;
};

bool chooseFileInWindow(const char* title, char* path, std::size_t capacity) {
  bool chosen = false;
  bool absent = false;
  if (portalWanted()) {
    // The portal's dialog is not ours to keep open: a name of no file is told, and a new dialog
    // asks again from the start folder (one asked again keeps its last place, "Recent", and
    // takes no typed name any more).
    do {
      absent = false;
      NativeWait wait;  // ends after the dialog below
      GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                                  "_Open", "_Cancel");
      describeChooser(GTK_FILE_CHOOSER(chooser));
      if (wait.run(chooser) == GTK_RESPONSE_ACCEPT) {
        chosen = takeChosen(GTK_FILE_CHOOSER(chooser), path, capacity, &absent);
      }
      gchar* name = absent ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)) : nullptr;
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
      g_object_unref(chooser);
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      if (name) tellNoSuchFile(nullptr, name);
      g_free(name);
    } while (absent);
  } else {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    describeChooser(GTK_FILE_CHOOSER(dialog));
    g_signal_connect(dialog, "response", G_CALLBACK(refuseNameOfNoFile), nullptr);
    g_signal_connect_after(dialog, "map", G_CALLBACK(fitChooserToWorkArea), nullptr);
    // Destroyed from outside, the dialog answers nothing, and is not touched again.
    ShownBox box(dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      chosen = takeChosen(GTK_FILE_CHOOSER(dialog), path, capacity, &absent);
    }
  }
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
  return chosen;
}

}  // namespace

extern "C" {

int nletterGtkChooseFile(const char* title, char* path, std::size_t capacity) {
  resultOnLostDisplay = 0;
  return chooseFileInWindow(title, path, capacity) ? 1 : 0;
}


int nletterGtkOpen(void) { return openDisplay() ? 1 : 0; }

int nletterGtkAsk(const GtkBoxLayout* layout, std::int32_t x, std::int32_t y,
                  void (*take)(const char* text, void* context), void* context) {
  resultOnLostDisplay = 0;
  return askTextInWindow(*layout, x, y, take, context) ? 1 : 0;
}

std::int32_t nletterGtkMessage(const char* text, std::uint32_t style, const char* title) {
  resultOnLostDisplay = messageButtons(style).icon == MessageIcon::error ? 1 : 0;
  return showMessageInWindow(text, style, title);
}

}  // extern "C"
