// The launcher's voice input: the backend records and recognises, the capsule shows the
// recording's level and its outcome.
#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_cards.h"
#include "app/core/backend/backend_client.h"
#include "app/l10n/strings.h"
#include "mini_window.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ks {

namespace {

QString asLogText(const std::optional<QVariantMap>& response) {
    if (!response)
        return QStringLiteral("null");
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(*response)).toJson(QJsonDocument::Compact));
}

bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

// Shows a one-line status card in the capsule; `success` tells the capsule whether the line
// reports a success or a failure.
void MiniWindow::_voiceStatus(const QString& text, bool success) {
    _deps->window.sendCapsuleCommand(
        {{"cmd", "render"}, {"type", "status"}, {"text", text}, {"success", success}});
}

// Runs one recognition round. `_voiceListening` covers the whole round, until `end` runs.
// `_voiceRecording` covers only the recording phase, which either the level stream or `end`
// closes. A call during a round does nothing.
void MiniWindow::_startVoiceRecognize() {
    _logToFile(QStringLiteral("[voice] AI BUTTON PRESSED"));
    _logToFile(QStringLiteral("[voice] _startVoiceRecognize called, _voiceListening=") +
               (_voiceListening ? QStringLiteral("true") : QStringLiteral("false")));
    if (_voiceListening || !_deps)
        return;
    // The flags are set before `_publish` so the view shows the listening state at once.
    // `_voiceStopSent` is reset so the capsule's stop button can send `voice.stop` once in this
    // round.
    _voiceListening = true;
    _voiceRecording = true;
    _voiceStopSent = false;
    _publish();
    const S& t = S::chinese();
    // While the recording runs, the capsule shows its level and a button that ends it.
    _deps->window.sendCapsuleCommand(
        {{"cmd", "render"}, {"type", "voice"}, {"text", t.msgListening()}, {"listening", true}});
    // Level events are subscribed only for this round; `_endVoiceRecording` removes the
    // subscription again, so rounds never stack handlers.
    _deps->backend.on(QStringLiteral("voice.level"), this, &MiniWindow::_onVoiceLevel);
    QPointer<MiniWindow> self(this);
    // The button calls back through a guarded pointer because the capsule can still show it after
    // the launcher is gone.
    CapsuleAPI::setButton(CapsuleCards::voiceStopId(), [self] {
        if (self)
            self->stopVoiceRecognize();
    });
    // Shared by every outcome below. It clears listening, ends the recording phase unless the
    // level stream already did, and publishes. Each path that still has the launcher calls it
    // once.
    auto end = [self] {
        if (self) {
            self->_voiceListening = false;
            self->_endVoiceRecording();
            self->_publish();
        }
    };
    safeRpc(
        QStringLiteral("voice.recognize"), {}, t.msgVoiceRecog(), kVoiceTimeout,
        [self, end](const std::optional<QVariantMap>& resp) {
            if (!self)
                return;
            const S& t = S::chinese();
            // A missing reply yields an empty result: `ok` is then false and the error text falls
            // back to `msgRecogFailed`.
            const QVariantMap result =
                resp ? resp->value(QStringLiteral("result")).toMap() : QVariantMap();
            _logToFile(QStringLiteral("[voice] result=") + asLogText(result));
            const QString text = result.value(QStringLiteral("text")).toString();
            const bool ok = isTrue(result.value(QStringLiteral("ok")));
            // Recognised text is shown at half progress while `intent.route` runs. The round stays
            // open (`_voiceListening` true) until routing answers.
            if (ok && !text.isEmpty()) {
                MiniWindowOps& window = self->_deps->window;
                window.sendCapsuleCommand(
                    {{"cmd", "render"}, {"type", "progress"}, {"text", text}, {"progress", 0.5}});
                self->_deps->backend.callRpc(
                    QStringLiteral("intent.route"), {{"text", text}}, std::nullopt, self,
                    [self, text, end](const std::optional<QVariantMap>& routed) {
                        if (!self)
                            return;
                        if (!routed) {
                            self->_deps->window.sendCapsuleCommand(
                                {{"cmd", "render"}, {"type", "result"}, {"text", text}});
                        } else {
                            // The capsule shows the routed atom hint, or the spoken text when the
                            // reply has no hint, with a duration of 5.
                            const QString hint = routed->value(QStringLiteral("result"))
                                                     .toMap()
                                                     .value(QStringLiteral("atom_hint"))
                                                     .toString();
                            self->_deps->window.sendCapsuleCommand(
                                {{"cmd", "render"},
                                 {"type", "status"},
                                 {"text", hint.isEmpty() ? text : hint},
                                 {"success", true},
                                 {"duration", 5}});
                        }
                        end();
                    });
                // Returning here keeps `end` from running twice; the routing callback runs it
                // instead.
                return;
            }
            // The backend answered ok but heard no words. The status line and an error toast both
            // say so.
            if (ok) {
                self->_voiceStatus(t.voiceNothingHeard(), false);
                CapsuleAPI::error(t.voiceNothingHeard());
            } else {
                QString error = result.value(QStringLiteral("error")).toString();
                if (error.isEmpty())
                    error = t.msgRecogFailed();
                self->_voiceStatus(error, false);
                CapsuleAPI::error(error);
            }
            end();
        },
        [self, end](const QString& reason) {
            // The toast already carries the backend's reason; the status line says it too
            // rather than a general word over it.
            if (!self)
                return;
            self->_voiceStatus(reason, false);
            end();
        });
}

// Guarded by `_voiceRecording`, so the level handler and `end` may both call it and only the first
// one unsubscribes and clears the stop button's handler.
void MiniWindow::_endVoiceRecording() {
    if (!_voiceRecording)
        return;
    _voiceRecording = false;
    _deps->backend.off(QStringLiteral("voice.level"), this, &MiniWindow::_onVoiceLevel);
    CapsuleAPI::setButton(CapsuleCards::voiceStopId(), {});
}

// Events arriving after the recording phase ended are dropped. Only an explicit boolean false in
// `listening` ends the phase; a missing key does not.
void MiniWindow::_onVoiceLevel(const QVariantMap& params) {
    if (!_voiceRecording)
        return;
    const QVariant listening = params.value(QStringLiteral("listening"));
    if (listening.typeId() == QMetaType::Bool && !listening.toBool()) {
        // Heard enough (or stopped): the capsule says so until the text comes.
        _endVoiceRecording();
        _deps->window.sendCapsuleCommand(
            {{"cmd", "render"}, {"type", "voice"}, {"text", S::chinese().voiceRecognizing()}});
        return;
    }
    const QVariant level = params.value(QStringLiteral("level"));
    // Only numeric levels move the meter; a string or a missing level is ignored rather than read
    // as 0.
    switch (level.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        break;
    default:
        return;
    }
    const double value = level.toDouble();
    // NaN and infinities are dropped; the rest are clamped, so 1.7 becomes 1.0 and -0.2 becomes
    // 0.0.
    if (!std::isfinite(value))
        return;
    _deps->window.sendCapsuleCommand(
        {{"cmd", "update_voice"}, {"level", std::clamp(value, 0.0, 1.0)}});
}

void MiniWindow::stopVoiceRecognize() {
    // Only during the recording phase and once per round: repeated taps on the stop button send a
    // single `voice.stop`.
    if (!_voiceRecording || _voiceStopSent || !_deps)
        return;
    _voiceStopSent = true;
    _logToFile(QStringLiteral("[voice] stop pressed on the capsule"));
    // The answer to voice.recognize carries the outcome; this one only says whether a
    // recording was still running.
    _deps->backend.callRpc(QStringLiteral("voice.stop"), {}, kVoiceStopTimeout, this,
                           [](const std::optional<QVariantMap>& resp) {
                               // The reply is only logged; the round's outcome still comes through
                               // `voice.recognize`.
                               _logToFile(QStringLiteral("[voice] stop resp=") + asLogText(resp));
                           });
}

} // namespace ks
