#include "base/windows_argv.h"

namespace platform {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Appends the arguments from position i on.
void splitArgumentsFrom(std::u16string_view line, std::size_t i, std::vector<std::u16string>& arguments) {
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      if (line[i] == u'\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(slashes, u'\\');
        }
      } else if (line[i] == u'"') {
        quoted = !quoted;
        ++i;
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(argument);
  }
}

}  // namespace

std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;

  // The program name takes no escapes: it runs to the next quote, or to the first blank.
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == line.size()) return arguments;
  std::u16string program;
  if (line[i] == u'"') {
    ++i;
    while (i < line.size() && line[i] != u'"') program += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && !isBlank(line[i])) program += line[i++];
  }
  arguments.push_back(program);
  splitArgumentsFrom(line, i, arguments);
  return arguments;
}

std::vector<std::u16string> splitWindowsArguments(std::u16string_view text) {
  std::vector<std::u16string> arguments;
  splitArgumentsFrom(text, 0, arguments);
  return arguments;
}

std::u16string quoteWindowsArgument(std::u16string_view argument, ArgumentQuotes quotes) {
  const bool needed = argument.empty() || argument.find_first_of(u" \t\"") != std::u16string_view::npos;
  if (!needed && quotes == ArgumentQuotes::whenNeeded) return std::u16string(argument);
  std::u16string out = u"\"";
  std::size_t slashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote would escape it: each is doubled, and the quote escaped.
    out.append(c == u'"' ? 2 * slashes + 1 : slashes, u'\\');
    slashes = 0;
    out += c;
  }
  // ...and so would those before the closing quote.
  out.append(2 * slashes, u'\\');
  out += u'"';
  return out;
}

}  // namespace platform
