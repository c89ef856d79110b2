#include "command_line/program_location.h"

#include "runtime/runtime_memory.h"
#include "platform/platform.h"

namespace {

const WideText* programPathOverride = nullptr;

// The first buffer holds a path of the classic Windows limit of 260 units and a little more,
// so the usual path is read at the first ask.
constexpr std::size_t kFirstPathCapacity = 264;
// The search for a large enough buffer ends here: no real path is that long.
constexpr std::size_t kLargestPathCapacity = std::size_t{1} << 20;

}  // namespace

void overrideProgramPathForTesting(const WideText* path) { programPathOverride = path; }

WideText pathPart(const WideText& path, PathPart part) {
  const std::u16string_view whole = path.view();
  if (part == PathPart::whole) return WideText::quietCopy(whole.data(), whole.size());
  const std::size_t separator = whole.rfind(platform::kPathSeparator);
  const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  if (part == PathPart::folder) return WideText::quietCopy(whole.data(), nameStart);
  if (part == PathPart::fileName) return WideText::quietCopy(whole.data() + nameStart, whole.size() - nameStart);
  std::size_t stop = whole.rfind(u'.');
  if (stop != std::u16string_view::npos && stop < nameStart) stop = std::u16string_view::npos;
  if (part == PathPart::extension) {
    if (stop == std::u16string_view::npos) return {};
    return WideText::quietCopy(whole.data() + stop, whole.size() - stop);
  }
  const std::size_t nameEnd = stop == std::u16string_view::npos ? whole.size() : stop;
  return WideText::quietCopy(whole.data() + nameStart, nameEnd - nameStart);
}

WideText programPathPart(PathPart part) {
  if (programPathOverride) return pathPart(*programPathOverride, part);
  // Asked with a larger buffer until the whole path fits: a cut path would name another
  // folder, and the output would go where nobody looks for it.
  std::size_t capacity = kFirstPathCapacity;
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
    if (capacity > kLargestPathCapacity) return {};
    capacity = length > capacity ? length : capacity * 2;
  }
}

WideText programFolder() { return programPathPart(PathPart::folder); }
