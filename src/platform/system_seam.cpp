// The seam for tests, the same on every system: a test puts a fake in place of the real calls
// (a full disk, a sharing violation, a missing editor) and takes it away again.
#include "platform/platform.h"

namespace platform {
namespace {

SystemInterface* fakeSystem = nullptr;

}  // namespace

SystemInterface& currentSystem() { return fakeSystem ? *fakeSystem : realSystem(); }

void replaceSystemForTesting(SystemInterface* fake) { fakeSystem = fake; }

}  // namespace platform
