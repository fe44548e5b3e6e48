/*
 * Assembles one streamed reply. begin() opens a turn and bumps the generation. take() checks each
 * notification's id and types before appending to the text. _flush() emits updated() at once, then
 * holds further emits until a kFlushMs cool-down ends and re-checks for growth. end() closes the
 * turn but keeps the text readable.
 */
#include "app/viewmodel/answer_stream.h"

#include "app/core/log/rpc_log.h"

namespace ks {

AnswerStream::AnswerStream(TimerSource* timers, QObject* parent)
    : QObject(parent), _timers(timers ? timers : TimerSource::system()) {}

void AnswerStream::begin(const QString& requestId, const QString& question) {
    // Any cool-down timer still pending from an earlier turn carries the old generation and
    // returns without flushing.
    ++_generation;
    _requestId = requestId;
    _question = question;
    _text.clear();
    _active = true;
    _finished = false;
    _dirty = false;
    _coolingDown = false;
}

bool AnswerStream::take(const QVariantMap& params) {
    const QVariant id = params.value(QStringLiteral("request_id"));
    // The id must be a string equal to the turn's id, so a numeric id whose text matches is still
    // dropped.
    if (!_active || id.typeId() != QMetaType::QString || id.toString() != _requestId) {
        qCDebug(lcRpc) << "ai.stream: dropped a part of another request";
        return false;
    }
    const QVariant delta = params.value(QStringLiteral("delta"));
    const QVariant done = params.value(QStringLiteral("done"));
    if ((!delta.isNull() && delta.typeId() != QMetaType::QString) ||
        (!done.isNull() && done.typeId() != QMetaType::Bool)) {
        qCWarning(lcRpc) << "ai.stream: dropped a part whose delta or done has the wrong type";
        return false;
    }
    // After a part with done=true, later parts of the same request are refused even though their
    // types passed.
    if (_finished)
        return false;
    const QString piece = delta.toString();
    // The text is capped. With 199990 characters held and a 30-character piece, only 10 are
    // appended; at the cap, pieces are ignored but done is still honoured.
    if (!piece.isEmpty() && _text.size() < kMaxChars) {
        _text += piece.left(kMaxChars - _text.size());
        _dirty = true;
    }
    _finished = done.toBool();
    _flush();
    return true;
}

void AnswerStream::end() {
    ++_generation;
    _active = false;
    _dirty = false;
    _coolingDown = false;
}

void AnswerStream::_flush() {
    // Throttle example: a part at 0 ms emits and starts the cool-down, and parts at 30 and 60 ms
    // only mark the text dirty. At 100 ms the timer flushes once and starts another cool-down; if
    // nothing new arrived, the cool-down simply ends.
    if (!_dirty || _coolingDown)
        return;
    _dirty = false;
    _coolingDown = true;
    const quint64 generation = _generation;
    _timers->singleShot(kFlushMs, this, [this, generation] {
        if (generation != _generation)
            return;
        _coolingDown = false;
        _flush();
    });
    emit updated();
}

} // namespace ks
