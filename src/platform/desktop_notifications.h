#pragma once

// Desktop notifications: a short message shown by the desktop's notification service, also
// while none of this program's windows is visible. Qt-free like the rest of the seam.

#include <functional>
#include <memory>
#include <string>

namespace ks::platform {

struct NotificationResult {
    bool shown = false;
    std::string error; // why not, for the log: no service, no bus, a refusal
};

class DesktopNotifications {
public:
    using Done = std::function<void(const NotificationResult&)>;
    virtual ~DesktopNotifications() = default;
    // Returns at once; `done` (optional) runs later on the calling thread's event loop, unless
    // this object is gone by then. Without a notification service nothing is shown and `done`
    // says why.
    virtual void show(const std::string& title, const std::string& body, Done done = {}) = 0;
};

// The current platform's notifications.
std::unique_ptr<DesktopNotifications> createDesktopNotifications();

} // namespace ks::platform
