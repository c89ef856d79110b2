#include "dialogs/module_failure.h"

#include <cstddef>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The loader's words differ in case between its versions ("Cannot allocate memory").
bool says(std::string_view said, std::string_view words) {
  for (std::size_t at = 0; at + words.size() <= said.size(); ++at) {
    std::size_t i = 0;
    while (i < words.size() && lower(said[at + i]) == lower(words[i])) ++i;
    if (i == words.size()) return true;
  }
  return false;
}

}  // namespace

std::string moduleFailureReason(std::string_view said, std::string_view modulePath, bool outOfMemory) {
  std::string reason(said);
  // The loader names the file it failed on first: the module's own path, or a library it needs.
  const bool aboutModule = !modulePath.empty() && said.substr(0, modulePath.size()) == modulePath;
  const bool notFound = says(said, "cannot open shared object file");
  if (says(said, "cannot allocate memory") || says(said, "failed to map segment") || says(said, "out of memory") ||
      (outOfMemory && !notFound)) {
    return reason + "; there is too little memory for them";
  }
  if (notFound && !aboutModule) {
    const bool gtk = says(said, "libgtk-3") || says(said, "libgdk-3");
    return reason + (gtk ? "; they need GTK 3" : "; a library they need is missing");
  }
  if (aboutModule) return reason + "; install nletter again";
  return reason;
}
