#include "dialogs/terminal_dialogs.h"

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

// One line without its line end; false at the end of input.
bool readLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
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

// The file a typed line names. A path pasted from elsewhere often brings a blank or two around
// it, which no shell would have kept: where no file has the name as typed, the blanks go. A
// file whose name does begin or end in one is still found by it.
TypedName nameOfTyped(const std::string& line) {
  const std::string typed = withHomeFolder(line);
  const Found found = whatIsAt(typed);
  if (found != Found::nothing) return {typed, found};
  std::size_t first = 0, end = line.size();
  while (first < end && isBlank(line[first])) ++first;
  while (end > first && isBlank(line[end - 1])) --end;
  if (first == 0 && end == line.size()) return {typed, found};
  const std::string trimmed = withHomeFolder(line.substr(first, end - first));
  const Found trimmedFound = whatIsAt(trimmed);
  if (trimmedFound == Found::nothing || first == end) return {typed, found};
  return {trimmed, trimmedFound};
}

}  // namespace

WideText askTextOnTerminal(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                           std::FILE* in, std::FILE* out) {
  std::fprintf(out, "%s\n%s [%s] ", captionOf(title).c_str(), shownOnTerminal(prompt).c_str(),
               shownOnTerminal(defaultAnswer).c_str());
  std::fflush(out);
  std::string line;
  const bool answered = readLine(in, line);
  endAnswerLine(in, out, answered);
  if (!answered) return {};
  return cutAnswer(line.empty() ? defaultAnswer : fromUtf8(line));
}

WideText chooseFileOnTerminal(const WideText& title, std::FILE* in, std::FILE* out) {
  std::fprintf(out, "%s\n", captionOf(title).c_str());
  std::string line;
  while (true) {
    std::fputs("The file's path (an empty line cancels): ", out);
    std::fflush(out);
    const bool answered = readLine(in, line);
    endAnswerLine(in, out, answered);
    if (!answered || line.empty()) return {};
    const TypedName typed = nameOfTyped(line);
    if (typed.found == Found::file) return fromSystemName(typed.name);
    // The Open dialog does not close on a name it cannot open either: the user types it again.
    const WideText shown = fromSystemName(typed.name);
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
    const bool answered = readLine(in, line);
    endAnswerLine(in, out, answered);
    if (!answered) return buttons.escapeId;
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
