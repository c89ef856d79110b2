#include "dialogs/terminal_dialogs.h"

#include <new>
#include <optional>
#include <string>

#include "dialogs/dialog_description.h"
#include "dialogs/dialogs.h"
#include "dialogs/message_style.h"
#include "files/file_names.h"
#include "base/utf8_strings.h"
#include "platform/platform.h"

namespace {

std::string toUtf8(const WideText& text) { return utf8::fromUtf16(text.view()); }

WideText fromUtf8(const std::string& bytes) {
  const std::u16string units = utf8::toUtf16(bytes);
  return WideText::quietCopy(units.data(), units.size());
}

// The text as the terminal is to show it: each CR LF, the line end of our own texts, as a
// line feed, and every other control character (C0, DEL, C1) as a visible escape with its code.
// A terminal obeys the control characters it is sent, and the texts carry file names, which
// may hold any of them: an escape sequence in a dictionary's name would otherwise set the
// terminal's title or colours, or a line feed pass for a line of ours. The name itself is
// left as it is; only what is shown changes.
std::string shownOnTerminal(const WideText& text) {
  std::u16string_view units = text.view();
  std::u16string shown;
  shown.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      shown += u'\n';
      ++i;
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
      shown += c == u'\t' ? std::u16string(u"\\t")
               : c == u'\n' ? std::u16string(u"\\n")
               : c == u'\r' ? std::u16string(u"\\r")
                            : std::u16string{u'\\', u'x', kDigits[c >> 4], kDigits[c & 0xF]};
    } else {
      shown += c;
    }
  }
  return utf8::fromUtf16(shown);
}

std::string captionOf(const WideText& title) {
  if (!title.empty()) return shownOnTerminal(title);
  return toUtf8(WideText(std::u16string_view(kDefaultCaption)));
}

// The longest line kept: more than any path or answer (a path on Linux is 4096 bytes at most).
// A longer line is endless input, a file or a device piped in by mistake, that would otherwise
// be held whole until the memory runs out.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr const char* kTooLong = "over 64 KiB";

enum class Read { line, tooLong, endOfInput };

// One line without its line ends (a paste from Windows may bring more than one CR). A line
// longer than kLongestLine is not kept, nor is one the memory cannot hold: its rest is left
// unread, for skipRestOfLine.
Read readLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() == kLongestLine) return Read::tooLong;
    try {
      line += static_cast<char>(c);
    } catch (const std::bad_alloc&) {
      return Read::tooLong;
    }
  }
  if (!any) return Read::endOfInput;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return Read::line;
}

// The rest of a line too long to keep, read to its end and dropped.
void skipRestOfLine(std::FILE* in) {
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
  }
}

// A line too long for an answer is no answer: the question closes as at the end of input,
// told why. What follows it is left unread, so that endless input ends the run at once.
void tellNoAnswer(std::FILE* out) { std::fprintf(out, "The answer is too long (%s): taken as no answer.\n", kTooLong); }

// The longest name shown in a message whole: a longer one keeps its start and its end, where
// the file's own name is, around an ellipsis.
constexpr std::size_t kLongestShownName = 200;

WideText shortenedName(const WideText& name) {
  const std::u16string_view units = name.view();
  if (units.size() <= kLongestShownName) return name;
  const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  std::size_t head = kLongestShownName / 2, tail = units.size() - kLongestShownName / 2;
  if (isLow(units[head])) --head;  // never half of a pair
  if (isLow(units[tail])) ++tail;
  std::u16string shown(units.substr(0, head));
  shown += u"\u2026";
  shown += units.substr(tail);
  return WideText::quietCopy(shown.data(), shown.size());
}

// Answers typed at a terminal end their line themselves; piped ones are not echoed, so the
// next text starts on a line of its own. The end of input typed at a terminal ends no line:
// without one, the shell's prompt would follow the question on its line.
void endAnswerLine(std::FILE* in, std::FILE* out, bool answered) {
  if (answered && platform::echoesTyping(in)) return;
  std::fputc('\n', out);
}

std::string lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  return text;
}

WideText fromSystemName(const std::string& bytes) {
  const std::u16string name = utf8::decodeSystemName(bytes);
  return WideText::quietCopy(name.data(), name.size());
}

enum class Found { nothing, folder, file };

Found whatIsAt(const std::string& name) {
  const WideText path = fromSystemName(name);
  if (namesFolder(path)) return Found::folder;
  // A name is the same file as itself only where it names one.
  return namesSameFile(path, path) ? Found::file : Found::nothing;
}

// The name typed with a leading ~ as a shell reads it: the home folder, where HOME says one.
std::string withHomeFolder(const std::string& typed) {
  if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != '/')) return typed;
  std::u16string home(4096, u'\0');
  const std::size_t units = platform::environmentValue("HOME", home.data(), home.size());
  if (units == 0 || units >= home.size()) return typed;
  home.resize(units);
  std::string folder = utf8::encodeSystemName(home);
  if (typed.size() > 1 && !folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + typed.substr(1);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct TypedName {
  std::string name;
  Found found;
};

// A path pasted from a terminal's drag and drop comes in single quotes as a shell reads them
// ('\'' inside is a quote of the name's), one copied as a path on Windows in double quotes:
// the name inside, where the text is wrapped in one pair of matching quotes. A ~ inside quotes
// is the name's own, as in a shell; nor is a file:// address any name but its own.
std::optional<std::string> unquoted(const std::string& text) {
  if (text.size() < 2 || text.front() != text.back() || (text.front() != '\'' && text.front() != '"')) return {};
  const std::string inner = text.substr(1, text.size() - 2);
  if (text.front() == '"') return inner.find('"') == std::string::npos ? std::optional(inner) : std::nullopt;
  std::string name;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '\'') {
      name += inner[i];
    } else if (inner.compare(i, 4, "'\\''") == 0) {
      name += '\'';
      i += 3;
    } else {
      return {};
    }
  }
  return name;
}

// The file a typed line names. A path pasted from elsewhere often brings a blank or two around
// it, which no shell would have kept, and quotes: where no file has the name as typed, the
// blanks go, then the quotes. A file whose name does begin or end in one is still found by it.
TypedName nameOfTyped(const std::string& line) {
  const std::string typed = withHomeFolder(line);
  const Found found = whatIsAt(typed);
  if (found != Found::nothing) return {typed, found};
  std::size_t first = 0, end = line.size();
  while (first < end && isBlank(line[first])) ++first;
  while (end > first && isBlank(line[end - 1])) --end;
  if (first == end) return {typed, found};
  const std::string bare = line.substr(first, end - first);
  if (first != 0 || end != line.size()) {
    const std::string trimmed = withHomeFolder(bare);
    const Found trimmedFound = whatIsAt(trimmed);
    if (trimmedFound != Found::nothing) return {trimmed, trimmedFound};
  }
  if (const std::optional<std::string> name = unquoted(bare)) {
    const Found unquotedFound = whatIsAt(*name);
    if (unquotedFound != Found::nothing) return {*name, unquotedFound};
  }
  return {typed, found};
}

}  // namespace

WideText askTextOnTerminal(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                           std::FILE* in, std::FILE* out) {
  std::fprintf(out, "%s\n%s [%s] ", captionOf(title).c_str(), shownOnTerminal(prompt).c_str(),
               shownOnTerminal(defaultAnswer).c_str());
  std::fflush(out);
  std::string line;
  const Read read = readLine(in, line);
  endAnswerLine(in, out, read != Read::endOfInput);
  if (read == Read::tooLong) tellNoAnswer(out);
  if (read != Read::line) return {};
  return cutAnswer(line.empty() ? defaultAnswer : fromUtf8(line));
}

WideText chooseFileOnTerminal(const WideText& title, std::FILE* in, std::FILE* out) {
  std::fprintf(out, "%s\n", captionOf(title).c_str());
  std::string line;
  while (true) {
    std::fputs("The file's path (an empty line cancels): ", out);
    std::fflush(out);
    const Read read = readLine(in, line);
    if (read == Read::tooLong) skipRestOfLine(in);
    endAnswerLine(in, out, read != Read::endOfInput);
    if (read == Read::tooLong) {
      std::fprintf(out, "The path is too long (%s): no file has such a name.\n", kTooLong);
      continue;
    }
    if (read == Read::endOfInput || line.empty()) return {};
    const TypedName typed = nameOfTyped(line);
    if (typed.found == Found::file) return fromSystemName(typed.name);
    // The Open dialog does not close on a name it cannot open either: the user types it again.
    const WideText shown = shortenedName(fromSystemName(typed.name));
    std::fprintf(out, typed.found == Found::folder ? "%s is a folder: type the path of a file in it.\n"
                                                   : "There is no such file: %s\n",
                 shownOnTerminal(shown).c_str());
  }
}

bool showNoteOnTerminal(const WideText& text, std::FILE* out) {
  std::fprintf(out, "%s\n", shownOnTerminal(text).c_str());
  return std::fflush(out) == 0 && !std::ferror(out);
}

std::int32_t showMessageOnTerminal(const WideText& text, std::uint32_t style, const WideText& title,
                                   std::FILE* in, std::FILE* out) {
  const MessageButtons buttons = messageButtons(style);
  std::fprintf(out, "%s\n%s\n", captionOf(title).c_str(), shownOnTerminal(text).c_str());
  if (buttons.count == 1) {
    std::fflush(out);
    return buttons.ids[0];
  }
  std::string choices;
  for (int i = 0; i < buttons.count; ++i) {
    if (i) choices += "/";
    choices += i == buttons.defaultIndex ? std::string(buttons.names[i]) : lowered(buttons.names[i]);
  }
  std::string line;
  while (true) {
    std::fprintf(out, "[%s] ", choices.c_str());
    std::fflush(out);
    const Read read = readLine(in, line);
    endAnswerLine(in, out, read != Read::endOfInput);
    if (read == Read::tooLong) tellNoAnswer(out);
    if (read != Read::line) return buttons.escapeId;
    const std::string answer = lowered(line);
    if (answer.empty()) return buttons.ids[buttons.defaultIndex];
    for (int i = 0; i < buttons.count; ++i) {
      const std::string name = lowered(buttons.names[i]);
      if (answer == name || (answer.size() == 1 && (buttons.ids[i] == kIdYes || buttons.ids[i] == kIdNo) &&
                             answer[0] == name[0])) {
        return buttons.ids[i];
      }
    }
  }
}
