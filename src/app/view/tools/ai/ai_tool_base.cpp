/*
 * Runs the shared request cycle of the AI tool screens. run checks busy and the tool's shouldRun,
 * marks busy, clears the error and calls start; the default start asks once and hands the answer
 * to finish. ask builds the messages, opens or closes the streamed answer and calls `ai.chat`;
 * `ai.stream` notifications reach _onStream through a subscription made in the constructor and
 * dropped in the destructor. finish and fail both close the stream, clear progress, end busy and
 * emit stateChanged and streamChanged.
 */
#include "ai_tool_base.h"

#include "ai_tool_texts.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_values.h"
#include "app/core/settings/settings.h"

#include <QDateTime>
#include <QPointer>

namespace ks {

QVariantMap AiToolBase::labels() {
    return ai::texts::screenLabels();
}

namespace {

// The backend notification that carries streamed parts of a reply.
const QString kAiStream = QStringLiteral("ai.stream");

} // namespace

AiToolBase::AiToolBase(const ToolScreenContext& context, Profile profile, QObject* parent)
    : QObject(parent), _context(context), _profile(std::move(profile)), _copier(context.timers),
      _stream(&context.timers) {
    // Subscribes for the tool's whole life; the destructor's off must name the same handler.
    _context.backend.on(kAiStream, this, &AiToolBase::_onStream);
    // Each stream update becomes streamChanged, so the screen re-reads streamText.
    connect(&_stream, &AnswerStream::updated, this, &AiToolBase::streamChanged);
}

AiToolBase::~AiToolBase() {
    _context.backend.off(kAiStream, this, &AiToolBase::_onStream);
}

QString AiToolBase::streamText() const {
    // Empty once busy ends, since finish and fail both clear busy.
    return _busy && _stream.active() ? _stream.text() : QString();
}

void AiToolBase::setInput(const QString& text) {
    if (text == _input)
        return;
    _input = text;
    emit inputChanged();
}

void AiToolBase::run() {
    const QString trimmed = _input.trimmed();
    // A run while one is in flight is ignored; shouldRun may also clear state, as the translate
    // tool's does.
    if (_busy || !shouldRun(trimmed))
        return;
    setBusy(true);
    setError({});
    start(trimmed);
}

bool AiToolBase::shouldRun(const QString& trimmed) {
    return !trimmed.isEmpty();
}

void AiToolBase::start(const QString& trimmed) {
    ask(userContent(trimmed), [this](const std::optional<QVariantMap>& r) { finish(r); });
}

void AiToolBase::copyResult() {
    _copier.copy(_result);
}

QVariantList AiToolBase::requestMessages(const QVariant& content) const {
    return {QVariantMap{{"role", "system"}, {"content", systemPrompt()}},
            QVariantMap{{"role", "user"}, {"content", content}}};
}

void AiToolBase::ask(const QVariant& content, Answer answer) {
    QVariantMap params{{"messages", requestMessages(content)}, {"tool", _profile.label}};
    // Every request streams under its own id, so parts of an earlier one are dropped.
    if (KSSettings::aiStream()) {
        // E.g. "translate-‹ms›-3": the tool kind, the time in milliseconds and a per-tool counter,
        // so two requests in the same millisecond still differ.
        const QString id = QStringLiteral("%1-%2-%3")
                               .arg(_profile.kind)
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(++_requests);
        params.insert(QStringLiteral("stream"), true);
        params.insert(QStringLiteral("request_id"), id);
        _stream.begin(id, {});
    } else {
        // Without streaming, a stream left open by an earlier request is ended so streamText stays
        // empty.
        _stream.end();
    }
    emit streamChanged();
    // The tool may be destroyed before the reply; the guard makes the callback do nothing then.
    QPointer<AiToolBase> self(this);
    _context.backend.callRpc(QStringLiteral("ai.chat"), params, BackendClient::kRpcTimeout, this,
                             [self, answer](const std::optional<QVariantMap>& response) {
                                 if (self)
                                     answer(response);
                             });
}

// Ok only when "ok" is a real bool that is true; a string "true" or a number 1 counts as failure.
// A missing result.text gives empty text, which the streamed text then replaces.
std::optional<QString> AiToolBase::okText(const std::optional<QVariantMap>& response,
                                          const QString& streamed) const {
    if (!response)
        return std::nullopt;
    const QVariant ok = response->value(QStringLiteral("ok"));
    if (ok.typeId() != QMetaType::Bool || !ok.toBool())
        return std::nullopt;
    const QVariant text = response->value(QStringLiteral("result")).toMap().value("text");
    QString out = rpc::isMissing(text) ? QString() : rpc::textForm(text);
    if (out.isEmpty())
        out = streamed;
    return out;
}

QString AiToolBase::failureText(const std::optional<QVariantMap>& response) const {
    // Uses the response's error message when it has a non-empty one; no response or no usable
    // error gives "服务未就绪".
    if (response) {
        const QVariant error = response->value(QStringLiteral("error"));
        if (!rpc::isMissing(error)) {
            const QString text = rpc::errorMessage(error);
            if (!text.isEmpty())
                return text;
        }
    }
    return ai::texts::serviceNotReady();
}

void AiToolBase::finish(const std::optional<QVariantMap>& response) {
    // Read before the stream is ended, so streamed text can stand in for a reply that has none.
    const QString streamed = _stream.active() ? _stream.text() : QString();
    _stream.end();
    if (const std::optional<QString> text = okText(response, streamed)) {
        // An ok but empty reply sets the error and leaves the previous result in place.
        if (text->isEmpty())
            _error = ai::texts::emptyReply();
        else
            _result = *text;
    } else {
        _error = failureText(response);
    }
    // Clears progress that multi-step tools set while working.
    _progress.clear();
    _busy = false;
    emit stateChanged();
    emit streamChanged();
}

// Ends like finish but without a response; the result is left as it was.
void AiToolBase::fail(const QString& error) {
    _stream.end();
    _error = error;
    _progress.clear();
    _busy = false;
    emit stateChanged();
    emit streamChanged();
}

// Like the setters below, it emits only when the value actually changes.
void AiToolBase::setProgress(const QString& text) {
    if (text == _progress)
        return;
    _progress = text;
    emit stateChanged();
}

void AiToolBase::setResult(const QString& text) {
    if (text == _result)
        return;
    _result = text;
    emit stateChanged();
}

void AiToolBase::setError(const QString& text) {
    if (text == _error)
        return;
    _error = text;
    emit stateChanged();
}

void AiToolBase::setBusy(bool busy) {
    if (busy == _busy)
        return;
    _busy = busy;
    emit stateChanged();
}

// Every `ai.stream` notification goes to the stream unfiltered.
void AiToolBase::_onStream(const QVariantMap& params) {
    _stream.take(params);
}

} // namespace ks
