#include "command_line/command_line.h"

#include <string>

#include "base/utf8_strings.h"

namespace {
WideText keptArgumentText;
}

WideText cutProgramName(std::u16string_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    i = line.find(u'"', 1);
    i = i == std::u16string_view::npos ? line.size() : i + 1;
    while (i < line.size() && line[i] == u' ') ++i;
  } else if (!line.empty() && line[0] == u' ') {
    while (i < line.size() && line[i] == u' ') ++i;
  } else {
    while (i < line.size() && line[i] > 32) ++i;
    // Only a space is skipped; another control character starts the argument text.
    while (i < line.size() && line[i] == u' ') ++i;
  }
  return WideText::quietCopy(line.data() + i, line.size() - i);
}

void setArgumentText(const WideText& text) { keptArgumentText = text; }

WideText commandArgument(std::int32_t n) {
  const WideText& text = keptArgumentText;
  if (n == 0) return WideText::quietCopy(text.data(), text.size());
  if (n < 0) return {};
  const std::u16string_view line = text.view();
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

#ifndef _WIN32
WideText argumentTextFromArgv(int argc, const char* const* argv) {
  std::u16string joined;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    const std::u16string units = utf8::toUtf16(argument);
    if (i > 1) joined += u' ';
    const bool quote = units.empty() || units.find(u' ') != std::u16string::npos;
    if (quote) joined += u'"';
    joined += units;
    if (quote) joined += u'"';
  }
  return WideText::quietCopy(joined.data(), joined.size());
}
#endif
