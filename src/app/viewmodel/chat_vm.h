#pragma once

#include "app/core/backend/backend_client.h"
#include "app/core/timer_source.h"
#include "app/model/chat_message.h"
#include "app/viewmodel/answer_stream.h"
#include "app/viewmodel/vm_labels.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace ks {

class LabelTranslator;
class S;

// The one chat view model of the process. It runs a request from the launcher (intent
// routing, then a chat turn with the recent conversation), keeps the conversation in memory,
// and answers the backend's progress and confirmation notifications during a turn. Its
// backend calls go through the process's BackendClient.
//
// A QML singleton whose factory hands QML the view model the application put into the
// engine's root context as "chatVm" (app_entry), so there is still one per process.
class ChatVm : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatVm)
    QML_SINGLETON
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList messages READ messageList NOTIFY messagesChanged)
    Q_PROPERTY(
        int confirmTimeout READ confirmTimeout WRITE setConfirmTimeout NOTIFY confirmTimeoutChanged)
    Q_PROPERTY(QVariant intentMatch READ intentMatchValue NOTIFY intentMatchChanged)
    Q_PROPERTY(QVariant pendingConfirmation READ pendingConfirmationValue NOTIFY
                   pendingConfirmationChanged)
public:
    static constexpr int kDefaultConfirmTimeoutSeconds = 60;
    static constexpr int kExecutingAfterMs = 4000;
    // A short pause after the answer before the view model reports itself idle again.
    static constexpr int kSettleMs = 80;
    static constexpr int kHistoryWindow = 20;
    static constexpr double kIntentConfidence = 0.7;

    // The name of the root-context property that holds the process's view model.
    static constexpr char kContextName[] = "chatVm";
    static ChatVm* create(QQmlEngine* engine, QJSEngine*);

    // `texts`: the catalogue of the view model's own texts (null: the Chinese one).
    // `labels`: the screen's translator of those texts (null: the catalogue's always).
    explicit ChatVm(BackendClient& backend, TimerSource* timers = TimerSource::system(),
                    QObject* parent = nullptr, const S* texts = nullptr,
                    const LabelTranslator* labels = nullptr);

    // The launcher's request entry. Attachments only make a blank text count as a request.
    Q_INVOKABLE void send(const QString& text, const QVariantList& attachments = {});
    Q_INVOKABLE void clearMessages();
    // The conversation of an imported export, in place of the present one.
    void replaceMessages(QList<ChatMessage> messages);
    Q_INVOKABLE void clearIntentMatch();
    // The user's answer to the pending confirmation, from the capsule's card: sent to the
    // backend once; nothing when none is pending (already answered or timed out).
    Q_INVOKABLE void answerConfirmation(bool allow);

    const QList<ChatMessage>& messages() const { return _messages; }
    QVariantList messageList() const;
    bool busy() const { return _busy; }
    int confirmTimeout() const { return _confirmTimeout; }
    void setConfirmTimeout(int seconds);
    std::optional<IntentMatch> intentMatch() const { return _intentMatch; }
    std::optional<ConfirmRequest> pendingConfirmation() const { return _pendingConfirmation; }
    QVariant intentMatchValue() const;
    QVariant pendingConfirmationValue() const;
    // The streamed reply of the running turn (or the last one), for tests and views.
    const AnswerStream& stream() const { return _stream; }

signals:
    void busyChanged();
    void messagesChanged();
    void confirmTimeoutChanged();
    void intentMatchChanged();
    void pendingConfirmationChanged();

private:
    void _tryIntentRoute(const QString& text);
    void _spawnBot(const QString& text);
    void _callBackend(const QString& botId, const QString& text);
    void _applyResponse(const QString& botId, const QVariantMap& response);
    void _applyFailure(const QString& botId, const QString& error);
    QVariantList _history(const QString& botId) const;
    void _onThinkingNotify(const QVariantMap& params);
    void _onConfirmRequest(const QVariantMap& params);
    void _onConfirmTimeout(quint64 timer);
    void _resetTurn();
    void _onStreamNotify(const QVariantMap& params);
    void _showStreamed();
    void _decideConfirmation(const QString& confirmId, bool allow);
    void _sendConfirmation(const QString& patternKey, const QString& choice, const QString& reason);
    void _cancelConfirmTimer();
    void _setBusy(bool busy);
    void _setPendingConfirmation(std::optional<ConfirmRequest> request);
    ChatMessage* _find(const QString& id);
    void _append(ChatMessage message);

    BackendClient& _backend;
    VmLabels _labels;
    TimerSource* _timers;

    QList<ChatMessage> _messages;
    bool _busy = false;
    std::optional<ConfirmRequest> _pendingConfirmation;
    std::optional<IntentMatch> _intentMatch;
    int _confirmTimeout = kDefaultConfirmTimeoutSeconds;
    // The running confirmation timer, by number; 0 when none runs. A timer that fires with
    // another number was cancelled.
    quint64 _confirmTimer = 0;
    quint64 _confirmTimerSerial = 0;
    // The capsule card of the pending confirmation; empty when none is shown.
    QString _confirmCardId;
    // The request of the running turn, as the reply's card shows it.
    QString _turnQuestion;
    AnswerStream _stream{_timers, this};
};

} // namespace ks
