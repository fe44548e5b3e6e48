/*
 * Builds the host process's single top-level Qt Quick window and its QML engine, sized and flagged
 * by role, then opens the host side of a fixed set of channels. Each of these channels answers
 * every call with not implemented. The destructor tears down the channels, then the window, then
 * the engine.
 */
#include "host/host_window.h"

#include "channel/method_channel.h"
#include "host/debug_log.h"

#include <QQmlEngine>
#include <QQuickWindow>

namespace ks {

namespace {

struct RoleGeometry {
    const char* title;
    QPoint origin;
    QSize size;
};

// Capsule role: a 400 by 64 strip at the origin; main role: 1280 by 720 at 10,10.
RoleGeometry geometryFor(ProcessRole role) {
    if (role == ProcessRole::Capsule)
        return {"Kestrova_Capsule", {0, 0}, {400, 64}};
    return {"kestrova_desk", {10, 10}, {1280, 720}};
}

} // namespace

HostWindow::HostWindow(ProcessRole role, ChannelHub* hub, QObject* parent)
    : QObject(parent), _role(role), _hub(hub) {}

HostWindow::~HostWindow() {
    // Channels first so no queued call reaches a half-destroyed window.
    _channels.clear();
    _window.reset();
    _engine.reset();
}

bool HostWindow::create() {
    const RoleGeometry geo = geometryFor(_role);
    // Transparent areas of the content must show what lies behind the window.
    QQuickWindow::setDefaultAlphaBuffer(true);
    _engine = std::make_unique<QQmlEngine>();
    _window = std::make_unique<QQuickWindow>();
    _window->setTitle(QString::fromLatin1(geo.title));
    _window->setColor(Qt::transparent);
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // Tool plus no-focus lets the capsule be shown without taking keyboard focus or activation.
    if (isCapsule())
        flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
    _window->setFlags(flags);
    _window->setGeometry(QRect(geo.origin, geo.size));

    _createChannels();
    if (isCapsule()) {
        DebugLog::line("[KS] Capsule process style applied, continuing to channel setup");
        _window->show();
        DebugLog::line("[KS] Capsule process OnCreate done (channels ready)");
    } else {
        // The main window stays hidden until the application shows it.
        DebugLog::line("[KS] OnCreate done, main window ready");
    }
    return true;
}

void HostWindow::_createChannels() {
    QStringList names{QStringLiteral("kestrova/hitregion"), QStringLiteral("kestrova/window"),
                      QStringLiteral("kestrova/hotkey")};
    // Only the main role opens kestrova/smtc, so the capsule has three channels and the main
    // window four.
    if (!isCapsule())
        names << QStringLiteral("kestrova/smtc");
    for (const QString& name : names) {
        auto channel = std::make_unique<MethodChannel>(_hub, name, ChannelSide::Host);
        // Every call on these endpoints gets notImplemented; the channels live in _channels until
        // the destructor clears them first.
        channel->setMethodCallHandler(this, [](const MethodCall&, const Reply& reply) {
            reply(MethodResult::notImplemented());
        });
        _channels.push_back(std::move(channel));
    }
}

} // namespace ks
