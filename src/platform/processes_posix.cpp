// Processes on POSIX: a program started from a Windows command line, and the handles that
// stand for it until they are closed.
#include <errno.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/posix_internal.h"
#include "base/utf8_strings.h"
#include "base/windows_argv.h"

// Starts programs from Windows command lines and reports their exit codes, through handles
// computed from the process id. Waiting and asking for the exit code can each reap the child, and
// both store its code in one shared map, so they work in either order and repeatedly. Closing the
// process handle drops that code, so it must come last.
extern char** environ;

namespace platform::posix {
namespace {

// Process and thread handles must never be taken for descriptors: they live below -1.
constexpr SystemHandle kThreadHandle = -2;
// Process id 100 becomes handle -116, and the same subtraction turns it back.
constexpr SystemHandle kFirstProcessHandle = -16;
SystemHandle processHandle(pid_t pid) { return kFirstProcessHandle - pid; }
pid_t pidOfHandle(SystemHandle handle) { return static_cast<pid_t>(kFirstProcessHandle - handle); }
bool isProcessHandle(SystemHandle handle) { return handle <= kFirstProcessHandle; }

// No finished program can be confused with this, since exitCodeFromStatus stays within 8 bits for
// exits and signals.
constexpr std::uint32_t kStillActive = 259;

// The exit codes of the processes already waited for, until their handles are closed: a
// process can be reaped only once.
std::map<pid_t, std::uint32_t>& reapedExitCodes() {
  static std::map<pid_t, std::uint32_t> codes;
  return codes;
}

// A program ended by a signal gets 128 plus its number, as in shells: signal 9 gives 137.
std::uint32_t exitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 0;
}

}  // namespace

bool createProcess(char16_t* commandLine, StartedProcess* started) try {
  const std::vector<std::u16string> words = splitWindowsCommandLine(commandLine);
  if (words.empty() || words[0].empty()) {
    failWith(kErrorFileNotFound);
    return false;
  }
  std::vector<std::string> arguments;
  for (const std::u16string& word : words) arguments.push_back(utf8::encodeSystemName(word));
  const std::string program = findProgram(arguments[0]);
  if (program.empty()) {
    failWith(missingProgramError(arguments[0]));
    return false;
  }
  // findProgram may return a file that cannot be run, so that case is refused here with its own
  // error.
  if (access(program.c_str(), X_OK) != 0) {
    failWith(kErrorAccessDenied);
    return false;
  }
  // These pointers lead into the strings of arguments, which must stay unchanged until the spawn.
  // The first one remains the name as typed, not the path found.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn returns its error number directly, so errno is not consulted.
  const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    failWithErrno(error);
    return false;
  }
  started->process = processHandle(pid);
  // Every process shares this one thread handle; closing it forgets nothing.
  started->thread = kThreadHandle;
  started->processId = static_cast<std::uint32_t>(pid);
  return true;
} catch (const std::bad_alloc&) {
  failWith(kErrorNotEnoughMemory);
  return false;
}

void waitForProcess(SystemHandle process) {
  const pid_t pid = pidOfHandle(process);
  // A reaped child cannot be waited for again.
  if (reapedExitCodes().count(pid)) return;
  int status = 0;
  pid_t result;
  do {
    // A signal may interrupt the wait before the child ends, so it is resumed.
    result = waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result == pid) reapedExitCodes()[pid] = exitCodeFromStatus(status);
}

bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code) {
  const pid_t pid = pidOfHandle(process);
  auto found = reapedExitCodes().find(pid);
  if (found == reapedExitCodes().end()) {
    int status = 0;
    // WNOHANG returns 0 at once while the child runs, so asking never blocks.
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == 0) {
      *code = kStillActive;
      return true;
    }
    if (result != pid) {
      failWithErrno(errno);
      return false;
    }
    found = reapedExitCodes().emplace(pid, exitCodeFromStatus(status)).first;
  }
  *code = found->second;
  return true;
}

bool closeProcessHandle(SystemHandle handle) {
  if (handle != kThreadHandle && !isProcessHandle(handle)) return false;
  // The system may reuse a process id, and a code left behind would then be reported for the new
  // process.
  if (isProcessHandle(handle)) reapedExitCodes().erase(pidOfHandle(handle));
  return true;
}

}  // namespace platform::posix
