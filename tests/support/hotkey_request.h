#pragma once

#include "channel/method_channel.h"

#include <QTest>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace ks::test {

// kestrova/hotkey `set_hotkeys` as the application sends it: the host's answer, or an empty
// map when none came within a second.
inline QVariantMap setHotkeys(ChannelHub* hub, QObject* context, const QVariantMap& request) {
    auto answer = std::make_shared<std::optional<QVariantMap>>();
    MethodChannel(hub, QStringLiteral("kestrova/hotkey"), ChannelSide::App)
        .invokeMethod(QStringLiteral("set_hotkeys"), request, context,
                      [answer](const MethodResult& r) { *answer = r.value.toMap(); });
    QTest::qWaitFor([answer] { return answer->has_value(); }, 1000);
    return answer->value_or(QVariantMap());
}

} // namespace ks::test
