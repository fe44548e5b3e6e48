#pragma once

#include "host/host_main.h"

namespace ks {

// The capsule role's process entry: a GUI application without widgets (the bar has no tray and
// no widget window), the software scene graph unless the user chose one, the capsule's host
// window and its channels, then the application module's entry and the event loop. It starts
// no backend. Returns the process exit code.
int runCapsuleHost(int argc, char** argv, const AppEntry& appEntry);

} // namespace ks
