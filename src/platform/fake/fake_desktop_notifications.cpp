/*
 * Answers synchronously. Without a service, nothing is recorded and done receives the error.
 * Otherwise the message is stored and done reports success.
 */
#include "platform/fake/fake_desktop_notifications.h"

namespace ks::platform::fake {

void FakeDesktopNotifications::show(const std::string& title, const std::string& body, Done done) {
    if (!serviceRunning) {
        if (done)
            done({false, "no notification service"});
        return;
    }
    shown.push_back({title, body});
    if (done)
        done({true, {}});
}

} // namespace ks::platform::fake
