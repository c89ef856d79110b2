#include "command_line/command_line.h"

namespace {
WideText keptArgumentText;
}

WideText cutProgramName(std::u16string_view line) {
  std::size_t i = 0;
  if (line.empty()) return {};
  if (line[0] == u'"') {
    i = line.find(u'"', 1);
    i = i == std::u16string_view::npos ? line.size() : i + 1;
    while (i < line.size() && line[i] == u' ') ++i;
  } else if (line[0] == u' ') {
    while (i < line.size() && line[i] == u' ') ++i;
  } else {
    // The first character belongs to the name whatever it is, a tab or another control
    // character included: only the characters after it can end the name.
    i = 1;
    while (i < line.size() && line[i] > 32) ++i;
    // Only a space is skipped; another control character starts the argument text.
    while (i < line.size() && line[i] == u' ') ++i;
  }
  return WideText::quietCopy(line.data() + i, line.size() - i);
}

void setArgumentText(const WideText& text) { keptArgumentText = text; }

WideText commandArgument(std::int32_t n) { return argumentOfText(keptArgumentText, n); }

WideText spaceSeparatedArgument(std::u16string_view line, std::int32_t n) {
  if (n == 0) return WideText::quietCopy(line.data(), line.size());
  if (n < 0) return {};
  std::size_t cursor = 0;
  std::int32_t countdown = n;
  while (true) {
    while (cursor < line.size() && line[cursor] == u' ') ++cursor;
    if (cursor >= line.size()) return {};
    std::size_t from, to;
    if (line[cursor] == u'"') {
      from = cursor + 1;
      const std::size_t close = line.find(u'"', from);
      to = close == std::u16string_view::npos ? line.size() : close;
      cursor = close == std::u16string_view::npos ? line.size() : close + 1;
      if (to == from && close != std::u16string_view::npos) continue;  // "" is not counted
    } else {
      from = cursor;
      const std::size_t space = line.find(u' ', from);
      to = space == std::u16string_view::npos ? line.size() : space;
      cursor = space == std::u16string_view::npos ? line.size() : space + 1;
    }
    if (--countdown == 0) return WideText::quietCopy(line.data() + from, to - from);
  }
}
