// The search for the program that a command line's first word names, on POSIX.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix_internal.h"

namespace platform::posix {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The folders of the PATH in order, those that name a folder by its full path alone. An empty
// entry, ".", or any other relative one means wherever the run was started (a downloads
// folder, an unpacked archive): a program found there by the name we chose would be one that
// somebody put there for us to start, so those entries are passed over.
std::vector<std::string> pathFolders() {
  const char* path = std::getenv("PATH");
  std::vector<std::string> folders;
  std::string rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t colon = rest.find(':', start);
    std::string folder = rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return folders;
}

// The candidates for a name, in the order they are tried: a file may be run, or may not, in
// which case the search goes on, as a shell's does, and reports it only when it finds nothing
// that may.
class Candidates {
 public:
  // Whether the path is a file that may be run; the first file that may not is kept.
  bool take(const std::string& path) {
    if (!isRegularFile(path)) return false;
    if (access(path.c_str(), X_OK) == 0) return true;
    if (refused_.empty()) refused_ = path;
    return false;
  }
  // The first file that may not be run, or nothing.
  const std::string& refused() const { return refused_; }

 private:
  std::string refused_;
};

// The entry of the folder whose name equals `name` but for the case of ASCII letters, and
// that the candidates take; empty when there is none.
std::string caseBlindMatch(const std::string& folder, const std::string& name, Candidates& candidates) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return {};
  std::string match;
  while (dirent* entry = readdir(directory)) {
    if (equalIgnoringAsciiCase(entry->d_name, name) && candidates.take(folder + "/" + entry->d_name)) {
      match = folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(directory);
  return match;
}

}  // namespace

// Finds a program for a bare name along the PATH (its absolute folders, never the current
// one), and without regard to case, because Windows file names ignore it (an editor
// installed as "scite" answers to "SciTE"). An exact name anywhere on the PATH wins over a name that
// differs only in case. A file that may not be run is passed over; when nothing else is
// found it is the answer, and starting it is refused.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();
  const std::vector<std::string> folders = pathFolders();
  Candidates candidates;
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (candidates.take(candidate)) return candidate;
  }
  for (const std::string& folder : folders) {
    std::string match = caseBlindMatch(folder, name, candidates);
    if (!match.empty()) return match;
  }
  return candidates.refused();
}

std::uint32_t missingProgramError(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return kErrorFileNotFound;  // searched for along the PATH
  const std::string folder = slash == 0 ? std::string("/") : name.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return systemCodeFromErrno(errno, /*missingIsFolder=*/true);
  return S_ISDIR(info.st_mode) ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace platform::posix
