#include "command_line/program_location.h"

#include "runtime/runtime_memory.h"
#include "platform/platform.h"

namespace {
const WideText* programPathOverride = nullptr;
}

void overrideProgramPathForTesting(const WideText* path) { programPathOverride = path; }

WideText pathPart(const WideText& path, std::int32_t part) {
  const std::u16string_view whole = path.view();
  if (part == 1) return WideText::quietCopy(whole.data(), whole.size());
  const std::size_t separator = whole.rfind(platform::kPathSeparator);
  const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  if (part == 4) return WideText::quietCopy(whole.data(), nameStart);
  if (part == 3) return WideText::quietCopy(whole.data() + nameStart, whole.size() - nameStart);
  std::size_t stop = whole.rfind(u'.');
  if (stop != std::u16string_view::npos && stop < nameStart) stop = std::u16string_view::npos;
  if (part == 0) {
    if (stop == std::u16string_view::npos) return {};
    return WideText::quietCopy(whole.data() + stop, whole.size() - stop);
  }
  const std::size_t nameEnd = stop == std::u16string_view::npos ? whole.size() : stop;
  return WideText::quietCopy(whole.data() + nameStart, nameEnd - nameStart);
}

WideText programPathPart(std::int32_t part) {
  if (programPathOverride) return pathPart(*programPathOverride, part);
  // Asked with a larger buffer until the whole path fits: a cut path would name another
  // folder, and the output would go where nobody looks for it.
  std::size_t capacity = 264;
  while (true) {
    auto* buffer = static_cast<char16_t*>(allocateMemory(capacity * sizeof(char16_t)));
    if (!buffer) return {};
    const std::size_t length = platform::executablePath(buffer, capacity);
    if (length < capacity) {
      const WideText path = WideText::quietCopy(buffer, length);
      releaseMemory(buffer);
      return pathPart(path, part);
    }
    releaseMemory(buffer);
    if (capacity > (1u << 20)) return {};
    capacity = length > capacity ? length : capacity * 2;
  }
}

WideText programFolder() { return programPathPart(4); }
