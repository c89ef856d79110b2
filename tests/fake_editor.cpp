// A stand-in for the text editor in black-box tests. It sleeps NLETTER_EDITOR_SLEEP_MS
// milliseconds, then appends one line to the file named by NLETTER_EDITOR_LOG: its arguments,
// each between < and >, then the size of each file they name (or -1); it exits with the code
// in NLETTER_EDITOR_EXIT (default 3). A log line that exists when nletter has ended shows that
// nletter waited for its editor; the exit code shows that it ignored the editor's code. Where
// NLETTER_EDITOR_WHERE_LOG is set, it appends its own full path to that file, a line a start:
// which of several copies was started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_editor.h"

int main(int argc, char** argv) {
  if (const char* sleep = std::getenv("NLETTER_EDITOR_SLEEP_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
  }
  const char* log = std::getenv("NLETTER_EDITOR_LOG");
  if (log) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    const std::vector<EditorArgument> arguments = editorArguments(argc, argv);
    for (const EditorArgument& argument : arguments) out << '<' << argument.text << '>';
    out << " sizes";
    for (const EditorArgument& argument : arguments) {
      std::error_code error;
      const auto size = std::filesystem::file_size(argument.path, error);
      out << ' ' << (error ? -1 : static_cast<long long>(size));
    }
    out << '\n';
  }
  if (const char* where = std::getenv("NLETTER_EDITOR_WHERE_LOG")) {
    std::ofstream out(where, std::ios::app | std::ios::binary);
    const std::u8string path = ownPath().u8string();
    out.write(reinterpret_cast<const char*>(path.data()), static_cast<std::streamsize>(path.size())) << '\n';
  }
  const char* code = std::getenv("NLETTER_EDITOR_EXIT");
  return code ? std::atoi(code) : 3;
}
