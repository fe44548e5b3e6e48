/*
 * Drives the generator screen in one of two modes fixed at construction. In tool mode, generate
 * sends auto_tool.generate. A reply asking for clarification stores the questions and a round
 * number for submitClarification to send back. An accepted reply starts a wait that ends with the
 * auto_tool.generated notification or a 120 s single-shot timer, whichever fires first. In
 * pipeline mode, dag.generate is followed at once by dag.execute with the returned dag_id. Each
 * reply callback holds a QPointer, so a reply arriving after destruction does nothing, and _busy
 * stays set while a wait is pending.
 */
#include "generate_tool_view.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_values.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"

#include <QPointer>

namespace ks {

namespace {

// Every text here comes from the Chinese table, whatever language the rest of the app uses.
const S& texts() {
    return S::chinese();
}

bool isTrue(const QVariant& v) {
    // Only a real boolean true counts: a string "true" or the number 1 gives false, so a reply
    // whose ok is not a bool takes the failure path.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString textOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    // A missing member gives an empty string, which callers use to fall back to another key or a
    // default text.
    return rpc::isMissing(v) ? QString() : rpc::textForm(v);
}

// An error member: its message when it is an object, else its text.
QString errorOf(const QVariantMap& map) {
    const QVariant v = map.value(QStringLiteral("error"));
    return rpc::isMissing(v) ? QString() : rpc::errorMessage(v);
}

// A clarifying question as the screen lists it.
QString questionText(const QVariant& q) {
    // A question that is not an object is listed as its text form; an object gives its q text plus
    // its options, e.g. {q: "Size?", options: ["S", "L"]} becomes "Size?" + head + "S / L" + tail.
    if (q.typeId() != QMetaType::QVariantMap)
        return rpc::textForm(q);
    const QVariantMap map = q.toMap();
    QString out = textOf(map, "q");
    QStringList options;
    for (const QVariant& o : map.value(QStringLiteral("options")).toList())
        options.append(rpc::textForm(o));
    if (!options.isEmpty())
        out += texts().genOptionsHead() + options.join(QStringLiteral(" / ")) +
               texts().genOptionsTail();
    return out;
}

} // namespace

GenerateToolView::GenerateToolView(const ToolScreenContext& context, bool pipeline, QObject* parent)
    : QObject(parent), _context(context), _copier(context.timers), _pipeline(pipeline) {}

// Drops the notification subscription if a wait is still pending when the view goes away.
GenerateToolView::~GenerateToolView() {
    _stopWaiting();
}

QString GenerateToolView::title() const {
    return _pipeline ? texts().entryGenPipe() : texts().entryGenTool();
}
QString GenerateToolView::fieldLabel() const {
    return _pipeline ? texts().genPipeLabel() : texts().genToolLabel();
}
QString GenerateToolView::fieldHint() const {
    return _pipeline ? texts().genPipeHint() : texts().genToolHint();
}
QString GenerateToolView::buttonText() const {
    return _busy ? texts().genBusy() : texts().genButton();
}

void GenerateToolView::setDescription(const QString& text) {
    // Equal text emits nothing, so writing back the same value from a binding does not re-emit
    // changed.
    if (text == _description)
        return;
    _description = text;
    emit changed();
}

void GenerateToolView::setAnswer(const QString& text) {
    if (text == _answer)
        return;
    _answer = text;
    emit changed();
}

void GenerateToolView::generate() {
    // The trimmed copy is what gets sent; the stored description keeps the user's spacing.
    const QString description = _description.trimmed();
    // A second press while a request or wait is pending, or a blank description, does nothing.
    if (_busy || description.isEmpty())
        return;
    _busy = true;
    // Clears the previous run's outcome so canTryNow is false until this run succeeds.
    _message.clear();
    _success = false;
    _name.clear();
    CapsuleAPI::loading(_pipeline ? texts().genLoadingPipe() : texts().genLoadingTool());
    emit changed();
    // Tool mode starts at round 0 with no answers, so _doGenerate adds neither clarify nor
    // clarify_round.
    if (_pipeline)
        _generatePipeline(description);
    else
        _doGenerate(description, {}, 0);
}

void GenerateToolView::_generatePipeline(const QString& description) {
    // The QPointer lets the reply callback see that the view was destroyed before the RPC
    // answered.
    QPointer<GenerateToolView> self(this);
    _context.backend.callRpc(
        QStringLiteral("dag.generate"), {{"description", description}}, BackendClient::kRpcTimeout,
        this, [self](const std::optional<QVariantMap>& response) {
            if (!self)
                return;
            const S& t = texts();
            // An empty optional means no reply came back, which is reported as not connected.
            if (!response) {
                self->_message = t.genNotConnected();
                self->_end();
                return;
            }
            // On failure the error text, or the generic failure text, heads the message, and any
            // reason follows on its own line.
            if (!isTrue(response->value(QStringLiteral("ok")))) {
                QString error = errorOf(*response);
                if (error.isEmpty())
                    error = t.genFailed();
                self->_message = t.genFailedWithErr(error);
                const QString reason = textOf(*response, "reason");
                if (!reason.isEmpty())
                    self->_message += QLatin1Char('\n') + reason;
                CapsuleAPI::error(error);
                self->_end();
                return;
            }
            QStringList steps;
            // Each step is labelled by its intent, else its tool_id, else the whole step's text
            // form.
            for (const QVariant& step : response->value(QStringLiteral("steps")).toList()) {
                const QVariantMap map = step.toMap();
                QString s = textOf(map, "intent");
                if (s.isEmpty())
                    s = textOf(map, "tool_id");
                if (s.isEmpty())
                    s = rpc::textForm(step);
                steps.append(s);
            }
            self->_name = textOf(*response, "name");
            if (self->_name.isEmpty())
                self->_name = t.genPipeUnnamed();
            const QString dagId = textOf(*response, "dag_id");
            // Steps are joined with arrows, e.g. intents A and B give "A → B".
            const QString dagText = t.pipelineDagReady(dagId, steps.join(QStringLiteral(" → ")));
            // The catalogue reload is optional in the context; an empty function is skipped.
            if (self->_context.reloadCatalogue)
                self->_context.reloadCatalogue();
            CapsuleAPI::notify(t.genPipeOk());
            self->_message = dagText;
            CapsuleAPI::loading(t.genPipeRunning());
            // The DAG summary is shown before execution starts; _busy stays true, and only the
            // execute reply calls _end.
            emit self->changed();
            self->_executePipeline(dagId, dagText);
        });
}

void GenerateToolView::_executePipeline(const QString& dagId, const QString& dagText) {
    QPointer<GenerateToolView> self(this);
    // Runs the DAG with an empty user_input variable; dagText is captured so the final message
    // keeps the DAG summary above the run report.
    _context.backend.callRpc(
        QStringLiteral("dag.execute"),
        {{"dag_id", dagId}, {"variables", QVariantMap{{"user_input", QString()}}}},
        BackendClient::kRpcTimeout, this,
        [self, dagText](const std::optional<QVariantMap>& response) {
            if (!self)
                return;
            const S& t = texts();
            if (!response) {
                // With no reply, the DAG summary stays visible with the not-connected line under
                // it.
                self->_message = dagText + QStringLiteral("\n\n") + t.genNotConnected();
                self->_end();
                return;
            }
            QString report = dagText + QStringLiteral("\n\n");
            const QVariantMap nodes = response->value(QStringLiteral("node_results")).toMap();
            QStringList lines;
            for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
                // Node results that are not objects are skipped; each other node becomes "[key]
                // status | error | output", with empty parts left out.
                if (it.value().typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap node = it.value().toMap();
                QString line =
                    QLatin1Char('[') + it.key() + QStringLiteral("] ") + textOf(node, "status");
                const QString error = errorOf(node);
                if (!error.isEmpty())
                    line += QStringLiteral(" | ") + error;
                const QString output = textOf(node, "output");
                if (!output.isEmpty())
                    line += QStringLiteral(" | ") + output;
                lines.append(line);
            }
            report += lines.join(QLatin1Char('\n'));
            // The report is built either way: success wraps it in the ok text, failure puts it
            // after the error line. Success also sets _success, so canTryNow turns true with the
            // pipeline's name.
            if (isTrue(response->value(QStringLiteral("ok")))) {
                self->_message = t.pipelineExecutedOk(report);
                self->_success = true;
                CapsuleAPI::notify(t.genPipeOk());
            } else {
                QString error = errorOf(*response);
                if (error.isEmpty())
                    error = t.genFailed();
                self->_message = t.pipelineExecFailed(error) + QStringLiteral("\n\n") + report;
                CapsuleAPI::error(error);
            }
            self->_end();
        });
}

void GenerateToolView::_doGenerate(const QString& description, const QVariantMap& clarify,
                                   int round) {
    // name is always sent empty; clarify maps question text to answer and is added only when
    // non-empty, and clarify_round only after the first round.
    QVariantMap params{{"description", description}, {"name", QString()}};
    if (!clarify.isEmpty())
        params.insert(QStringLiteral("clarify"), clarify);
    if (round > 0)
        params.insert(QStringLiteral("clarify_round"), round);
    QPointer<GenerateToolView> self(this);
    _context.backend.callRpc(QStringLiteral("auto_tool.generate"), params,
                             BackendClient::kRpcTimeout, this,
                             [self, round, description](const std::optional<QVariantMap>& r) {
                                 if (self)
                                     self->_onGenerateReply(r, round, description);
                             });
}

void GenerateToolView::_onGenerateReply(const std::optional<QVariantMap>& response,
                                        int previousRound, const QString& description) {
    const S& t = texts();
    if (!response) {
        _message = t.genNotConnected();
        _end();
        return;
    }
    const bool ok = isTrue(response->value(QStringLiteral("ok")));
    // A failed reply with status need_clarify is not treated as an error message: it lists the
    // questions and ends the request so the screen can collect an answer.
    if (!ok && textOf(*response, "status") == QLatin1String("need_clarify")) {
        _questions.clear();
        for (const QVariant& q : response->value(QStringLiteral("questions")).toList())
            _questions.append(questionText(q));
        bool numbered = false;
        // The backend's clarify_round wins when it is a number; otherwise the round counts up from
        // the one sent, e.g. sent 0 gives 1.
        const int round = response->value(QStringLiteral("clarify_round")).toInt(&numbered);
        _round = numbered && !rpc::isMissing(response->value(QStringLiteral("clarify_round")))
                     ? round
                     : previousRound + 1;
        // Kept so submitClarification resends the description that raised the questions, not
        // whatever the field holds now.
        _clarifiedDescription = description;
        _message.clear();
        CapsuleAPI::error(t.genNeedClarify());
        _end();
        return;
    }
    if (!ok) {
        QString error = errorOf(*response);
        if (error.isEmpty())
            error = t.genFailed();
        _message = t.genFailedWithErr(error);
        const QString suggestion = textOf(*response, "suggestion");
        if (!suggestion.isEmpty())
            _message += QLatin1Char('\n') + t.genSuggestion() + QStringLiteral(": ") + suggestion;
        CapsuleAPI::error(error);
        _end();
        return;
    }
    // The backend may name the tool now; the notification's name, when it has one, wins.
    const QString accepted = textOf(*response, "name");
    if (!accepted.isEmpty())
        _name = accepted;
    // The accept only queues work; _startWaiting sets _waiting before changed fires, so the screen
    // shows the wait and _busy stays true.
    _startWaiting();
    _message = t.genWaiting();
    emit changed();
}

void GenerateToolView::_startWaiting() {
    // Any earlier wait is cancelled first, then the counter is bumped. The timer compares its
    // captured number with _wait, so a timer holding 3 after _wait became 4 does nothing.
    _stopWaiting();
    _waiting = true;
    const int wait = ++_wait;
    _context.timers.singleShot(kTimeoutMs, this, [this, wait] {
        if (wait == _wait && _waiting)
            _onTimeout();
    });
    // Subscribed per wait and removed by _stopWaiting, so repeated waits do not stack
    // subscriptions.
    _context.backend.on(QLatin1String(kGenerated), this, &GenerateToolView::_onGenerated);
}

void GenerateToolView::_stopWaiting() {
    if (!_waiting)
        return;
    _waiting = false;
    // Bumping the counter disarms the pending timer's callback for this wait.
    ++_wait;
    _context.backend.off(QLatin1String(kGenerated), this, &GenerateToolView::_onGenerated);
}

void GenerateToolView::_onGenerated(const QVariantMap& params) {
    // A notification that comes with no wait pending (already timed out, left or regenerated) is
    // ignored.
    if (!_waiting)
        return;
    _stopWaiting();
    const S& t = texts();
    if (isTrue(params.value(QStringLiteral("ok")))) {
        // name wins over tool_name; when both are empty, the name from the accept reply is kept.
        QString name = textOf(params, "name");
        if (name.isEmpty())
            name = textOf(params, "tool_name");
        if (!name.isEmpty())
            _name = name;
        _success = true;
        const QString path = textOf(params, "html_path");
        // The message names the output file only when the notification gives an html_path.
        _message =
            path.isEmpty() ? t.toolGeneratedOk2(_name) : t.toolGeneratedWithPath(_name, path);
        if (_context.reloadCatalogue)
            _context.reloadCatalogue();
        CapsuleAPI::notify(t.genToolOk());
    } else {
        QString error = errorOf(params);
        if (error.isEmpty())
            error = t.genFailed();
        _message = t.genFailedWithErr(error);
        const QString reason = textOf(params, "reason");
        if (!reason.isEmpty())
            _message += QLatin1Char('\n') + reason;
        const QString suggestion = textOf(params, "suggestion");
        if (!suggestion.isEmpty())
            _message += QLatin1Char('\n') + t.genSuggestion() + QStringLiteral(": ") + suggestion;
        CapsuleAPI::error(error);
    }
    _end();
}

void GenerateToolView::_onTimeout() {
    _stopWaiting();
    _message = texts().genTimeout();
    CapsuleAPI::error(_message);
    _end();
}

void GenerateToolView::_end() {
    // Callers that end a wait stop it first, so here _busy is cleared; the accept path emits
    // changed itself and never reaches this point.
    if (!_waiting)
        _busy = false;
    emit changed();
}

void GenerateToolView::submitClarification() {
    // Runs only after a clarification round has left questions and while no request is running.
    if (_busy || _questions.isEmpty())
        return;
    QVariantMap clarify;
    const QString answer = _answer.trimmed();
    // The whole answer goes to every question; a blank answer sends no clarify map at all but
    // still sends the round.
    if (!answer.isEmpty())
        for (const QString& q : std::as_const(_questions))
            clarify.insert(q, answer);
    _questions.clear();
    _answer.clear();
    _busy = true;
    CapsuleAPI::loading(_pipeline ? texts().genLoadingPipe() : texts().genLoadingTool());
    emit changed();
    // _round is sent as the round being answered; the reply sets the next one.
    _doGenerate(_clarifiedDescription, clarify, _round);
}

void GenerateToolView::cancelClarification() {
    // Only the questions and the answer are cleared; _round and _clarifiedDescription stay until a
    // later clarification reply overwrites them.
    _questions.clear();
    _answer.clear();
    emit changed();
}

void GenerateToolView::tryNow() {
    // Needs a successful run with a name, and an openTool handler in the context.
    if (canTryNow() && _context.openTool)
        _context.openTool(_name);
}

void GenerateToolView::copyMessage() {
    _copier.copy(_message);
}

void GenerateToolView::leave() {
    // Unlike regenerate, leave keeps the message and the description and emits nothing.
    _stopWaiting();
    _busy = false;
}

void GenerateToolView::regenerate() {
    _stopWaiting();
    _message.clear();
    _name.clear();
    // The description is cleared too, returning the screen to an empty form.
    _description.clear();
    _success = false;
    _busy = false;
    emit changed();
}

} // namespace ks
