#pragma once

#include <QStringList>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ks {

class ChannelHub;

// What the host hands to the application module: the process's one top-level window with its
// engine, the messenger of the method channels, and the command-line arguments.
struct AppContext {
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    QQuickItem* contentItem = nullptr;
    ChannelHub* channels = nullptr;
    QStringList arguments;
};

} // namespace ks
