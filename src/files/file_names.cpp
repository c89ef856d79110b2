/*
 * Answers questions about file names by handing the platform layer a zero-terminated copy of each,
 * since WideText carries a length instead. An empty name or a failed allocation never reaches the
 * platform: fullPathOf then returns the name unchanged and the yes-or-no questions answer false.
 * The check for reserved device names works on the text alone and asks the system nothing.
 */
#include "files/file_names.h"

#include "platform/platform.h"
#include "runtime/runtime_memory.h"

namespace {

// A zero-terminated copy for the system, released when it goes; null without memory.
class TerminatedName {
 public:
  // Allocates one unit more than the name for the terminator, so even an empty name gets a buffer.
  // Callers must test get() for null before use.
  explicit TerminatedName(const WideText& name)
      : units_(static_cast<char16_t*>(allocateMemory((name.size() + 1) * sizeof(char16_t)))) {
    if (!units_) return;
    for (std::size_t i = 0; i < name.size(); ++i) units_[i] = name[i];
    units_[name.size()] = 0;
  }
  ~TerminatedName() { releaseMemory(units_); }
  // A copy would release the same buffer a second time.
  TerminatedName(const TerminatedName&) = delete;
  TerminatedName& operator=(const TerminatedName&) = delete;
  const char16_t* get() const { return units_; }

 private:
  char16_t* units_;
};

}  // namespace

WideText fullPathOf(const WideText& name) {
  const TerminatedName terminated(name);
  if (name.empty() || !terminated.get()) return name;
  // The first call only asks for the size, terminator included; the second returns the length
  // without it. A path of 10 units needs 11 and reports 10 written.
  const std::size_t needed = platform::fullPathName(terminated.get(), nullptr, 0);
  if (needed == 0) return name;
  bool ok;
  WideText path = WideText::uninitialized(needed, &ok);
  if (!ok) return name;
  const std::size_t written = platform::fullPathName(terminated.get(), path.data(), needed);
  // A count that reaches the buffer size means the answer no longer fits, as when the current
  // folder changed between the two calls.
  if (written == 0 || written >= needed) return name;
  path.shorten(written);
  return path;
}

bool namesFolder(const WideText& name) {
  const TerminatedName terminated(name);
  return !name.empty() && terminated.get() && platform::namesFolder(terminated.get());
}

bool namesSameFile(const WideText& first, const WideText& second) {
  const TerminatedName one(first);
  const TerminatedName other(second);
  return !first.empty() && !second.empty() && one.get() && other.get() && platform::namesSameFile(one.get(), other.get());
}

bool isReservedDeviceName(std::u16string_view path) {
  // The name after the last separator, a drive's colon included; a colon at the end names the
  // device as well (aux:).
  while (!path.empty() && path.back() == u':') path.remove_suffix(1);
  const std::size_t separator = path.find_last_of(u"\\/:");
  const std::u16string_view fileName = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  // The part before the first full stop, without the blanks that Windows drops at its end.
  std::u16string_view stem = fileName.substr(0, fileName.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  // Folds ASCII letters only; other units are compared as they are.
  const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  const auto is = [&](std::u16string_view name) {
    if (stem.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (upper(stem[i]) != name[i]) return false;
    }
    return true;
  };
  for (const std::u16string_view name : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (is(name)) return true;
  }
  // A port name is three letters and one digit, so COM10, with five units, is an ordinary name,
  // and COM0 fails the digit test below.
  if (stem.size() != 4) return false;
  const std::u16string_view port = stem.substr(0, 3);
  if (!(upper(port[0]) == u'C' && upper(port[1]) == u'O' && upper(port[2]) == u'M') &&
      !(upper(port[0]) == u'L' && upper(port[1]) == u'P' && upper(port[2]) == u'T')) {
    return false;
  }
  const char16_t digit = stem[3];
  // Windows also takes the superscript digits one, two and three as port numbers.
  return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}
