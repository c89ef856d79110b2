// The dialogs on Linux: GTK windows when a display (X11 or Wayland) opens, the terminal when
// none does. The windows are the program's module beside it (gtk_module.h), loaded only when a
// display is named: a run on a terminal does not load GTK at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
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
#include "dialogs/module_failure.h"
#include "dialogs/module_image.h"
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

// GLib ends the process (a trap) when it cannot start a thread, GLib and fontconfig (a crash)
// when they cannot have memory: under a limit on the address space or on threads, GTK may not
// be handed the process without a look at what is left. What GTK, its libraries, fonts and
// threads take to show the boxes and the Open dialog here is some 90 MiB of address space, and up
// to five threads at once; the look asks for more, so that a machine with more fonts or
// another theme still finds room.
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kRoomForWindows = 128 * kMiB;
constexpr int kThreadsForWindows = 8;
// Taken once the windows are up, and given back while a box is shown: what the run takes
// meanwhile (the dictionary, the words) leaves the box this much to be drawn with.
constexpr std::size_t kRoomForABox = 24 * kMiB;

// The stack GTK's threads and the main thread's drawing need: a thread's stack is as large as
// the limit on the stack, and GTK's, fontconfig's and GLib's threads overrun one below this,
// with no word said (a crash). Measured: the boxes and the Open dialog come up from 100 KiB on;
// the check asks for more, for another theme or more fonts.
constexpr rlim_t kStackForWindows = 256 * 1024;

// Memory taken and given back at once: no page of it is ever touched, so that none is used.
// Writable and private, it counts against a limit on data as on the address space.
void* reserveAddressSpace(std::size_t size) {
  void* room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return room == MAP_FAILED ? nullptr : room;
}

bool addressSpaceLeft(std::size_t size) {
  void* room = reserveAddressSpace(size);
  if (room) munmap(room, size);
  return room != nullptr;
}

// The threads live at once, each with a small stack: what they test is the number the system
// lets the program start, not memory (looked at before).
struct ThreadGate {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t opened = PTHREAD_COND_INITIALIZER;
  bool open = false;
};

void* waitAtGate(void* context) {
  auto* gate = static_cast<ThreadGate*>(context);
  pthread_mutex_lock(&gate->lock);
  while (!gate->open) pthread_cond_wait(&gate->opened, &gate->lock);
  pthread_mutex_unlock(&gate->lock);
  return nullptr;
}

bool threadsLeft() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  ThreadGate gate;
  pthread_t started[kThreadsForWindows];
  int count = 0;
  while (count < kThreadsForWindows && pthread_create(&started[count], &attributes, waitAtGate, &gate) == 0) ++count;
  pthread_attr_destroy(&attributes);
  pthread_mutex_lock(&gate.lock);
  gate.open = true;
  pthread_cond_broadcast(&gate.opened);
  pthread_mutex_unlock(&gate.lock);
  for (int i = 0; i < count; ++i) pthread_join(started[i], nullptr);
  return count == kThreadsForWindows;
}

bool limited(int resource) {
  struct rlimit limit{};
  return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool stackLeft() {
  struct rlimit limit{};
  return getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kStackForWindows;
}

// Under a limit on the address space or on data, the C library's allocator would give each of GTK's threads
// an arena of its own, 64 MiB of address space each, for as long as there is room: what the next
// thread's stack needs would be gone, and which thread meets the limit would be chance. Every
// thread allocates from the one arena instead.
void keepToOneArena() {
  if (limited(RLIMIT_AS) || limited(RLIMIT_DATA)) mallopt(M_ARENA_MAX, 1);
}

// Whether the module's file holds what its headers name: read, never mapped, as a mapping of a
// file cut short ends the process at the first page past its end.
bool moduleFileWhole(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  constexpr std::size_t kLargest = 256 * kMiB;  // far above any module of ours
  std::string bytes;
  std::vector<char> part(64 * 1024);  // not on the stack, which may be held small
  bool readAll = true;
  for (;;) {
    const ssize_t got = read(file, part.data(), part.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      readAll = got == 0;
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kLargest) {
      readAll = false;
      break;
    }
    bytes.append(part.data(), static_cast<std::size_t>(got));
  }
  close(file);
  return readAll && elfImageWhole(bytes);
}

// The room kept for the boxes while none is up.
void* boxRoom = nullptr;

void takeBoxRoom() {
  if (!boxRoom) boxRoom = reserveAddressSpace(kRoomForABox);
}

void giveBoxRoom() {
  if (boxRoom) munmap(boxRoom, kRoomForABox);
  boxRoom = nullptr;
}

// For as long as a box is up, the room kept for it is its own.
class BoxShown {
 public:
  BoxShown() { giveBoxRoom(); }
  ~BoxShown() { takeBoxRoom(); }
  BoxShown(const BoxShown&) = delete;
  BoxShown& operator=(const BoxShown&) = delete;
};

void tellNoWindows(const std::string& reason) {
  const std::string told = "The windows cannot be shown (" + reason + "). The questions are asked here.";
  showNoteOnTerminal(decodeUtf8(byteText(told)), stderr);
}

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
  } else if (!stackLeft()) {
    reason = "the limit on the stack is too small for them";
  } else if (!moduleFileWhole(path)) {
    reason = std::string(kGtkModuleName) + " beside the program is not whole; install nletter again";
  } else {
    keepToOneArena();
    if (!addressSpaceLeft(kRoomForWindows)) {
      reason = "there is too little memory for them";
    } else if (!threadsLeft()) {
      reason = "the system lets the program start too few threads for them";
    } else {
      errno = 0;
      module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      const bool outOfMemory = errno == ENOMEM;
      if (!module) reason = moduleFailureReason(dlerror(), path, outOfMemory);
    }
  }
  if (!module) {
    tellNoWindows(reason);
    return nullptr;
  }
  const auto open = reinterpret_cast<decltype(&nletterGtkOpen)>(dlsym(module, "nletterGtkOpen"));
  windows.ask = reinterpret_cast<decltype(&nletterGtkAsk)>(dlsym(module, "nletterGtkAsk"));
  windows.message = reinterpret_cast<decltype(&nletterGtkMessage)>(dlsym(module, "nletterGtkMessage"));
  windows.chooseFile = reinterpret_cast<decltype(&nletterGtkChooseFile)>(dlsym(module, "nletterGtkChooseFile"));
  if (!(open && windows.ask && windows.message && windows.chooseFile)) {
    tellNoWindows(std::string(kGtkModuleName) + " lacks what the program asks of it; install nletter again");
    return nullptr;
  }
  opened = open() == 1;
  if (!opened) {
    tellNoWindows(x11 && *x11 ? "the display " + std::string(x11) + " does not answer" : "the display does not answer");
    return nullptr;
  }
  takeBoxRoom();
  return &windows;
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
  const BoxShown shown;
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
  try {
    std::vector<char> path(kGtkPathCapacity);
    const std::string caption = toUtf8(title.view());
    {
      const BoxShown shown;
      if (!windows->chooseFile(caption.c_str(), path.data(), path.size())) return {};
    }
    const std::u16string name = utf8::decodeSystemName(path.data());
    return WideText::quietCopy(name.data(), name.size());
  } catch (const std::bad_alloc&) {
    return {};  // no dialog can be shown, or its answer kept: the answer Cancel gives
  }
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
  try {
    const std::string caption = toUtf8(title.empty() ? std::u16string_view(kDefaultCaption) : title.view());
    const std::string said = toUtf8(text.view());
    const BoxShown shown;
    return windows->message(said.c_str(), style, caption.c_str());
  } catch (const std::bad_alloc&) {
    return 0;  // no box can be shown
  }
}

void prepareDialogs() {
  if (!dialogAnswersForTesting()) gtkWindows();
}
