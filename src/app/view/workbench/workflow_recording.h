#pragma once

#include "workbench_texts.h"

#include <QObject>
#include <QVariantMap>
#include <functional>

namespace ks {

class BackendClient;
class TimerSource;

// The desktop recording while it runs: the backend records, this follows it. It lives as long
// as the workbench window object (not its screen), so a recording goes on being shown and can
// be stopped while the workbench is closed. While recording it asks `workflow.record_status`
// every kPollMs for the live step count, shows "录制中 · n 步" with a stop button on the capsule,
// and notices when the recording ended without it (Ctrl+Alt+Q in the recorder).
class WorkflowRecording : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
public:
    static constexpr int kPollMs = 2000;
    // The capsule's stop button.
    static QString stopButtonId() { return QStringLiteral("record_stop"); }
    using CapsuleSink = std::function<void(const QVariantMap& command)>;
    using ButtonHook = std::function<void(const QString& id, std::function<void()> action)>;
    using Result = std::function<void(const QVariantMap& response)>;

    // `capsule` receives the capsule commands and `button` (un)sets the capsule button's
    // action; by default the native window's capsule commands and CapsuleAPI.
    WorkflowRecording(BackendClient& backend, TimerSource& timers, WorkbenchTexts texts,
                      CapsuleSink capsule = {}, ButtonHook button = {}, QObject* parent = nullptr);
    ~WorkflowRecording() override;

    bool recording() const { return _recording; }
    int stepCount() const { return _steps; }

    // The backend started recording (or was found recording, with `steps` so far): follow it.
    void begin(int steps = 0);
    // Asks the backend to stop; `done` gets the answer ({ok:false, error} when it failed).
    // Also when the capsule's button stops it: `stopped` then carries the answer.
    Q_INVOKABLE void stop(Result done = {});

    // The backend's strict call as a map: a failure is {ok:false, error:text}.
    static void call(BackendClient& backend, const QString& method, const QVariantMap& params,
                     QObject* context, Result done);

signals:
    void changed();
    // The recording was stopped (from anywhere); the backend's answer to record_stop.
    void stopped(const QVariantMap& response);
    // The recording ended without a stop from here; the last record_status answer.
    void endedElsewhere(const QVariantMap& status);

private:
    void _poll(int generation);
    void _finish(const QVariantMap& outcome, bool ok);
    void _showPill();

    BackendClient& _backend;
    TimerSource& _timers;
    WorkbenchTexts _texts;
    CapsuleSink _capsule;
    ButtonHook _button;
    bool _recording = false;
    bool _stopping = false;
    int _steps = 0;
    // Each recording's polls stop with it.
    int _generation = 0;
};

} // namespace ks
