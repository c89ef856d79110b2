// Arguments on POSIX: they arrive split, as byte strings, and are kept as one argument text
// written by the Windows C runtime's rules, which are split back by the same rules. The
// program's own rule could not give back every argument: it has no escape for a quote, takes
// a quote as grouping only at an argument's start, and drops an empty argument.
#include "command_line/command_line_posix.h"

#include <new>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "runtime/runtime_errors.h"
#include "base/utf8_strings.h"
#include "base/windows_argv.h"

WideText argumentTextFromArgv(int argc, const char* const* argv) try {
  std::u16string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += u' ';
    joined += platform::quoteWindowsArgument(utf8::decodeSystemName(argv[i]), platform::ArgumentQuotes::whenNeeded);
  }
  return WideText::quietCopy(joined.data(), joined.size());
} catch (const std::bad_alloc&) {
  return {};
}

WideText argumentOfText(const WideText& text, std::int32_t n) try {
  if (n == 0) return WideText::quietCopy(text.data(), text.size());
  if (n < 0) return {};
  const std::vector<std::u16string> arguments = platform::splitWindowsArguments(text.view());
  if (static_cast<std::size_t>(n) > arguments.size()) return {};
  const std::u16string& argument = arguments[static_cast<std::size_t>(n) - 1];
  return WideText::quietCopy(argument.data(), argument.size());
} catch (const std::bad_alloc&) {
  return {};
}

WideText quotedArgument(const WideText& value) try {
  return WideText(platform::quoteWindowsArgument(value.view(), platform::ArgumentQuotes::always));
} catch (const std::bad_alloc&) {
  recordError(kErrorOutOfMemory);
  return {};
}
