/*
 * Drives a generic AI chat page. send moves the input into the message list and calls the
 * backend's ai.chat RPC with the system prompt and every message that is not an error; _onReply
 * then appends the answer or an error entry. Error entries stay visible but are never sent. retry
 * drops the trailing error, cuts the list back before the last user message and sends that message
 * again. _busy blocks overlapping requests from send until the reply, and each outcome is also
 * shown on the capsule.
 */
#include "ai_tool_placeholder.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_values.h"
#include "app/l10n/strings.h"

#include <QPointer>

namespace ks {

namespace {

const S& texts() {
    return S::chinese();
}

// The user and assistant strings double as the roles in the request; the error role exists only
// locally.
const QString kUser = QStringLiteral("user");
const QString kAssistant = QStringLiteral("assistant");
const QString kError = QStringLiteral("error");

} // namespace

AiToolPlaceholder::AiToolPlaceholder(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _copier(context.timers) {}

QString AiToolPlaceholder::needText() const {
    return texts().placeholderToolNeed(name());
}

QString AiToolPlaceholder::systemPrompt() const {
    return texts().systemPromptExpert(name(), description());
}

QVariantList AiToolPlaceholder::messageList() const {
    QVariantList out;
    // The list for QML uses the key "text", while the request uses "content".
    for (const Message& m : _messages)
        out.append(QVariantMap{{"role", m.role}, {"text", m.text}});
    return out;
}

void AiToolPlaceholder::setInput(const QString& text) {
    if (text == _input)
        return;
    _input = text;
    emit changed();
}

QVariantList AiToolPlaceholder::requestMessages() const {
    QVariantList out;
    const QString prompt = systemPrompt();
    // An empty prompt adds no system message.
    if (!prompt.isEmpty())
        out.append(QVariantMap{{"role", "system"}, {"content", prompt}});
    for (const Message& m : _messages)
        if (m.role != kError)
            out.append(QVariantMap{{"role", m.role}, {"content", m.text}});
    return out;
}

void AiToolPlaceholder::send() {
    const QString text = _input.trimmed();
    // Blank input or a request in flight leaves everything unchanged, including the input box.
    if (text.isEmpty() || _busy)
        return;
    _input.clear();
    _messages.append({kUser, text});
    _busy = true;
    _lastError.clear();
    CapsuleAPI::loading(texts().aiToolProcessing());
    emit changed();
    QPointer<AiToolPlaceholder> self(this);
    _context.backend.callRpc(
        QStringLiteral("ai.chat"), {{"messages", requestMessages()}, {"tool", name()}},
        BackendClient::kRpcTimeout, this, [self](const std::optional<QVariantMap>& response) {
            // A reply that arrives after the page is gone is dropped.
            if (self)
                self->_onReply(response);
        });
}

void AiToolPlaceholder::_fail(const QString& text, const QString& lastError,
                              const QString& capsuleText) {
    _messages.append({kError, text});
    _lastError = lastError;
    CapsuleAPI::error(capsuleText);
}

void AiToolPlaceholder::_onReply(const std::optional<QVariantMap>& response) {
    const S& t = texts();
    if (!response) {
        // No answer at all (no connection, time-out): the request failed.
        _fail(t.aiToolRequestFailed() + t.genNotConnected(), t.genNotConnected(),
              t.aiToolConnFailed());
    } else {
        const QVariant ok = response->value(QStringLiteral("ok"));
        // Only a real boolean true counts as success; a missing ok or a string "true" is handled
        // as an error reply.
        if (ok.typeId() == QMetaType::Bool && ok.toBool()) {
            const QString text =
                response->value(QStringLiteral("result")).toMap().value("text").toString();
            // An ok reply with empty text becomes an error entry, not an empty assistant message.
            if (!text.isEmpty()) {
                _messages.append({kAssistant, text});
                _lastError.clear();
                CapsuleAPI::success(t.aiToolDone());
            } else {
                _fail(t.aiToolEmpty(), t.aiToolReturnAbnormal(), t.aiToolAbnormal());
            }
        } else {
            const QVariant error = response->value(QStringLiteral("error"));
            // When the reply carries no error value, a generic service-error text stands in for
            // it.
            const QString why =
                rpc::isMissing(error) ? t.aiToolServiceError() : rpc::errorMessage(error);
            _fail(t.aiToolErrorPrefix() + why, why, t.aiToolServiceError());
        }
    }
    // Cleared on every path, so the page can send again.
    _busy = false;
    emit changed();
    emit scrollToEnd();
}

void AiToolPlaceholder::retry() {
    // Acts only after a failed request, since only _fail sets lastError.
    if (_busy || _lastError.isEmpty())
        return;
    if (!_messages.isEmpty() && _messages.last().role == kError)
        _messages.removeLast();
    qsizetype lastUser = -1;
    for (qsizetype i = _messages.size() - 1; i >= 0; --i)
        if (_messages.at(i).role == kUser) {
            lastUser = i;
            break;
        }
    // With no user message left to repeat, only the error is cleared.
    if (lastUser < 0) {
        _lastError.clear();
        emit changed();
        return;
    }
    // Example: [user A, assistant B, user C, error] loses the error, finds lastUser = 2, puts C in
    // the input and cuts the list to [A, B]; send appends C again.
    _input = _messages.at(lastUser).text;
    _messages.resize(lastUser);
    _lastError.clear();
    send();
}

void AiToolPlaceholder::copyMessage(int index) {
    // Indexes out of range are ignored.
    if (index >= 0 && index < _messages.size())
        _copier.copy(_messages.at(index).text);
}

} // namespace ks
