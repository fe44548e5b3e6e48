// Notifications through the freedesktop notification service on the session bus.
#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace ks::platform {

namespace {

// Bounds the wait for the bus's answer; past it the call finishes with an error, which reaches
// done as a failure.
constexpr int kCallTimeoutMs = 5000;

class FreedesktopNotifications final : public DesktopNotifications {
public:
    // Returns at once; done runs later, from the event loop, with the reply's outcome, or
    // immediately when no session bus is connected. A null done is allowed.
    void show(const std::string& title, const std::string& body, Done done) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            if (done)
                done({false, "no session bus"});
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // Arguments follow the Notify signature: application name, replaces id 0 for a new
        // notification, icon, summary, body, no actions, no hints, and expiry -1 so the server
        // chooses.
        call << QStringLiteral("青梭") << 0u << QStringLiteral("kestrova")
             << QString::fromStdString(title) << QString::fromStdString(body) << QStringList()
             << QVariantMap() << -1;
        // The watcher belongs to this object: gone with it, its answer goes nowhere.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), &_owner);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &_owner,
                         [watcher, done](QDBusPendingCallWatcher*) {
                             // The reply carries the new notification's id, unused here; the
                             // watcher is freed later rather than at once because this runs inside
                             // its own signal.
                             const QDBusPendingReply<uint> reply = *watcher;
                             watcher->deleteLater();
                             if (!done)
                                 return;
                             if (reply.isError())
                                 done({false, reply.error().message().toStdString()});
                             else
                                 done({true, {}});
                         });
    }

private:
    QObject _owner;
};

} // namespace

std::unique_ptr<DesktopNotifications> createDesktopNotifications() {
    return std::make_unique<FreedesktopNotifications>();
}

} // namespace ks::platform
