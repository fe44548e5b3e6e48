/*
 * Tracks a workflow recording that the backend performs, mirroring it in the capsule as a pill
 * with a stop button. `begin` starts a poll of `workflow.record_status` every kPollMs and updates
 * the step count. `stop` asks `workflow.record_stop`. Both ways end in `_finish`, which clears the
 * button and pill, shows a status text and bumps `_generation` so that pending polls end.
 */
#include "workflow_recording.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/backend_client.h"
#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/timer_source.h"

#include <QFuture>
#include <QPointer>

namespace ks {

namespace {

QVariantMap recordingCommand(const QString& text, bool active) {
    return {{QStringLiteral("cmd"), QStringLiteral("render")},
            {QStringLiteral("type"), QStringLiteral("recording")},
            {QStringLiteral("text"), text},
            {QStringLiteral("recording"), active}};
}

} // namespace

WorkflowRecording::WorkflowRecording(BackendClient& backend, TimerSource& timers,
                                     WorkbenchTexts texts, CapsuleSink capsule, ButtonHook button,
                                     QObject* parent)
    : QObject(parent), _backend(backend), _timers(timers), _texts(texts),
      _capsule(std::move(capsule)), _button(std::move(button)) {
    // The default sink sends the command to the native capsule window and only logs failures.
    if (!_capsule)
        _capsule = [](const QVariantMap& command) {
            NativeWindow::sendCapsuleCommand(command).onFailed([](const std::exception& e) {
                KSLog::w(QStringLiteral("Recording: capsule command failed: ") +
                         QString::fromUtf8(e.what()));
            });
        };
    if (!_button)
        _button = [](const QString& id, std::function<void()> action) {
            CapsuleAPI::setButton(id, std::move(action));
        };
}

WorkflowRecording::~WorkflowRecording() {
    // A stop button left in place would call into a destroyed object, so it is cleared here.
    if (_recording)
        _button(stopButtonId(), {});
}

void WorkflowRecording::call(BackendClient& backend, const QString& method,
                             const QVariantMap& params, QObject* context, Result done) {
    // Failures are turned into the same map shape as answers, {ok: false, error}, so `done`
    // handles a single form.
    backend.rpc(
        method, params, context, [done](const QVariantMap& response) { done(response); },
        [done](const QString& error) {
            done({{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
        });
}

void WorkflowRecording::begin(int steps) {
    _recording = true;
    _stopping = false;
    _steps = steps;
    // Each begin gets a new generation. For example, if begin makes it 3, a later `_finish` makes
    // it 4, and any poll still carrying 3 returns without doing anything.
    const int generation = ++_generation;
    QPointer<WorkflowRecording> self(this);
    // The QPointer guards a button pressed after this object is gone.
    _button(stopButtonId(), [self] {
        if (self)
            self->stop();
    });
    _showPill();
    emit changed();
    _timers.singleShot(kPollMs, this, [this, generation] { _poll(generation); });
}

void WorkflowRecording::_showPill() {
    _capsule(recordingCommand(_texts.text(QStringLiteral("recordingPill"), QString::number(_steps)),
                              true));
}

void WorkflowRecording::_poll(int generation) {
    if (!_recording || generation != _generation)
        return;
    call(_backend, QStringLiteral("workflow.record_status"), {}, this,
         [this, generation](const QVariantMap& status) {
             // Answers that arrive while a stop is pending are ignored, so the stop's answer alone
             // ends the recording.
             if (!_recording || generation != _generation || _stopping)
                 return;
             // The backend no longer reports recording, so it ended elsewhere. It counts as a
             // success when the status carries a workflow_id.
             if (status.value(QStringLiteral("recording")) != QVariant(true)) {
                 _finish(status, status.value(QStringLiteral("workflow_id")).isValid());
                 emit endedElsewhere(status);
                 return;
             }
             const int steps = status.value(QStringLiteral("step_count")).toInt();
             // The pill is redrawn and listeners told only when the count actually changed.
             if (steps != _steps) {
                 _steps = steps;
                 _showPill();
                 emit changed();
             }
             _timers.singleShot(kPollMs, this, [this, generation] { _poll(generation); });
         });
}

void WorkflowRecording::stop(Result done) {
    // A second stop while one is pending is refused, as is a stop with no recording running.
    if (!_recording || _stopping) {
        if (done)
            done({{QStringLiteral("ok"), false},
                  {QStringLiteral("error"), _texts.text(QStringLiteral("notRecording"))}});
        return;
    }
    _stopping = true;
    call(_backend, QStringLiteral("workflow.record_stop"), {}, this,
         [this, done](const QVariantMap& response) {
             _finish(response, response.value(QStringLiteral("ok")) == QVariant(true));
             if (done)
                 done(response);
             emit stopped(response);
         });
}

void WorkflowRecording::_finish(const QVariantMap& outcome, bool ok) {
    // Whatever the answer, the recording is over for the user.
    _recording = false;
    _stopping = false;
    ++_generation;
    _button(stopButtonId(), {});
    _capsule(recordingCommand(QString(), false));
    const QString text =
        ok ? _texts.text(QStringLiteral("recordDone"),
                         QString::number(outcome.value(QStringLiteral("step_count")).toInt()))
           : outcome.value(QStringLiteral("error")).toString();
    // A failure with no error text shows no status at all.
    if (!text.isEmpty())
        _capsule({{QStringLiteral("cmd"), QStringLiteral("render")},
                  {QStringLiteral("type"), QStringLiteral("status")},
                  {QStringLiteral("text"), text},
                  {QStringLiteral("success"), ok}});
    // The final count comes from the outcome, which is 0 when the outcome has none.
    _steps = outcome.value(QStringLiteral("step_count")).toInt();
    emit changed();
}

} // namespace ks
