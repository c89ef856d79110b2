/*
 * Runs the terminal questions without a terminal: scripted bytes go in through one scratch stream,
 * and what the question prints is kept in another. The small helpers fix the prompt, caption and
 * default answer, so that a row of a table needs just its input and the expected result. Where the
 * printed text matters, a test holds the streams itself and compares the output once the question
 * has returned. The last test needs no streams: it checks directly how a style number becomes
 * buttons, default, escape answer and icon.
 */
#include "dialogs/terminal_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialogs/message_style.h"
#include "test_support.h"

namespace {

// A terminal whose input is given and whose output is kept.
class Terminal {
 public:
  explicit Terminal(const std::string& input) : in_(scratchStream()), out_(scratchStream()) {
    // The same stream is written and then read, which C allows only with a repositioning between;
    // the rewind also puts the question at the first byte.
    std::fwrite(input.data(), 1, input.size(), in_);
    std::rewind(in_);
  }
  ~Terminal() {
    std::fclose(in_);
    std::fclose(out_);
  }
  std::FILE* in() { return in_; }
  std::FILE* out() { return out_; }
  // Reads from the start to the end of the stream, so it is called after the question has finished
  // printing.
  std::string shown() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* in_;
  std::FILE* out_;
};

// The default is "3", so a result of "3" from an empty line shows that the default was taken.
std::u16string ask(const std::string& input) {
  Terminal t(input);
  return str(askTextOnTerminal(W(u"List words of which length ?"), W(u"N letter words"), W(u"3"), t.in(), t.out()));
}

std::int32_t answer(const std::string& input, std::uint32_t style) {
  Terminal t(input);
  return showMessageOnTerminal(W(u"question"), style, W(u"N letter words"), t.in(), t.out());
}

}  // namespace

TEST(TerminalInputBox, Answers) {
  // Input without a line feed still answers ("12"), while no bytes at all is the end of input and
  // gives the empty text. 65536 characters just fit the limit and are then cut to 255 units; one
  // more gives no answer, and the "5" after it is not taken instead.
  const struct {
    std::string input;
    std::u16string expected;
  } rows[] = {
      {"5\n", u"5"},       {"\n", u"3"},       {"", u""},          {"12", u"12"},
      {"7\r\n", u"7"},     {" 7 \n", u" 7 "},   {"caf\xC3\xA9\n", u"caf\x00E9"},
      {std::string(300, 'x') + "\n", std::u16string(255, u'x')},
      {"7\r\r\n", u"7"},  // each CR a paste from Windows brings
      // Longer than any answer (64 KiB): no answer, whatever follows.
      {std::string(65536, '7') + "\n", std::u16string(255, u'7')},
      {std::string(65537, '7') + "\n5\n", u""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ask(row.input), row.expected) << testing::PrintToString(row.input);
  }
  // An empty title falls back to the default caption. The line feed after the brackets is the
  // program's own, since a scratch stream echoes no typing.
  Terminal t("5\n");
  askTextOnTerminal(W(u"List words of which length ?"), W(u""), W(u"3"), t.in(), t.out());
  EXPECT_EQ(t.shown(), "nletter\nList words of which length ? [3] \n");
}

TEST(TerminalMessageBox, YesNoQuestions) {
  // "maybe" names no button, so the question is asked again: the next line answers it, or the end
  // of input gives No (7).
  const struct {
    std::string input;
    std::int32_t expected;
  } rows[] = {
      {"y\n", 6},   {"YES\n", 6}, {"n\n", 7},   {"No\n", 7}, {"\n", 6},
      {"", 7},      {"maybe\nn\n", 7}, {"maybe\n", 7}, {"y\r\r\n", 6},
      {std::string(65537, 'y') + "\ny\n", 7},  // longer than any answer: none, which is No
  };
  for (const auto& row : rows) {
    EXPECT_EQ(answer(row.input, 0x24), row.expected) << testing::PrintToString(row.input);
  }
  // 0x124 is 0x24 with 0x100 added, which moves the default from the first button to the second.
  EXPECT_EQ(answer("\n", 0x124), 7) << "the second button as default";
  EXPECT_EQ(answer("", 0x23), 2) << "the end of input cancels where Cancel is offered";
}

TEST(TerminalMessageBox, AnOkBoxShowsItsTextAndReadsNothing) {
  Terminal t("left alone\n");
  EXPECT_EQ(showMessageOnTerminal(W(u"first\r\nsecond"), 0x40, W(u"N letter words"), t.in(), t.out()), 1);
  EXPECT_EQ(t.shown(), "N letter words\nfirst\nsecond\n");
  // The first byte is still there to read, so the box took nothing from its input.
  EXPECT_EQ(std::fgetc(t.in()), 'l');
}

TEST(TerminalDialogs, ControlCharactersAreShownAsEscapes) {
  // The texts name files, whose names may hold anything: the terminal must see no control
  // character but the line ends of the text itself.
  const struct {
    std::u16string text;
    std::string shown;
  } rows[] = {
      {u"The word list is in\r\n/tmp/\x1B]0;owned\x07.txt", "The word list is in\n/tmp/\\x1B]0;owned\\x07.txt"},
      {u"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {u"csi\u009B" u"2J del\x7F nul" + std::u16string(1, u'\0') + u".", "csi\\x9B2J del\\x7F nul\\x00."},
      {u"caf\x00E9 \x00A0kept", "caf\xC3\xA9 \xC2\xA0kept"},
  };
  for (const auto& row : rows) {
    Terminal t("");
    showMessageOnTerminal(W(row.text), 0x10, W(u"N letter words"), t.in(), t.out());
    EXPECT_EQ(t.shown(), "N letter words\n" + row.shown + "\n") << testing::PrintToString(row.shown);
  }
  Terminal t("n\n");
  showMessageOnTerminal(W(u"found\r\nShuffle their index and dump to \"3_letter_words\x1B[2J.txt\" ?"), 0x24,
                        W(u"N letter words"), t.in(), t.out());
  EXPECT_EQ(t.shown(), "N letter words\nfound\nShuffle their index and dump to \"3_letter_words\\x1B[2J.txt\" ?\n[Yes/no] \n");
  // Caption, prompt and default answer are each escaped, not the prompt alone.
  Terminal asked("\n");
  askTextOnTerminal(W(u"List\x1B words"), W(u"N\x1B"), W(u"3\x07"), asked.in(), asked.out());
  EXPECT_EQ(asked.shown(), "N\\x1B\nList\\x1B words [3\\x07] \n");
}

TEST(MessageButtons, StylesAsWindowsReadsThem) {
  const MessageButtons yesNo = messageButtons(0x24);
  EXPECT_EQ(yesNo.count, 2);
  EXPECT_EQ(yesNo.ids[0], 6);
  EXPECT_EQ(yesNo.ids[1], 7);
  EXPECT_EQ(yesNo.defaultIndex, 0);
  EXPECT_EQ(yesNo.escapeId, 7) << "a Yes/No question closed unanswered is No";
  EXPECT_EQ(yesNo.icon, MessageIcon::question);
  const MessageButtons ok = messageButtons(0x40);
  EXPECT_EQ(ok.count, 1);
  EXPECT_EQ(ok.escapeId, 1);
  EXPECT_EQ(ok.icon, MessageIcon::information);
  EXPECT_EQ(messageButtons(0x13).escapeId, 2);
  EXPECT_EQ(messageButtons(0x13).icon, MessageIcon::error);
  EXPECT_EQ(messageButtons(0x3).escapeId, 2) << "Cancel before No";
  EXPECT_EQ(messageButtons(0x2).escapeId, 0) << "Abort, Retry, Ignore: no safe answer";
  // 0x200 asks for the third button, but this style has just OK, so index 0 is used.
  EXPECT_EQ(messageButtons(0x230).defaultIndex, 0) << "a default beyond the buttons falls back";
  // Here a lone CR becomes a line feed too, unlike on the terminal, where it is shown as an
  // escape.
  EXPECT_EQ(withLineFeeds("a\r\nb\rc\nd"), "a\nb\nc\nd");
}
