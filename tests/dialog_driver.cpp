// Shows one dialog and prints the answer, for the GUI tests of the real windows:
//   dialog_driver ask [X Y]          the program's input box; prints answer=<text>
//   dialog_driver message STYLE TEXT  a message box of that style; prints answer=<id>
// CR LF in TEXT may be written as \n.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialogs.h"
#include "base/utf8_strings.h"

namespace {

WideText fromUtf8(const std::string& bytes) { return WideText(utf8::toUtf16(bytes)); }

std::string toUtf8(const WideText& text) { return utf8::fromUtf16(text.view()); }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "ask") {
    const int x = argc > 3 ? std::atoi(argv[2]) : -1;
    const int y = argc > 3 ? std::atoi(argv[3]) : -1;
    const WideText answer =
        askText(fromUtf8("List words of which length ?"), fromUtf8("N letter words"), fromUtf8("3"), x, y);
    std::printf("answer=<%s>\n", toUtf8(answer).c_str());
    return 0;
  }
  if (mode == "message" && argc > 3) {
    std::string text = argv[3];
    for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\r\n");
    const std::int32_t id = showMessage(fromUtf8(text), static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)),
                                        fromUtf8("N letter words"));
    std::printf("answer=<%d>\n", id);
    return 0;
  }
  std::fprintf(stderr, "usage: dialog_driver ask [X Y] | message STYLE TEXT\n");
  return 2;
}
