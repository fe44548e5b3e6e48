#pragma once

#include "host/process_role.h"

#include <QObject>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ks {

class ChannelHub;
class MethodChannel;

// The one top-level window of a host process with its engine and the host's channel endpoints.
class HostWindow : public QObject {
    Q_OBJECT
public:
    HostWindow(ProcessRole role, ChannelHub* hub, QObject* parent = nullptr);
    ~HostWindow() override;

    // Creates the window (hidden in the main role, shown without activation in the capsule
    // role), the engine and the channels, in that order. False when the engine cannot start.
    bool create();

    ProcessRole role() const { return _role; }
    bool isCapsule() const { return _role == ProcessRole::Capsule; }
    QQuickWindow* window() const { return _window.get(); }
    QQmlEngine* engine() const { return _engine.get(); }

private:
    void _createChannels();

    ProcessRole _role;
    ChannelHub* _hub;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    std::vector<std::unique_ptr<MethodChannel>> _channels;
};

} // namespace ks
