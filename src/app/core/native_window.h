#pragma once

#include <QString>
#include <QVariant>

namespace ks {

class ChannelHub;

// The application side of the host's window channel. Calls are fire-and-forget here; a call
// the host does not (yet) handle is logged and start-up goes on.
class NativeWindow {
public:
    static void attach(ChannelHub* hub);

    static void stripLayeredStyle();
    static void hideOffScreen();
    static void showFromIdle();
    static void setBlurHide(bool enabled);

    static void call(const QString& method, const QVariant& arguments = {});
};

} // namespace ks
