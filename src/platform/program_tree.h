#pragma once

// Ending a program that was started through the child guard together with everything it
// started itself (office suites hand the work to a second process and wait for it).

#include <cstdint>

namespace ks::platform {

// Ends the program `pid` and the programs it started, forcibly. The program must have been
// started with ChildProcessGuard::prepareLaunch (which gives it a group of its own on Linux).
// False when nothing could be ended.
bool endProgramTree(std::int64_t pid);

} // namespace ks::platform
