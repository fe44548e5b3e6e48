#pragma once

#include "host/host_main.h"

#include <functional>

namespace ks {

class ChannelHub;
class HostWindow;

// What both roles do once their application object exists: creates the host window, lets
// `created` tie services to it, hands the window, engine and channels to the application
// module, runs the event loop and shuts the window down after it. A window closed for good
// ends the loop. Returns the process exit code (1: the window could not be made).
int runHostWindow(HostWindow& host, ChannelHub& hub, const AppEntry& appEntry,
                  const std::function<void()>& created = {});

} // namespace ks
