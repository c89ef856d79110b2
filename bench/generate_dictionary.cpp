// Writes a deterministic benchmark dictionary.
//   generate_dictionary LINES FILE
//       a header line, then LINES generated words (see dictionary_generator.h)
//   generate_dictionary --from-lists BYTES FILE LIST...
//       a header line, then the word lists one after the other, over and over, cut at the
//       end of the last whole line that keeps the file within BYTES
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dictionary_generator.h"

namespace {

bool writeFile(const char* path, const std::string& text) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

std::string fromLists(std::size_t bytes, int count, char** lists) {
  std::string words;
  for (int i = 0; i < count; ++i) {
    std::ifstream in(lists[i], std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    std::string list = contents.str();
    if (!in || list.empty()) {
      std::fprintf(stderr, "%s: cannot be read\n", lists[i]);
      std::exit(1);
    }
    if (list.back() != '\n') list += '\n';
    words += list;
  }
  std::string text = "WORD LISTS\n";
  text.reserve(bytes);
  while (text.size() + words.size() <= bytes) text += words;
  const std::size_t room = bytes - text.size();
  const std::size_t lastLine = words.rfind('\n', room == 0 ? 0 : room - 1);
  if (room > 0 && lastLine != std::string::npos) text.append(words, 0, lastLine + 1);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--from-lists") == 0) {
    return writeFile(argv[3], fromLists(std::strtoull(argv[2], nullptr, 10), argc - 4, argv + 4)) ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_dictionary LINES FILE\n"
                         "       generate_dictionary --from-lists BYTES FILE LIST...\n");
    return 2;
  }
  return writeFile(argv[2], generateDictionary(std::strtoull(argv[1], nullptr, 10))) ? 0 : 1;
}
