#pragma once

#include "app/core/timer_source.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace ks {

// The reply of the one chat turn that asked the backend to stream, put together from its
// `ai.stream` notifications ({"request_id", "delta", "done"}) in the order they arrive. A
// notification of any other request (a late part of an earlier turn) or one after the turn
// ended is dropped. Those who show the text hear of it at most once per kFlushMs, so a fast
// model does not flood the capsule link with one frame per token.
class AnswerStream : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlushMs = 100;
    // A reply longer than this stops growing; the final answer carries the whole text.
    static constexpr qsizetype kMaxChars = 200000;

    explicit AnswerStream(TimerSource* timers, QObject* parent = nullptr);

    // A turn starts streaming under `requestId`; whatever an earlier turn collected is gone.
    void begin(const QString& requestId, const QString& question);
    // One notification's params; true when it belonged to the streaming turn and was taken.
    bool take(const QVariantMap& params);
    // The turn is over: later parts are dropped, nothing more is announced.
    void end();

    bool active() const { return _active; }
    QString requestId() const { return _requestId; }
    QString question() const { return _question; }
    QString text() const { return _text; }
    // The backend said the last part has been sent.
    bool finished() const { return _finished; }

signals:
    // The text grew (at most once per kFlushMs; the latest growth always follows).
    void updated();

private:
    void _flush();

    TimerSource* _timers;
    QString _requestId;
    QString _question;
    QString _text;
    bool _active = false;
    bool _finished = false;
    bool _dirty = false;
    bool _coolingDown = false;
    // Turns apart the cool-down timers of different turns.
    quint64 _generation = 0;
};

} // namespace ks
