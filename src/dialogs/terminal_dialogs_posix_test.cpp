// The questions on a real terminal (a pseudo-terminal): the line an answer is typed on ends by
// the terminal's own echo, and the end of input, which echoes nothing, is ended by the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/terminal_dialogs.h"
#include "test_support.h"

namespace {

// Types `keys` at a new terminal, runs the question with the terminal as its input, and gives
// what the question printed; nothing when the system has no terminal to give.
std::optional<std::string> shownAfterTyping(const std::string& keys,
                                            const std::function<void(std::FILE*, std::FILE*)>& question) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  const int slave = grantpt(master) == 0 && unlockpt(master) == 0 ? open(ptsname(master), O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) {
    close(master);
    return std::nullopt;
  }
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return "not typed";
  std::FILE* in = fdopen(slave, "r");
  std::FILE* out = std::tmpfile();
  question(in, out);
  std::string shown;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) shown += static_cast<char>(c);
  std::fclose(out);
  std::fclose(in);
  close(master);
  return shown;
}

const char kEndOfInput = 4;  // Ctrl+D at the start of a line

}  // namespace

TEST(TerminalDialogsOnATerminal, TheEndOfInputEndsTheQuestionsLine) {
  const auto ask = [](std::FILE* in, std::FILE* out) {
    EXPECT_TRUE(askTextOnTerminal(W(u"Length ?"), W(u"N letter words"), W(u"3"), in, out).empty());
  };
  const auto confirm = [](std::FILE* in, std::FILE* out) {
    EXPECT_EQ(showMessageOnTerminal(W(u"Go on ?"), kMbYesNo, W(u"N letter words"), in, out), kIdNo);
  };
  const auto asked = shownAfterTyping(std::string(1, kEndOfInput), ask);
  if (!asked) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(*asked, "N letter words\nLength ? [3] \n");
  EXPECT_EQ(shownAfterTyping(std::string(1, kEndOfInput), confirm), "N letter words\nGo on ?\n[Yes/no] \n");
}

TEST(TerminalDialogsOnATerminal, ATypedAnswerIsEndedByTheTerminalsEcho) {
  const auto ask = [](std::FILE* in, std::FILE* out) {
    EXPECT_EQ(str(askTextOnTerminal(W(u"Length ?"), W(u"N letter words"), W(u"3"), in, out)), u"5");
  };
  const auto asked = shownAfterTyping("5\n", ask);
  if (!asked) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(*asked, "N letter words\nLength ? [3] ");
}

TEST(TerminalDialogsOnATerminal, ANameOfNoFileIsToldOnTheLineAfterItsEcho) {
  const auto choose = [](std::FILE* in, std::FILE* out) {
    EXPECT_TRUE(chooseFileOnTerminal(W(u"Choose a dictionary"), in, out).empty());
  };
  const auto shown = shownAfterTyping("no such name here\n" + std::string(1, kEndOfInput), choose);
  if (!shown) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(*shown,
            "Choose a dictionary\nThe file's path (an empty line cancels): There is no such file: no such name here\n"
            "The file's path (an empty line cancels): \n");
}
