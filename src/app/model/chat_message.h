#pragma once

#include <QString>
#include <QVariantMap>

namespace ks {

enum class MsgRole { user, bot };
enum class MsgStatus { thinking, executing, success, error };

// Names as they leave the program (export, QML).
QString nameOf(MsgRole role);
QString nameOf(MsgStatus status);

// One entry of the conversation.
struct ChatMessage {
    QString id;
    MsgRole role = MsgRole::user;
    QString text;
    MsgStatus status = MsgStatus::success;

    QVariantMap toVariantMap() const;
};

// A tool the backend recognised in the request; the main window opens it.
struct IntentMatch {
    QString atomHint;
    QString intent;
};

// A command confirmation the backend is waiting on.
struct ConfirmRequest {
    QString patternKey;
};

// A message id: the current time in microseconds since the epoch, in decimal. Two ids made
// within the same microsecond would collide, so each id is at least one above the last.
QString _uid();

} // namespace ks
