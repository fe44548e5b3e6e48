#include "platform/desktop_notifications.h"

namespace ks::platform {

namespace {

// Toast notifications need the WinRT notification manager, which this layer does not use
// yet: nothing is shown, and the caller is told so (the capsule still shows the message).
class NoDesktopNotifications final : public DesktopNotifications {
public:
    void show(const std::string&, const std::string&, Done done) override {
        if (done)
            done({false, "desktop notifications are not available on this system"});
    }
};

} // namespace

std::unique_ptr<DesktopNotifications> createDesktopNotifications() {
    return std::make_unique<NoDesktopNotifications>();
}

} // namespace ks::platform
