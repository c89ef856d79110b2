// The program entry on Linux: the same order of start-up and shut-down as on Windows, with
// stand-ins where Linux has nothing to do (no platform test, no COM).
#include <cstdlib>

#include "command_line/command_line.h"
#include "command_line/command_line_posix.h"
#include "frame/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  setArgumentText(argumentTextFromArgv(argc, argv));
  auto* record = static_cast<RuntimeRecord*>(std::calloc(1, sizeof(RuntimeRecord)));
  if (!record) platform::exitProcess(255);
  const std::int32_t result = runWithRecord(record);
  std::free(record);
  platform::exitProcess(static_cast<std::uint32_t>(result));
}
