#include "tool_screen_host.h"

namespace ks {

namespace {

// A screen leaves at once (its `leave` stops its timers and subscriptions) and is deleted once
// the view that drew it has let go of it.
void leave(QObject* screen) {
    if (screen && screen->metaObject()->indexOfMethod("leave()") >= 0)
        QMetaObject::invokeMethod(screen, "leave", Qt::DirectConnection);
}

void discard(QObject* screen) {
    if (!screen)
        return;
    leave(screen);
    screen->deleteLater();
}

} // namespace

ToolScreenHost::ToolScreenHost(QObject* parent) : QObject(parent) {}

ToolScreenHost::~ToolScreenHost() {
    leave(_screen.data());
}

void ToolScreenHost::show(const QString& identity, const ToolScreen& screen,
                          const ToolScreenContext& context) {
    if (identity == _identity && _screen)
        return;
    QObject* old = _screen.data();
    _screen = screen.make(context, this);
    _source = QUrl(QStringLiteral("qrc:/qt/qml/Kestrova/") + screen.qml);
    _identity = identity;
    emit screenChanged();
    discard(old);
}

void ToolScreenHost::clear() {
    if (_identity.isEmpty() && !_screen)
        return;
    QObject* old = _screen.data();
    _screen = nullptr;
    _source = QUrl();
    _identity.clear();
    emit screenChanged();
    discard(old);
}

} // namespace ks
