#pragma once

#include "workbench_texts.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace ks {

class BackendClient;
class FlashTips;
class TimerSource;
class WorkflowRecording;

// The workbench's automation page: the workflows the backend recorded, a recording with its
// live step count, replay, deletion, and the step editor with each step's screenshot. Every
// call is the backend's strict one turned into a map ({ok:false, error} when it failed); the
// recording itself is followed by the longer-lived WorkflowRecording, so a page made anew
// while a recording runs shows it.
class AutomationPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY listChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(int recordedSteps READ recordedSteps NOTIFY recordingChanged)
    Q_PROPERTY(QString recordingLine READ recordingLine NOTIFY recordingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editorChanged)
    Q_PROPERTY(QString editorName READ editorName NOTIFY editorChanged)
    Q_PROPERTY(QString enabledLine READ enabledLine NOTIFY editorChanged)
    Q_PROPERTY(QVariantList steps READ stepCards NOTIFY editorChanged)
    Q_PROPERTY(QObject* snack READ snackObject CONSTANT)
public:
    static constexpr int kSnackMs = 2000;
    using Clock = std::function<QDateTime()>;

    // `recording`: the window's recording follower; none: the page keeps its own.
    AutomationPage(BackendClient& backend, TimerSource& timers, WorkbenchTexts texts,
                   WorkflowRecording* recording = nullptr, Clock now = {},
                   QObject* parent = nullptr);
    ~AutomationPage() override;

    bool loading() const { return _loading; }
    QVariantList cards() const;
    const QVariantList& workflows() const { return _workflows; }
    bool recording() const;
    int recordedSteps() const;
    QString recordingLine() const;
    bool playing() const { return _playing; }
    bool editorOpen() const { return !_openWorkflow.isEmpty(); }
    QString editorName() const;
    QString enabledLine() const;
    QVariantList stepCards() const;
    const QVariantList& steps() const { return _steps; }
    // Path → image file the view shows, or empty for "none" (asked, not available).
    const QHash<QString, QString>& screenshots() const { return _shots; }
    FlashTips& snack() { return *_snack; }
    Q_INVOKABLE QString text(const QString& key) const { return _texts.text(key); }

    // The page is drawn: the list loads the first time.
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void loadWorkflows();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void playWorkflow(const QString& workflowId);
    Q_INVOKABLE void playOpenWorkflow();
    Q_INVOKABLE void openEditor(const QString& workflowId);
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void deleteWorkflow(const QString& workflowId);
    // A step dragged from `from` to the slot before `to` (the slot count is steps + 1).
    Q_INVOKABLE void moveStep(int from, int to);
    Q_INVOKABLE void save();
    Q_INVOKABLE void toggleStep(const QString& stepId, bool enabled);
    Q_INVOKABLE void deleteStep(const QString& stepId);

    // "Workflow " + month, day, "_", hour, minute, without leading zeros.
    static QString recordingName(const QDateTime& now);
    // Hours and minutes for today, else month/day; empty for a missing or non-positive time.
    static QString formatTimestamp(const QVariant& updatedAt, const QDateTime& now);
    QString stepDescription(const QVariantMap& step) const;
    // Where the step's point lies down the screenshot (0 top, 1 bottom; 0.5 when the step has
    // none), and the screenshot's height over its width: a thumbnail shows the band around it.
    static double shotFocus(const QVariantMap& step);
    static double shotAspect(const QVariantMap& step);
    // {label, icon, colorRole} of a step kind.
    QVariantMap kindOf(const QString& type) const;

signals:
    void listChanged();
    void recordingChanged();
    void playingChanged();
    void editorChanged();

private:
    void _rpc(const QString& method, const QVariantMap& params,
              std::function<void(const QVariantMap&)> done);
    void _afterStop(const QVariantMap& response);
    void _afterEndedElsewhere(const QVariantMap& status);
    void _loadStepScreenshots();
    void _loadNextScreenshot(int from, int generation);
    void _syncStepOrder();
    void _showSnack(const QString& text);
    QString _workflowId() const;
    QObject* snackObject() const;

    BackendClient& _backend;
    TimerSource& _timers;
    WorkbenchTexts _texts;
    QPointer<WorkflowRecording> _recording;
    std::unique_ptr<WorkflowRecording> _ownRecording;
    Clock _now;
    FlashTips* _snack;
    bool _loaded = false;
    QVariantList _workflows;
    bool _loading = true;
    bool _playing = false;
    QVariantMap _openWorkflow;
    QVariantList _steps;
    QHash<QString, QString> _shots;
    // Each opening of the editor loads its own screenshots; a stale one stops.
    int _editorGeneration = 0;
    std::unique_ptr<QTemporaryDir> _shotDir;
    int _shotFiles = 0;
};

} // namespace ks
