/*
 * Copies each argument's bytes unchanged into both fields; where /proc cannot be read, ownPath
 * gives an empty path.
 */
#include "fake_editor.h"

std::vector<EditorArgument> editorArguments(int argc, char** argv) {
  std::vector<EditorArgument> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back({argv[i], argv[i]});
  return arguments;
}

std::filesystem::path ownPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}
