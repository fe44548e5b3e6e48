/*
 * Gives message roles and statuses the names they carry out of the program, packs a message into a
 * map keyed id, role, text and status, and makes message ids that keep rising.
 */
#include "app/model/chat_message.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>

namespace ks {

QString nameOf(MsgRole role) {
    return role == MsgRole::user ? QStringLiteral("user") : QStringLiteral("bot");
}

QString nameOf(MsgStatus status) {
    switch (status) {
    case MsgStatus::thinking:
        return QStringLiteral("thinking");
    case MsgStatus::executing:
        return QStringLiteral("executing");
    case MsgStatus::success:
        return QStringLiteral("success");
    case MsgStatus::error:
        return QStringLiteral("error");
    }
    // Reached only when the status holds none of the four listed values; the name is then empty.
    return QString();
}

QVariantMap ChatMessage::toVariantMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("role"), nameOf(role)},
            {QStringLiteral("text"), text},
            {QStringLiteral("status"), nameOf(status)}};
}

QString _uid() {
    static qint64 last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // If the clock reads 1000 for two calls in a row, the second id is 1001. If the clock steps
    // back, ids keep counting up from the last one.
    last = std::max(now, last + 1);
    return QString::number(last);
}

} // namespace ks
