#include "files/file_names.h"

#include "platform/platform.h"
#include "runtime/runtime_memory.h"

namespace {

// A zero-terminated copy for the system, released when it goes; null without memory.
class TerminatedName {
 public:
  explicit TerminatedName(const WideText& name)
      : units_(static_cast<char16_t*>(allocateMemory((name.size() + 1) * sizeof(char16_t)))) {
    if (!units_) return;
    for (std::size_t i = 0; i < name.size(); ++i) units_[i] = name[i];
    units_[name.size()] = 0;
  }
  ~TerminatedName() { releaseMemory(units_); }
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
  const std::size_t needed = platform::fullPathName(terminated.get(), nullptr, 0);
  if (needed == 0) return name;
  bool ok;
  WideText path = WideText::uninitialized(needed, &ok);
  if (!ok) return name;
  const std::size_t written = platform::fullPathName(terminated.get(), path.data(), needed);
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
