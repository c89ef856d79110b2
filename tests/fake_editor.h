// The stand-in editor's arguments as the system gives them: the text it logs (bytes on POSIX,
// UTF-8 on Windows, whose narrow arguments would lose what the code page cannot hold) and
// the path that names the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct EditorArgument {
  std::string text;
  std::filesystem::path path;
};

// Arguments 1 and on.
std::vector<EditorArgument> editorArguments(int argc, char** argv);
// The full path of this very program, as the system started it (its name on the command line
// says only what it was called).
std::filesystem::path ownPath();
