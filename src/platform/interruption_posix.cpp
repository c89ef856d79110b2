// A file half written is removed when the run is interrupted: Ctrl+C or Ctrl+\, a `kill`, a
// terminal closed under the program. The handler may only make calls that are safe in a signal handler,
// so the name is kept ready in the system's bytes, and the handler removes it and then ends the
// process by the signal's own default action, as if nothing had been caught.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "base/utf8_strings.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The name of the file to remove; armed only while it holds one.
char pendingName[8192];
volatile sig_atomic_t armed = 0;
struct sigaction previous[sizeof(kInterruptions) / sizeof(kInterruptions[0])];
bool installed = false;

// While a file is being made and armed, an interruption is only noted, and acted on once it is
// armed. A mask would not do: it holds back a signal from the thread that sets it alone, and the
// windows' toolkit has threads of its own, any of which the system may hand a signal to.
std::atomic<int> holding{0};
std::atomic<int> heldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "touched from a signal handler");

[[noreturn]] void endByInterruption(int signal) {
  if (armed) unlink(pendingName);
  armed = 0;
  // The signal again, now with the action it had before: the process ends as it would have.
  for (std::size_t i = 0; i < sizeof(kInterruptions) / sizeof(kInterruptions[0]); ++i) {
    if (kInterruptions[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // an action that did not end it (it was changed meanwhile)
}

void onInterruption(int signal) {
  if (holding.load()) {
    heldSignal.store(signal);
    // Released meanwhile: whoever takes the noted signal first acts on it, the release or this.
    if (holding.load()) return;
    if (heldSignal.exchange(0) == 0) return;
  }
  endByInterruption(signal);
}

void install() {
  if (installed) return;
  // A file size limit (ulimit -f) then fails the write, which is told and cleaned up, rather
  // than ending the process with the draft left behind.
  signal(SIGXFSZ, SIG_IGN);
  for (std::size_t i = 0; i < sizeof(kInterruptions) / sizeof(kInterruptions[0]); ++i) {
    sigaction(kInterruptions[i], nullptr, &previous[i]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    for (const int other : kInterruptions) sigaddset(&action.sa_mask, other);
    sigaction(kInterruptions[i], &action, nullptr);
  }
  installed = true;
}

}  // namespace

void removeOnInterruption(const char16_t* name, SystemHandle /*handle: a file goes while open here*/) {
  armed = 0;
  std::string bytes;
  try {
    bytes = utf8::encodeSystemName(name);
  } catch (...) {
    return;  // without memory for the name, a file left behind is removed by the next run
  }
  if (bytes.size() >= sizeof(pendingName)) return;
  std::memcpy(pendingName, bytes.c_str(), bytes.size() + 1);
  install();
  armed = 1;
}

void keepOnInterruption() { armed = 0; }

// The handler is in place before the file is made: a signal before it would end the process by
// its default action, with the file left.
void holdInterruptions() {
  install();
  holding.store(1);
}

void releaseInterruptions() {
  holding.store(0);
  if (const int signal = heldSignal.exchange(0)) endByInterruption(signal);
}

}  // namespace platform
