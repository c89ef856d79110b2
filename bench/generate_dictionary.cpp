// Writes a deterministic benchmark dictionary: generate_dictionary LINES FILE
#include <cstdio>
#include <cstdlib>

#include "dictionary_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_dictionary LINES FILE\n");
    return 2;
  }
  const std::string text = generateDictionary(std::strtoull(argv[1], nullptr, 10));
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
