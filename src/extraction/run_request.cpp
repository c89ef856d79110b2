/*
 * Turns the command line into one request and composes the help and version texts. The tests run
 * in order and the first match returns, so the dialog can open only after --choose. Whether a
 * named dictionary exists is not checked here.
 */
#include "extraction/run_request.h"

#include <string>

#include "command_line/command_line.h"
#include "command_line/program_location.h"
#include "dialogs/dialogs.h"

namespace {

// The whole argument must match, case included: --Help is no option and so names a dictionary.
bool isArgument(const WideText& argument, std::u16string_view option) { return argument.view() == option; }

}  // namespace

RunRequest requestedRun() {
  const WideText first = commandArgument(1);
  // An empty first argument counts as none, whatever follows it.
  if (first.empty()) return {RunKind::hint, {}};
  if (isArgument(first, u"--help") || isArgument(first, u"-h")) return {RunKind::help, {}};
  if (isArgument(first, u"--version")) return {RunKind::version, {}};
  if (!isArgument(first, u"--choose")) return {RunKind::dictionary, first};
  // A launcher passes its file after the option, and nothing when it was started from a menu.
  WideText named = commandArgument(2);
  if (named.empty()) named = chooseFile(WideText(u"Choose a dictionary"));
  if (named.empty()) return {RunKind::nothingChosen, {}};
  // The name after --choose is not compared with the options: "--choose --help" asks for a
  // dictionary named --help.
  return {RunKind::dictionary, named};
}

WideText helpText() {
  const std::u16string text =
      u"nletter lists the words of one length that a scrabble dictionary holds (a UTF-8 text file, "
      u"one word a line) in a shuffled order, writes them into a file and opens it in a text editor. "
      u"The dictionary's first line is taken as a header and never read as a word; lines end with a "
      u"line feed alone.\r\n"
      u"\r\n"
      u"How to start it:\r\n"
      u"- Drop a dictionary on the program or its shortcut, or open a text file with \"N letter words\" "
      u"(Open with, Send to).\r\n"
      u"- From the menu (Start menu, applications menu): a window asks which dictionary.\r\n"
      u"- nletter DICTIONARY: asks for the length, then writes the list.\r\n"
      u"- nletter --choose [DICTIONARY]: the same; without a dictionary, a window asks which (on a "
      u"terminal, the terminal).\r\n"
      u"- nletter --help or -h: this text; nletter --version: the version.\r\n"
      u"A dictionary named like one of these options is named as a path: nletter ./--help\r\n"
      u"\r\n"
      u"The lists are written into the program's folder, named after the length and the dictionary "
      u"(3_letter_wordsX19.txt for the length 3 and LEX19.txt):\r\n";
  // The folder is known only at run time and goes last, so the text above must end with the line
  // that introduces it.
  return concatText(WideText(text), programFolder());
}

// The two literals are joined at compile time, so the macro must expand to a string literal.
WideText versionText() { return WideText(u"nletter " NLETTER_VERSION_TEXT); }
