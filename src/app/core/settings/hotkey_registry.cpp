#include "app/core/settings/hotkey_registry.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"

#include <QPointer>

namespace ks {

namespace {

void callHost(const QVariantMap& request, HotkeyRegistry::Answer answer) {
    whenSettled(
        NativeWindow::callHotkey(QStringLiteral("set_hotkeys"), request),
        [answer](QFuture<QVariant> f) {
            QVariantMap result;
            try {
                if (!f.isCanceled())
                    result = f.result().toMap();
            } catch (const std::exception& e) {
                KSLog::w(
                    QStringLiteral("hotkeys not applied: %1").arg(QString::fromUtf8(e.what())));
            }
            answer(result);
        });
}

} // namespace

HotkeyRegistry::HotkeyRegistry() : _transport(callHost) {}

HotkeyRegistry& HotkeyRegistry::instance() {
    static HotkeyRegistry registry;
    return registry;
}

void HotkeyRegistry::setTransport(Transport transport) {
    _transport = transport ? std::move(transport) : Transport(callHost);
}

void HotkeyRegistry::suspend() {
    ++_sent;
    _transport({{"suspended", true}}, [](const QVariantMap&) {});
}

void HotkeyRegistry::apply() {
    const QVariantMap request{{"show_hide", KSSettings::hotkeyShowHide()},
                              {"double_ctrl", KSSettings::hotkeyDoubleCtrl()},
                              {"suspended", false}};
    const quint64 sent = ++_sent;
    QPointer<HotkeyRegistry> self(this);
    _transport(request, [self, sent](const QVariantMap& answer) {
        // An answer overtaken by a newer request says nothing about what is grabbed now.
        if (!self || sent != self->_sent)
            return;
        self->_status = answer;
        emit self->changed();
    });
}

bool HotkeyRegistry::showHideTaken() const {
    const QVariantMap entry = _status.value(QStringLiteral("show_hide")).toMap();
    return !entry.isEmpty() && !entry.value(QStringLiteral("ok")).toBool();
}

QString HotkeyRegistry::showHideOwner() const {
    return _status.value(QStringLiteral("show_hide"))
        .toMap()
        .value(QStringLiteral("owner"))
        .toString();
}

} // namespace ks
