/*
 * Runs a launcher request. send() records the user message and asks intent.route, which either
 * opens a matched tool or spawns a bot placeholder and calls chat.send with recent history. The
 * placeholder is found again by its id and moves from thinking to executing, then to success or
 * error when the response or failure arrives. A confirmation request shows a capsule card under a
 * numbered timeout, and the user's answer or the timeout sends command.confirm_pending. With
 * streaming on, AnswerStream collects ai.stream parts and _showStreamed pushes partial answer
 * cards.
 */
#include "app/viewmodel/chat_vm.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/rpc_values.h"
#include "app/core/log/rpc_log.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "app/viewmodel/vm_labels.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <utility>

namespace ks {

namespace {

using rpc::errorMessage;
using rpc::isMissing;
using rpc::textForm;

const QString kThinkingStep = QStringLiteral("thinking.thinking_step");
const QString kConfirmRequest = QStringLiteral("command.confirm_request");
const QString kAiStream = QStringLiteral("ai.stream");
// Length limits for notification fields; a notification with a longer field is dropped whole.
constexpr int kMaxPhase = 64;
constexpr int kMaxAgentOrAction = 256;
constexpr int kMaxCommand = 4096;

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

} // namespace

// Returns the object stored under kContextName in the root context. Marking it C++-owned keeps the
// QML engine from deleting it. A missing or non-ChatVm property yields null.
ChatVm* ChatVm::create(QQmlEngine* engine, QJSEngine*) {
    auto* vm = qobject_cast<ChatVm*>(
        engine->rootContext()->contextProperty(QLatin1String(kContextName)).value<QObject*>());
    if (vm)
        QJSEngine::setObjectOwnership(vm, QJSEngine::CppOwnership);
    return vm;
}

ChatVm::ChatVm(BackendClient& backend, TimerSource* timers, QObject* parent, const S* texts,
               const LabelTranslator* labels)
    : QObject(parent), _backend(backend), _labels(texts ? *texts : S::chinese(), labels),
      _timers(timers ? timers : TimerSource::system()) {
    // The view model hears a turn's progress and confirmation requests while any strict
    // call waits, its own chat turn or another screen's.
    _backend.onDuringStrictCalls(kThinkingStep, this, &ChatVm::_onThinkingNotify);
    _backend.onDuringStrictCalls(kConfirmRequest, this, &ChatVm::_onConfirmRequest);
    // Parts of a streamed reply are heard at any time; the stream keeps only the running
    // turn's.
    _backend.on(kAiStream, this, &ChatVm::_onStreamNotify);
    // Each throttled growth of the stream becomes a partial answer card.
    connect(&_stream, &AnswerStream::updated, this, &ChatVm::_showStreamed);
}

// ---- the conversation -------------------------------------------------------------------

QVariantList ChatVm::messageList() const {
    QVariantList out;
    out.reserve(_messages.size());
    for (const ChatMessage& m : _messages)
        out << m.toVariantMap();
    return out;
}

void ChatVm::clearMessages() {
    _messages.clear();
    emit messagesChanged();
}

void ChatVm::replaceMessages(QList<ChatMessage> messages) {
    _messages = std::move(messages);
    emit messagesChanged();
}

void ChatVm::clearIntentMatch() {
    _intentMatch.reset();
    emit intentMatchChanged();
}

void ChatVm::setConfirmTimeout(int seconds) {
    _confirmTimeout = seconds;
    emit confirmTimeoutChanged();
}

QVariant ChatVm::intentMatchValue() const {
    if (!_intentMatch)
        return QVariant();
    return QVariantMap{{QStringLiteral("atomHint"), _intentMatch->atomHint},
                       {QStringLiteral("intent"), _intentMatch->intent}};
}

QVariant ChatVm::pendingConfirmationValue() const {
    if (!_pendingConfirmation)
        return QVariant();
    return QVariantMap{{QStringLiteral("patternKey"), _pendingConfirmation->patternKey}};
}

ChatMessage* ChatVm::_find(const QString& id) {
    for (ChatMessage& m : _messages) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

void ChatVm::_append(ChatMessage message) {
    _messages.append(std::move(message));
    emit messagesChanged();
}

void ChatVm::_setBusy(bool busy) {
    _busy = busy;
    emit busyChanged();
}

void ChatVm::_setPendingConfirmation(std::optional<ConfirmRequest> request) {
    _pendingConfirmation = std::move(request);
    emit pendingConfirmationChanged();
}

// ---- a request --------------------------------------------------------------------------

void ChatVm::send(const QString& text, const QVariantList& attachments) {
    const QString trimmed = text.trimmed();
    // With attachments, a blank text still becomes a user message with empty text.
    if (trimmed.isEmpty() && attachments.isEmpty())
        return;
    // While a chat turn runs the request is ignored outright, and no user message is appended.
    if (_busy)
        return;
    _append({_uid(), MsgRole::user, trimmed, MsgStatus::success});
    _tryIntentRoute(trimmed);
}

void ChatVm::_tryIntentRoute(const QString& text) {
    _backend.callRpc(
        QStringLiteral("intent.route"), {{QStringLiteral("text"), text}}, std::nullopt, this,
        [this, text](const std::optional<QVariantMap>& response) {
            if (response) {
                const QString intent = textForm(response->value(QStringLiteral("intent")));
                const QVariant rawConfidence = response->value(QStringLiteral("confidence"));
                // A missing confidence counts as 0, so it can never pass the threshold.
                const double confidence = isMissing(rawConfidence) ? 0.0 : rawConfidence.toDouble();
                const QString atomHint = textForm(response->value(QStringLiteral("atom_hint")));
                // All three are needed. A confidence of 0.69, or an empty intent or atom hint,
                // falls through to a chat turn.
                if (!intent.isEmpty() && confidence >= kIntentConfidence && !atomHint.isEmpty()) {
                    _intentMatch = IntentMatch{atomHint, intent};
                    emit intentMatchChanged();
                    _append({_uid(), MsgRole::bot, _labels.vmToolOpened() + intent,
                             MsgStatus::success});
                    return;
                }
                // An error answer is only logged; like a null response, it still leads to a chat
                // turn.
                if (response->contains(QStringLiteral("error")))
                    qCInfo(lcRpc).noquote()
                        << "intent.route:" << errorMessage(response->value("error"));
            }
            _spawnBot(text);
        });
}

void ChatVm::_spawnBot(const QString& text) {
    _setBusy(true);
    _turnQuestion = text;
    CapsuleAPI::loading();
    const QString botId = _uid();
    _append({botId, MsgRole::bot, QString(), MsgStatus::thinking});
    // The status is re-checked after kExecutingAfterMs, so a bot that was already answered keeps
    // its status. Lookup is by id because the list may have been cleared or replaced in the
    // meantime.
    _timers->singleShot(kExecutingAfterMs, this, [this, botId] {
        ChatMessage* bot = _find(botId);
        if (bot && bot->status == MsgStatus::thinking) {
            bot->status = MsgStatus::executing;
            emit messagesChanged();
        }
    });
    _callBackend(botId, text);
}

QVariantList ChatVm::_history(const QString& botId) const {
    QVariantList history;
    // Takes at most the last kHistoryWindow messages. With 25 messages it starts at index 5, skips
    // the new placeholder by id, and skips bot messages that failed or are blank, so fewer may be
    // sent.
    const qsizetype from = std::max<qsizetype>(0, _messages.size() - kHistoryWindow);
    for (qsizetype i = from; i < _messages.size(); ++i) {
        const ChatMessage& m = _messages.at(i);
        if (m.id == botId)
            continue;
        const bool isUser = m.role == MsgRole::user;
        if (!isUser && (m.status != MsgStatus::success || m.text.trimmed().isEmpty()))
            continue;
        history << QVariantMap{
            {QStringLiteral("role"), isUser ? QStringLiteral("user") : QStringLiteral("assistant")},
            {QStringLiteral("content"), m.text}};
    }
    return history;
}

void ChatVm::_callBackend(const QString& botId, const QString& text) {
    // Any confirmation left from an earlier turn is closed before this turn starts.
    _resetTurn();
    const int port = _backend._getPort();
    QVariantMap params{{QStringLiteral("message"), text},
                       {QStringLiteral("history"), _history(botId)}};
    // The launcher's "AI回复实时流式返回": the reply arrives in parts, as ai.stream
    // notifications under this turn's id, before the response that carries it whole.
    if (KSSettings::aiStream()) {
        params.insert(QStringLiteral("stream"), true);
        params.insert(QStringLiteral("request_id"), botId);
        // The bot's id doubles as the stream's request id. Without streaming, the stream is ended
        // so that late parts of a previous turn are dropped.
        _stream.begin(botId, text);
    } else {
        _stream.end();
    }
    _backend._rpc(
        port, QStringLiteral("chat.send"), params, this,
        [this, botId](const QVariantMap& response) {
            // A response is applied, and busy cleared, only after kSettleMs. A failure is applied
            // at once.
            _timers->singleShot(kSettleMs, this, [this, botId, response] {
                _setBusy(false);
                _applyResponse(botId, response);
            });
        },
        [this, botId](const QString& error) { _applyFailure(botId, error); });
}

void ChatVm::_applyResponse(const QString& botId, const QVariantMap& response) {
    ChatMessage* bot = _find(botId);
    const QVariant ok = response.value(QStringLiteral("ok"));
    // The streamed text counts only if the stream is still open for this very bot.
    const bool streamed = _stream.active() && _stream.requestId() == botId;
    const QString streamedText = streamed ? _stream.text() : QString();
    if (streamed)
        _stream.end();
    // Only a real boolean true is success; a string "true" or the number 1 takes the error path.
    if (ok.typeId() == QMetaType::Bool && ok.toBool()) {
        const QVariant reply = response.value(QStringLiteral("reply"));
        // The response's reply is the whole one; the streamed parts stand in for a backend
        // that sent them but no reply.
        QString text = isText(reply) ? reply.toString() : QString();
        // A blank reply falls back to the text gathered from ai.stream parts.
        if (text.trimmed().isEmpty())
            text = streamedText;
        // A reply worth reading goes on the pill and opens into the card; a bare "done" is
        // only a status.
        if (text.trimmed().isEmpty())
            CapsuleAPI::success();
        else
            CapsuleAPI::answer(AnswerCard{botId, _turnQuestion, text, true});
        // The bot may be gone if the conversation was cleared; the capsule is updated regardless.
        if (bot) {
            bot->status = MsgStatus::success;
            bot->text = text.trimmed().isEmpty() ? _labels.vmDone() : text;
        }
    } else {
        const QVariant error = response.value(QStringLiteral("error"));
        // A response without an error field gets the generic failed-request label.
        const QString message = isMissing(error) ? _labels.vmRequestFailed() : errorMessage(error);
        // The capsule says what went wrong, in full: the pill holds it while it is read.
        CapsuleAPI::error(message);
        if (bot) {
            bot->status = MsgStatus::error;
            bot->text = message;
        }
    }
    emit messagesChanged();
}

void ChatVm::_applyFailure(const QString& botId, const QString& error) {
    _setBusy(false);
    // The stream is ended only if it belongs to this bot, so a newer turn's stream survives.
    if (_stream.requestId() == botId)
        _stream.end();
    ChatMessage* bot = _find(botId);
    // A bot already marked success keeps its text. A missing bot still gets the capsule error.
    if (!bot || bot->status != MsgStatus::success) {
        const QString message = _labels.vmConnectionFailedWithError(error);
        CapsuleAPI::error(message);
        if (bot) {
            bot->status = MsgStatus::error;
            bot->text = message;
        }
    }
    emit messagesChanged();
}

// ---- notifications during a turn ----------------------------------------------------------

void ChatVm::_onThinkingNotify(const QVariantMap& params) {
    // Progress only concerns the newest message, and only while it is thinking or executing.
    if (_messages.isEmpty())
        return;
    ChatMessage& last = _messages.last();
    if (last.status != MsgStatus::thinking && last.status != MsgStatus::executing)
        return;
    const QVariant phase = params.value(QStringLiteral("phase"));
    const QVariant agent = params.value(QStringLiteral("agent"));
    const QVariant action = params.value(QStringLiteral("action"));
    // Each field must be absent or text; otherwise the whole notification is ignored.
    for (const QVariant* field : {&phase, &agent, &action}) {
        if (!isMissing(*field) && !isText(*field))
            return;
    }
    if (phase.toString().size() > kMaxPhase || agent.toString().size() > kMaxAgentOrAction ||
        action.toString().size() > kMaxAgentOrAction)
        return;
    const bool hasWork = !agent.toString().isEmpty() || !action.toString().isEmpty();
    // The only transition is from thinking to executing, for example on {phase:"thinking",
    // agent:"x"}. An executing bot is left as it is.
    if (phase.toString() == QLatin1String("thinking") && hasWork &&
        last.status == MsgStatus::thinking) {
        last.status = MsgStatus::executing;
        emit messagesChanged();
    }
}

void ChatVm::_onConfirmRequest(const QVariantMap& params) {
    for (const char* key : {"command", "description", "pattern_key"}) {
        const QVariant v = params.value(QLatin1String(key));
        if (!isMissing(v) && !isText(v)) {
            qCWarning(lcRpc) << "dropping confirmation request:" << key << "is not a text";
            return;
        }
    }
    const QVariant keys = params.value(QStringLiteral("pattern_keys"));
    if (!isMissing(keys) && keys.typeId() != QMetaType::QVariantList) {
        qCWarning(lcRpc) << "dropping confirmation request: pattern_keys is not a list";
        return;
    }
    // An over-long command drops the request without a log line.
    if (params.value(QStringLiteral("command")).toString().size() > kMaxCommand)
        return;
    // A missing pattern_key becomes an empty key.
    _setPendingConfirmation(ConfirmRequest{params.value(QStringLiteral("pattern_key")).toString()});
    _cancelConfirmTimer();
    // A new serial makes any earlier timer stale: when it fires, its number no longer equals
    // _confirmTimer. A timeout of 60 seconds schedules 60000 ms.
    const quint64 timer = ++_confirmTimerSerial;
    _confirmTimer = timer;
    _timers->singleShot(_confirmTimeout * 1000, this, [this, timer] { _onConfirmTimeout(timer); });
    // The user sees the question in the capsule's card; a later request replaces it there.
    _confirmCardId = QString::number(timer);
    // The card's callback may run after this view model is destroyed; the guarded pointer then
    // skips it.
    QPointer<ChatVm> self(this);
    const QString cardId = _confirmCardId;
    CapsuleAPI::confirm(ConfirmCard{cardId, params.value(QStringLiteral("command")).toString(),
                                    params.value(QStringLiteral("description")).toString(),
                                    _confirmTimeout},
                        [self, cardId](bool allow) {
                            if (self)
                                self->_decideConfirmation(cardId, allow);
                        });
}

void ChatVm::answerConfirmation(bool allow) {
    // A QML answer always targets the card shown last.
    _decideConfirmation(_confirmCardId, allow);
}

void ChatVm::_decideConfirmation(const QString& confirmId, bool allow) {
    // This guard makes the answer go out only once. After the first answer, the pending request is
    // cleared and the card id emptied, so repeats and stale cards return here.
    if (!_pendingConfirmation || confirmId.isEmpty() || confirmId != _confirmCardId)
        return;
    const QString patternKey = _pendingConfirmation->patternKey;
    _cancelConfirmTimer();
    _setPendingConfirmation(std::nullopt);
    // Empties the card id while passing the old one to close its card.
    CapsuleAPI::closeConfirm(std::exchange(_confirmCardId, QString()));
    _sendConfirmation(patternKey, allow ? QStringLiteral("allow") : QStringLiteral("deny"),
                      QStringLiteral("user"));
}

void ChatVm::_sendConfirmation(const QString& patternKey, const QString& choice,
                               const QString& reason) {
    // Fire-and-forget: no context object and an empty callback, so the backend's answer is not
    // examined.
    _backend.callRpc(QStringLiteral("command.confirm_pending"),
                     {{QStringLiteral("choice"), choice},
                      {QStringLiteral("pattern_key"), patternKey},
                      {QStringLiteral("session"), QStringLiteral("default")},
                      {QStringLiteral("reason"), reason}},
                     std::nullopt, nullptr, [](const std::optional<QVariantMap>&) {});
}

void ChatVm::_onStreamNotify(const QVariantMap& params) {
    // take() filters parts of other requests itself, so its result is not needed here.
    _stream.take(params);
}

void ChatVm::_showStreamed() {
    // Partial cards are sent with the final flag false; the final card comes from _applyResponse
    // with true.
    if (!_stream.active() || _stream.text().trimmed().isEmpty())
        return;
    CapsuleAPI::answer(AnswerCard{_stream.requestId(), _stream.question(), _stream.text(), false});
}

void ChatVm::_onConfirmTimeout(quint64 timer) {
    // A timer whose number differs was cancelled or replaced by a newer request.
    if (timer != _confirmTimer)
        return;
    _confirmTimer = 0;
    if (!_pendingConfirmation)
        return;
    const QString patternKey = _pendingConfirmation->patternKey;
    _setPendingConfirmation(std::nullopt);
    if (!_confirmCardId.isEmpty())
        CapsuleAPI::closeConfirm(std::exchange(_confirmCardId, QString()));
    // A timeout answers the backend as a deny with reason "timeout".
    _sendConfirmation(patternKey, QStringLiteral("deny"), QStringLiteral("timeout"));
}

void ChatVm::_cancelConfirmTimer() {
    // Cancelling only clears the number. The scheduled timer still fires, but _onConfirmTimeout
    // then returns at once.
    _confirmTimer = 0;
}

void ChatVm::_resetTurn() {
    _cancelConfirmTimer();
    if (!_confirmCardId.isEmpty())
        CapsuleAPI::closeConfirm(std::exchange(_confirmCardId, QString()));
    _setPendingConfirmation(std::nullopt);
}

} // namespace ks
