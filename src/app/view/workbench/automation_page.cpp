/*
 * Drives the automation page from backend RPC replies: a workflow list, the recording state taken
 * from a WorkflowRecording follower (shared or owned), replay, and an editor for one opened
 * workflow's steps. Every request goes through _rpc, and each reply callback updates members and
 * emits listChanged, recordingChanged, playingChanged or editorChanged so the view re-reads the
 * properties. Step screenshots are fetched one at a time in step order and written to files in a
 * temporary directory made when first needed. Each fetch is tagged with _editorGeneration, so
 * replies for an editor since closed or reopened are dropped. Reordering steps changes the local
 * list at once and then sends it, while toggling and deleting change it only after the reply, and
 * only if the same workflow is still open.
 */
#include "automation_page.h"

#include "app/core/backend/backend_client.h"
#include "flash_tips.h"
#include "workflow_recording.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace ks {

namespace {

// Keys of the reply map read by isOk and errorOr; _afterEndedElsewhere also writes kOk to turn a
// status into a stop reply.
const QString kOk = QStringLiteral("ok");
const QString kError = QStringLiteral("error");

// Only a boolean true counts as success, so a reply with no ok key is a failure.
bool isOk(const QVariantMap& response) {
    return response.value(kOk) == QVariant(true);
}

// Prefers the reply's own error text and falls back only when it is missing or empty, e.g.
// {ok:false} yields the fallback.
QString errorOr(const QVariantMap& response, const QString& fallback) {
    const QString error = response.value(kError).toString();
    return error.isEmpty() ? fallback : error;
}

// A step is disabled only when its enabled value equals false, so a step with no enabled key
// counts as enabled.
bool stepEnabled(const QVariantMap& step) {
    return step.value(QStringLiteral("enabled")) != QVariant(false);
}

// Fixed notation with two decimals: 0.4567 becomes "0.46", and a missing value becomes "0.00".
QString coordinate(const QVariant& v) {
    return QString::number(v.toDouble(), 'f', 2);
}

} // namespace

// Uses the given follower when there is one, else makes one; a null clock falls back to the
// current local date and time, and the snack is built with kSnackMs and parented to the page.
AutomationPage::AutomationPage(BackendClient& backend, TimerSource& timers, WorkbenchTexts texts,
                               WorkflowRecording* recording, Clock now, QObject* parent)
    : QObject(parent), _backend(backend), _timers(timers), _texts(texts), _recording(recording),
      _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })),
      _snack(new FlashTips(timers, kSnackMs, this)) {
    // The owned follower lives in _ownRecording and is destroyed with the page, while _recording
    // always points at whichever follower is in use.
    if (!_recording) {
        _ownRecording = std::make_unique<WorkflowRecording>(_backend, _timers, _texts);
        _recording = _ownRecording.get();
    }
    // Follower changes are forwarded as recordingChanged, and both a stop made here and a
    // recording ended elsewhere end up in _afterStop.
    connect(_recording, &WorkflowRecording::changed, this, &AutomationPage::recordingChanged);
    connect(_recording, &WorkflowRecording::stopped, this, &AutomationPage::_afterStop);
    connect(_recording, &WorkflowRecording::endedElsewhere, this,
            &AutomationPage::_afterEndedElsewhere);
}

// Cuts the follower's connections to this page first, because a shared follower can outlive the
// page; the QPointer is already null if the follower is gone.
AutomationPage::~AutomationPage() {
    if (_recording)
        disconnect(_recording, nullptr, this, nullptr);
}

QObject* AutomationPage::snackObject() const {
    return _snack;
}

// Each backend request of the page goes through WorkflowRecording::call with this page as context,
// and done receives the reply map.
void AutomationPage::_rpc(const QString& method, const QVariantMap& params,
                          std::function<void(const QVariantMap&)> done) {
    WorkflowRecording::call(_backend, method, params, this, std::move(done));
}

void AutomationPage::_showSnack(const QString& text) {
    _snack->show(text);
}

// False with no follower, including a shared one already destroyed, which the QPointer turns into
// null.
bool AutomationPage::recording() const {
    return _recording && _recording->recording();
}

int AutomationPage::recordedSteps() const {
    return _recording ? _recording->stepCount() : 0;
}

// Fills the live step count into the recordingLive text, "0" when there is no follower.
QString AutomationPage::recordingLine() const {
    return _texts.text(QStringLiteral("recordingLive"), QString::number(recordedSteps()));
}

// ---------------------------------------------------------------- the list

void AutomationPage::ensureLoaded() {
    // The first call loads the list; later calls do nothing, so refreshing needs loadWorkflows
    // itself.
    if (_loaded)
        return;
    _loaded = true;
    loadWorkflows();
    // A recording this program did not start (or lost track of when it restarted) still runs
    // in the backend: it is shown, and can be stopped, like one started here.
    if (recording())
        return;
    // If the backend reports a recording the follower isn't tracking, the follower is begun with
    // the backend's step_count so the live count continues from there.
    _rpc(QStringLiteral("workflow.record_status"), {}, [this](const QVariantMap& status) {
        if (status.value(QStringLiteral("recording")) == QVariant(true) && _recording &&
            !_recording->recording())
            _recording->begin(status.value(QStringLiteral("step_count")).toInt());
    });
}

// On a failed reply the old list stays, but _loading is still cleared and listChanged emitted so
// the view stops showing loading.
void AutomationPage::loadWorkflows() {
    _rpc(QStringLiteral("workflow.list"), {}, [this](const QVariantMap& response) {
        if (isOk(response)) {
            _workflows.clear();
            // Items that are not maps are skipped.
            for (const QVariant& item : response.value(QStringLiteral("items")).toList())
                if (item.typeId() == QMetaType::QVariantMap)
                    _workflows << item;
        }
        _loading = false;
        emit listChanged();
    });
}

QVariantList AutomationPage::cards() const {
    QVariantList out;
    // The clock is read once so every card's time is formatted against the same now.
    const QDateTime now = _now();
    for (const QVariant& v : _workflows) {
        const QVariantMap item = v.toMap();
        QString name = item.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            name = _texts.text(QStringLiteral("unnamed"));
        const int count = item.value(QStringLiteral("step_count")).toInt();
        // The meta line fills the step count and the formatted update time into workflowMeta, e.g.
        // 5 steps updated today at 09:05 give "5" and "09:05".
        out << QVariantMap{
            {QStringLiteral("id"), item.value(QStringLiteral("id")).toString()},
            {QStringLiteral("name"), name},
            {QStringLiteral("meta"),
             _texts.text(QStringLiteral("workflowMeta"))
                 .arg(QString::number(count),
                      formatTimestamp(item.value(QStringLiteral("updatedAt")), now))}};
    }
    return out;
}

// Nothing is zero-padded, so 3 March at 09:05 gives "Workflow 33_95".
QString AutomationPage::recordingName(const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("Workflow %1%2_%3%4")
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

// updatedAt is read as seconds since the epoch, possibly fractional, and shown in local time; the
// 1e13 upper bound keeps seconds times 1000 well inside the qint64 range for llround.
QString AutomationPage::formatTimestamp(const QVariant& updatedAt, const QDateTime& now) {
    bool ok = false;
    const double seconds = updatedAt.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e13)
        return {};
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0))).toLocalTime();
    // A time on today's local date shows as hours and minutes such as "09:05"; any other date, in
    // any year, shows month/day without padding, such as "11/14".
    if (when.date() == now.date())
        return when.toString(QStringLiteral("HH:mm"));
    return QStringLiteral("%1/%2").arg(when.date().month()).arg(when.date().day());
}

// ---------------------------------------------------------------- recording

void AutomationPage::startRecording() {
    // Ignored while a recording runs; the follower begins only after the backend confirms the
    // start, and a failure shows the backend's error or the startFailed text.
    if (recording())
        return;
    _rpc(QStringLiteral("workflow.record_start"), {{QStringLiteral("name"), recordingName(_now())}},
         [this](const QVariantMap& response) {
             if (isOk(response)) {
                 if (_recording)
                     _recording->begin();
             } else {
                 _showSnack(errorOr(response, _texts.text(QStringLiteral("startFailed"))));
             }
         });
}

// Stopping is left to the follower; the page reacts to its stopped signal in _afterStop.
void AutomationPage::stopRecording() {
    if (_recording)
        _recording->stop();
}

// On success it reports the step count, reloads the list and opens the editor on the new workflow
// when the reply names one.
void AutomationPage::_afterStop(const QVariantMap& response) {
    if (!isOk(response)) {
        _showSnack(errorOr(response, _texts.text(QStringLiteral("stopFailed"))));
        return;
    }
    _showSnack(_texts.text(QStringLiteral("recordDone"),
                           QString::number(response.value(QStringLiteral("step_count")).toInt())));
    loadWorkflows();
    const QString id = response.value(QStringLiteral("workflow_id")).toString();
    if (!id.isEmpty())
        openEditor(id);
}

void AutomationPage::_afterEndedElsewhere(const QVariantMap& status) {
    // Ended by the recorder's own hotkey: the same as a stop here, when the backend says
    // what the recording became.
    QVariantMap response = status;
    // The status carries no ok flag, so success is taken from the presence of workflow_id; without
    // one nothing is shown, not even a failure snack.
    response.insert(kOk, status.contains(QStringLiteral("workflow_id")));
    if (isOk(response))
        _afterStop(response);
}

// ---------------------------------------------------------------- replay and deletion

void AutomationPage::playWorkflow(const QString& workflowId) {
    // One replay at a time: a call while one runs, or with an empty id, does nothing.
    if (_playing || workflowId.isEmpty())
        return;
    _playing = true;
    emit playingChanged();
    _rpc(QStringLiteral("workflow.play"), {{QStringLiteral("workflow_id"), workflowId}},
         [this](const QVariantMap& response) {
             // The playing flag is cleared on every reply, failed or not, before the result is
             // reported.
             _playing = false;
             emit playingChanged();
             if (!isOk(response)) {
                 _showSnack(errorOr(response, _texts.text(QStringLiteral("playFailed"))));
                 return;
             }
             // With no errors the snack gives the replayed count; otherwise it gives the number of
             // errors, e.g. a list of two gives "2".
             const QVariantList errors = response.value(QStringLiteral("errors")).toList();
             if (errors.isEmpty())
                 _showSnack(_texts.text(
                     QStringLiteral("playDone"),
                     QString::number(response.value(QStringLiteral("replayed")).toInt())));
             else
                 _showSnack(
                     _texts.text(QStringLiteral("playFailures"), QString::number(errors.size())));
         });
}

void AutomationPage::playOpenWorkflow() {
    // The id is empty when no editor is open, and playWorkflow then ignores it.
    playWorkflow(_workflowId());
}

void AutomationPage::deleteWorkflow(const QString& workflowId) {
    // The reply is not looked at: the editor closes if it shows the deleted workflow, and the list
    // is reloaded either way to show the backend's state.
    _rpc(QStringLiteral("workflow.delete"), {{QStringLiteral("workflow_id"), workflowId}},
         [this, workflowId](const QVariantMap&) {
             if (_workflowId() == workflowId)
                 closeEditor();
             loadWorkflows();
         });
}

// ---------------------------------------------------------------- the editor

QString AutomationPage::_workflowId() const {
    return _openWorkflow.value(QStringLiteral("id")).toString();
}

void AutomationPage::openEditor(const QString& workflowId) {
    // A failed reply, or one without a workflow map, leaves the current editor as it is.
    _rpc(QStringLiteral("workflow.get"), {{QStringLiteral("workflow_id"), workflowId}},
         [this](const QVariantMap& response) {
             const QVariant workflow = response.value(QStringLiteral("workflow"));
             if (!isOk(response) || workflow.typeId() != QMetaType::QVariantMap)
                 return;
             // Only map steps are kept; clearing the screenshot cache and bumping the generation
             // makes pending replies from the previous opening drop out.
             _openWorkflow = workflow.toMap();
             _steps.clear();
             for (const QVariant& s : _openWorkflow.value(QStringLiteral("steps")).toList())
                 if (s.typeId() == QMetaType::QVariantMap)
                     _steps << s;
             _shots.clear();
             ++_editorGeneration;
             emit editorChanged();
             _loadStepScreenshots();
         });
}

// Bumping the generation also ends any screenshot chain still running for the closed workflow.
void AutomationPage::closeEditor() {
    _openWorkflow.clear();
    _steps.clear();
    _shots.clear();
    ++_editorGeneration;
    emit editorChanged();
}

void AutomationPage::_loadStepScreenshots() {
    _loadNextScreenshot(0, _editorGeneration);
}

void AutomationPage::_loadNextScreenshot(int from, int generation) {
    // Finds the first step from index from whose screenshot path is not yet in _shots, requests it
    // and returns; the reply resumes the walk at the next index, so each chain has at most one
    // request out, and steps sharing a path are fetched once.
    for (int i = from; i < _steps.size(); ++i) {
        const QString path =
            _steps.at(i).toMap().value(QStringLiteral("screenshotBefore")).toString();
        if (path.isEmpty() || _shots.contains(path))
            continue;
        _rpc(QStringLiteral("workflow.screenshot"), {{QStringLiteral("path"), path}},
             [this, path, i, generation](const QVariantMap& response) {
                 // A reply from an earlier opening is dropped and its chain ends here.
                 if (generation != _editorGeneration)
                     return;
                 QString file;
                 const QString data = response.value(QStringLiteral("image_base64")).toString();
                 if (isOk(response) && !data.isEmpty()) {
                     // The directory is made on the first image and reused for the page's
                     // lifetime; each file takes the next number, e.g. the third saved image is
                     // shot-3.png.
                     if (!_shotDir)
                         _shotDir = std::make_unique<QTemporaryDir>();
                     const QString name =
                         _shotDir->filePath(QStringLiteral("shot-%1.png").arg(++_shotFiles));
                     QFile out(name);
                     // The path maps to a file URL only when the directory is valid and decoded
                     // bytes were written; otherwise it maps to an empty string.
                     if (_shotDir->isValid() && out.open(QIODevice::WriteOnly) &&
                         out.write(QByteArray::fromBase64(data.toLatin1())) > 0)
                         file = QUrl::fromLocalFile(name).toString();
                 }
                 // A missing screenshot is remembered, so it is not asked for again.
                 _shots.insert(path, file);
                 emit editorChanged();
                 _loadNextScreenshot(i + 1, generation);
             });
        return;
    }
}

QString AutomationPage::editorName() const {
    const QString name = _openWorkflow.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? _texts.text(QStringLiteral("unnamed")) : name;
}

// Counts enabled steps among all loaded ones, e.g. 3 of 5 enabled gives "3" and "5" for the
// enabledSteps text.
QString AutomationPage::enabledLine() const {
    int enabled = 0;
    for (const QVariant& s : _steps)
        enabled += stepEnabled(s.toMap()) ? 1 : 0;
    return _texts.text(QStringLiteral("enabledSteps"))
        .arg(QString::number(enabled), QString::number(_steps.size()));
}

// Maps a step type to a translated label, an icon name and a color role from the table; an empty
// type counts as click.
QVariantMap AutomationPage::kindOf(const QString& type) const {
    struct Kind {
        const char* type;
        const char* label;
        const char* icon;
        const char* color;
    };
    static const Kind kinds[] = {
        {"click", "kindClick", "mouse", "stepClick"},
        {"double_click", "kindDoubleClick", "mouse", "stepClick"},
        {"right_click", "kindRightClick", "mouse", "stepRightClick"},
        {"input_text", "kindInputText", "keyboard", "stepInput"},
        {"key_press", "kindKeyPress", "commandKey", "stepKey"},
        {"scroll", "kindScroll", "arrowsVertical", "stepScroll"},
        {"drag", "kindDrag", "arrowsHorizontal", "stepDrag"},
        {"wait", "kindWait", "hourglass", "stepOther"},
    };
    const QString t = type.isEmpty() ? QStringLiteral("click") : type;
    for (const Kind& k : kinds)
        if (t == QLatin1String(k.type))
            return {{QStringLiteral("label"), _texts.text(QLatin1String(k.label))},
                    {QStringLiteral("icon"), QLatin1String(k.icon)},
                    {QStringLiteral("colorRole"), QLatin1String(k.color)}};
    // An unknown type keeps its own text as the label, with the code icon and the stepOther role.
    return {{QStringLiteral("label"), t},
            {QStringLiteral("icon"), QStringLiteral("code")},
            {QStringLiteral("colorRole"), QStringLiteral("stepOther")}};
}

// Click types show x and y as given plus the relative position to two decimals, e.g. x 120, y 45,
// relX 0.5, relY 0.45 give "(120, 45)  " followed by the relativePosition text and "0.50, 0.45";
// drag, wait and unknown types get an empty description.
QString AutomationPage::stepDescription(const QVariantMap& step) const {
    const QString type = step.value(QStringLiteral("type")).toString();
    if (type.isEmpty() || type == QLatin1String("click") || type == QLatin1String("double_click") ||
        type == QLatin1String("right_click"))
        return QStringLiteral("(%1, %2)  %3 %4, %5")
            .arg(step.value(QStringLiteral("x")).toString(),
                 step.value(QStringLiteral("y")).toString(),
                 _texts.text(QStringLiteral("relativePosition")),
                 coordinate(step.value(QStringLiteral("relX"))),
                 coordinate(step.value(QStringLiteral("relY"))));
    if (type == QLatin1String("input_text")) {
        // A password entry was never stored: say how many keys it was instead.
        if (step.value(QStringLiteral("masked")) == QVariant(true))
            return _texts.text(QStringLiteral("maskedInput"),
                               QString::number(step.value(QStringLiteral("keyCount")).toInt()));
        const QString text = step.value(QStringLiteral("text")).toString();
        // Text longer than 30 characters is cut to its first 30 followed by "...".
        return text.size() > 30 ? text.left(30) + QStringLiteral("...") : text;
    }
    if (type == QLatin1String("key_press"))
        return step.value(QStringLiteral("key")).toString();
    // Only a positive scrollDelta reads as scroll up; zero, negative or missing reads as scroll
    // down.
    if (type == QLatin1String("scroll"))
        return _texts.text(step.value(QStringLiteral("scrollDelta")).toDouble() > 0
                               ? QStringLiteral("scrollUp")
                               : QStringLiteral("scrollDown"));
    return {};
}

// y over screenHeight, clamped to 0..1, so y 270 on a screen 1080 high gives 0.25; a missing or
// non-finite y, or a height that is missing or not positive, gives 0.5.
double AutomationPage::shotFocus(const QVariantMap& step) {
    const double height = step.value(QStringLiteral("screenHeight")).toDouble();
    bool hasY = false;
    const double y = step.value(QStringLiteral("y")).toDouble(&hasY);
    if (!hasY || !(height > 0) || !std::isfinite(y))
        return 0.5;
    return std::clamp(y / height, 0.0, 1.0);
}

// Falls back to 9/16 for a missing, non-positive or non-finite size and otherwise clamps to
// 0.1..10; 1920 by 1080 gives 0.5625.
double AutomationPage::shotAspect(const QVariantMap& step) {
    const double width = step.value(QStringLiteral("screenWidth")).toDouble();
    const double height = step.value(QStringLiteral("screenHeight")).toDouble();
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return 9.0 / 16.0;
    return std::clamp(height / width, 0.1, 10.0);
}

// Each card starts from kindOf's map and adds the step's own fields; screenshot stays empty until
// the chain stores a file, and the chain's editorChanged makes the view read it again.
QVariantList AutomationPage::stepCards() const {
    QVariantList out;
    for (int i = 0; i < _steps.size(); ++i) {
        const QVariantMap step = _steps.at(i).toMap();
        QVariantMap card = kindOf(step.value(QStringLiteral("type")).toString());
        const QString shot = step.value(QStringLiteral("screenshotBefore")).toString();
        card.insert(QStringLiteral("id"), step.value(QStringLiteral("id")).toString());
        // Step numbers are 1-based.
        card.insert(QStringLiteral("number"),
                    _texts.text(QStringLiteral("stepNumber"), QString::number(i + 1)));
        card.insert(QStringLiteral("enabled"), stepEnabled(step));
        card.insert(QStringLiteral("windowTitle"),
                    step.value(QStringLiteral("windowTitle")).toString());
        card.insert(QStringLiteral("description"), stepDescription(step));
        card.insert(QStringLiteral("ocrText"), step.value(QStringLiteral("ocrText")).toString());
        card.insert(QStringLiteral("screenshot"), _shots.value(shot));
        card.insert(QStringLiteral("shotFocus"), shotFocus(step));
        card.insert(QStringLiteral("shotAspect"), shotAspect(step));
        out << card;
    }
    return out;
}

void AutomationPage::moveStep(int from, int to) {
    // from must be a step index and to a slot from 0 to the step count, where to equal to the
    // count means after the last step.
    if (from < 0 || from >= _steps.size() || to < 0 || to > _steps.size())
        return;
    // Taking the step out shifts later slots down by one: moving step 0 to slot 3 of 5 puts it at
    // index 2, before the old step 3; dropping on its own slot or the next one is no move.
    if (from < to)
        --to;
    if (from == to)
        return;
    const QVariant step = _steps.takeAt(from);
    _steps.insert(to, step);
    emit editorChanged();
    // The local order changes at once, and the whole step list is then sent to the backend.
    _syncStepOrder();
}

// Does nothing while no workflow is open; the reply is not looked at.
void AutomationPage::_syncStepOrder() {
    const QString id = _workflowId();
    if (id.isEmpty())
        return;
    _rpc(QStringLiteral("workflow.save"),
         {{QStringLiteral("workflow_id"), id},
          {QStringLiteral("updates"), QVariantMap{{QStringLiteral("steps"), _steps}}}},
         [](const QVariantMap&) {});
}

// Sends the current order and shows saved at once, without waiting for the reply.
void AutomationPage::save() {
    _syncStepOrder();
    _showSnack(_texts.text(QStringLiteral("saved")));
}

void AutomationPage::toggleStep(const QString& stepId, bool enabled) {
    // The open workflow's id is captured now; the reply's content isn't checked, and the local
    // step changes only if that workflow is still open.
    const QString id = _workflowId();
    _rpc(QStringLiteral("workflow.step_update"),
         {{QStringLiteral("workflow_id"), id},
          {QStringLiteral("step_id"), stepId},
          {QStringLiteral("updates"), QVariantMap{{QStringLiteral("enabled"), enabled}}}},
         [this, id, stepId, enabled](const QVariantMap&) {
             if (_workflowId() != id)
                 return;
             for (QVariant& s : _steps) {
                 QVariantMap step = s.toMap();
                 if (step.value(QStringLiteral("id")).toString() == stepId) {
                     step.insert(QStringLiteral("enabled"), enabled);
                     s = step;
                 }
             }
             emit editorChanged();
         });
}

void AutomationPage::deleteStep(const QString& stepId) {
    const QString id = _workflowId();
    _rpc(QStringLiteral("workflow.step_delete"),
         {{QStringLiteral("workflow_id"), id}, {QStringLiteral("step_id"), stepId}},
         [this, id, stepId](const QVariantMap&) {
             if (_workflowId() != id)
                 return;
             // Walks backward so a removal doesn't shift entries still to check; every step with
             // that id is removed.
             for (qsizetype i = _steps.size() - 1; i >= 0; --i)
                 if (_steps.at(i).toMap().value(QStringLiteral("id")).toString() == stepId)
                     _steps.removeAt(i);
             emit editorChanged();
         });
}

} // namespace ks
