#pragma once

#include "platform/desktop_notifications.h"

#include <string>
#include <vector>

namespace ks::platform::fake {

// Records every notification; answers synchronously, shown or (without a service) not.
class FakeDesktopNotifications final : public DesktopNotifications {
public:
    struct Shown {
        std::string title;
        std::string body;
    };
    void show(const std::string& title, const std::string& body, Done done = {}) override;

    std::vector<Shown> shown;
    // False: behaves as a desktop without a notification service.
    bool serviceRunning = true;
};

} // namespace ks::platform::fake
