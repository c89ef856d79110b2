#include "files/process_launch.h"

#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "platform/platform.h"

std::int32_t launchProgram(const WideText& command, std::uint16_t show, LaunchWait wait,
                           HandleInheritance inherit) {
  // The system may write into the command line it is given: hand it a copy of its own.
  auto* line = static_cast<char16_t*>(allocateMemory((command.size() + 1) * sizeof(char16_t)));
  if (!line) {
    recordError(kErrorOutOfMemory);
    return 0;
  }
  for (std::size_t i = 0; i < command.size(); ++i) line[i] = command[i];
  line[command.size()] = 0;

  platform::SystemInterface& system = platform::currentSystem();
  platform::StartedProcess started;
  // A zero result with no last error is no failure by the rule, but there is no process to
  // wait for either; it gives 0 without recording anything.
  const bool inheritHandles = inherit == HandleInheritance::inheritable;
  const auto launched = guardedSystemCall([&] { return system.createProcess(line, show, inheritHandles, &started); });
  releaseMemory(line);
  if (!launched.result) {
    if (launched.failed) recordError(launched.error, launched.code);
    return 0;
  }
  std::uint32_t result = started.processId;
  if (wait == LaunchWait::untilEnded) {
    system.waitForProcess(started.process);
    std::uint32_t code = 0;
    if (system.exitCodeOfProcess(started.process, &code)) result = code;
  }
  system.closeHandle(started.process);
  system.closeHandle(started.thread);
  return static_cast<std::int32_t>(result);
}
