// Arguments on Windows: the command line is the user's (or the shell's) own text, split by
// the program's rule.
#include "command_line/command_line.h"

WideText argumentOfText(const WideText& text, std::int32_t n) { return spaceSeparatedArgument(text.view(), n); }

WideText quotedArgument(const WideText& value) {
  const WideText quote = wideText(u"\"");
  return concatText(concatText(quote, value), quote);
}
