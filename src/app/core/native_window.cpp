#include "app/core/native_window.h"

#include "app/core/ks_log.h"
#include "channel/method_channel.h"

#include <QCoreApplication>
#include <QPointer>

namespace ks {

namespace {

QPointer<ChannelHub>& hubRef() {
    static QPointer<ChannelHub> hub;
    return hub;
}

} // namespace

void NativeWindow::attach(ChannelHub* hub) {
    hubRef() = hub;
}

void NativeWindow::call(const QString& method, const QVariant& arguments) {
    MethodChannel channel(hubRef().data(), QStringLiteral("kestrova/window"), ChannelSide::App);
    channel.invokeMethod(
        method, arguments, QCoreApplication::instance(), [method](const MethodResult& result) {
            if (!result.isSuccess())
                KSLog::w(QStringLiteral("NativeWindow.%1: %2").arg(method, result.describe()));
        });
}

void NativeWindow::stripLayeredStyle() {
    call(QStringLiteral("stripLayeredStyle"));
}

void NativeWindow::hideOffScreen() {
    call(QStringLiteral("hideOffScreen"));
}

void NativeWindow::showFromIdle() {
    call(QStringLiteral("showFromIdle"));
}

void NativeWindow::setBlurHide(bool enabled) {
    call(QStringLiteral("setBlurHide"), QVariantMap{{QStringLiteral("enabled"), enabled}});
}

} // namespace ks
