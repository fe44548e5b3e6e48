#pragma once

#include <functional>

namespace ks {

struct AppContext;

using AppEntry = std::function<void(const AppContext&)>;

// The process entry of both roles: decides the role, creates the window and channels, hands
// them to the application module and runs the event loop. The capsule role goes to
// runCapsuleHost(). Returns the process exit code.
int runHost(int argc, char** argv, const AppEntry& appEntry);

} // namespace ks
