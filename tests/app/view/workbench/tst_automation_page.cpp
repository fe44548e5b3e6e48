// The workbench's automation page against the fake backend, with time moved by hand: the list,
// a recording with its live count on the capsule and its three ways to end (the page, the
// capsule's button, the recorder's own hotkey), replay outcomes, and the step editor with its
// screenshots, reordering, switches and deletions.
#include "automation_page.h"
#include "flash_tips.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "workflow_recording.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

// Builds a step map for the fixtures. The id always overwrites any id in `more`. The type key is
// added only when `type` is non-empty, so `step("2", "")` yields a step with no type at all, which
// is how the default-kind cases are reached.
QVariantMap step(const QString& id, const QString& type, QVariantMap more = {}) {
    more.insert(QStringLiteral("id"), id);
    if (!type.isEmpty())
        more.insert(QStringLiteral("type"), type);
    return more;
}

// Collects the id of each step in list order. An entry that is not a map gives an empty string, so
// a malformed step still shows up as a position in the comparison.
QStringList ids(const QVariantList& steps) {
    QStringList out;
    for (const QVariant& s : steps)
        out << s.toMap().value(QStringLiteral("id")).toString();
    return out;
}

// A 1×1 PNG.
const char kPng[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                    "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

} // namespace

// Each test gets a fresh rig, a hand-driven clock and one `WorkflowRecording`. Every page built in
// that test shares the recording, so its state outlives any single page.
class TstAutomationPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Timers fire only when a test calls `advanceTo`, so polls and notice timeouts happen at
    // exactly the moments the tests choose.
    std::unique_ptr<test::ManualTimerSource> _clock;
    // Every capsule update the recording pushes is kept in arrival order, so tests can check the
    // full sequence and not just the final state.
    QList<QVariantMap> _capsule;
    // Capsule buttons keyed by id. An action registers a button and an empty action removes it, as
    // wired in `init`.
    QHash<QString, std::function<void()>> _buttons;
    // Owned here and handed to each page as a raw pointer. `cleanup` destroys it before the clock
    // and the rig it refers to.
    std::unique_ptr<WorkflowRecording> _recording;
    // The moment every page reads as "now" through the lambda in `page()`. It is why a recording
    // started here is named "Workflow 113_125".
    QDateTime _now{QDate(2026, 11, 3), QTime(12, 5)};

    // Builds a new page on each call. All pages share the rig's client, the manual clock and the
    // one recording, which is what lets a later page see a recording an earlier one started.
    std::unique_ptr<AutomationPage> page() {
        return std::make_unique<AutomationPage>(_rig->client, *_clock, WorkbenchTexts(true),
                                                _recording.get(), [this] { return _now; });
    }
    // Counts the requests the fake backend received for a method. It serves both to show a call
    // happened and to show nothing more was sent.
    int calls(const QString& method) const { return int(_rig->backend.requestsFor(method).size()); }
    // Returns the params of the most recent request for the method, or an empty map when there was
    // none.
    QVariantMap lastParams(const QString& method) const {
        const auto r = _rig->backend.requestsFor(method);
        return r.isEmpty() ? QVariantMap() : r.last().params;
    }
    // Flattens each capsule update to "type:text". An update with empty text therefore reads
    // "recording:", as checked after a stop.
    QStringList capsuleTexts() const {
        QStringList out;
        for (const QVariantMap& c : _capsule)
            out << c.value("type").toString() + ":" + c.value("text").toString();
        return out;
    }
    // Canned `workflow.get` answer used wherever the editor opens. s1 and s3 carry a
    // `screenshotBefore` path and s2 has none, so exactly two screenshot requests are expected.
    void threeSteps() {
        _rig->backend.respond(
            "workflow.get",
            {{"ok", true},
             {"workflow",
              QVariantMap{
                  {"id", "w1"},
                  {"name", "Workflow 1218_1"},
                  {"steps",
                   QVariantList{step("s1", "click", {{"screenshotBefore", "/a.png"}}),
                                step("s2", "input_text", {{"text", "hi"}}),
                                step("s3", "key_press",
                                     {{"key", "Return"}, {"screenshotBefore", "/b.png"}})}}}}});
    }

private slots:
    // The rig must be started before the recording is built, because the recording takes the rig's
    // client. The two callbacks stand in for the capsule's display and its buttons.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        _capsule.clear();
        _buttons.clear();
        _recording = std::make_unique<WorkflowRecording>(
            _rig->client, *_clock, WorkbenchTexts(true),
            [this](const QVariantMap& c) { _capsule << c; },
            [this](const QString& id, std::function<void()> action) {
                // An empty action is how the recording withdraws its stop button; the hash drops
                // the entry so tests can check it is gone after a recording ends.
                if (action)
                    _buttons.insert(id, std::move(action));
                else
                    _buttons.remove(id);
            });
    }
    // Tears down in reverse dependency order: the recording first, then the clock and the rig it
    // holds references to.
    void cleanup() {
        _recording.reset();
        _clock.reset();
        _rig.reset();
    }

    void recordingNames_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        // Month, day, hour and minute, each without a leading zero, joined as "MD_HM". The first
        // row therefore gives "15_93" and the second "113_125".
        QTest::newRow("5 January 09:03")
            << QDateTime(QDate(2026, 1, 5), QTime(9, 3)) << "Workflow 15_93";
        QTest::newRow("3 November 12:05")
            << QDateTime(QDate(2026, 11, 3), QTime(12, 5)) << "Workflow 113_125";
    }
    void recordingNames() {
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        // `recordingName` is static, so the naming rule is checked without building a page.
        QCOMPARE(AutomationPage::recordingName(now), name);
    }

    // A timestamp on the same day as `now` shows as "HH:mm", dropping fractional seconds. Another
    // day shows as "M/D" without leading zeros.
    void timestamps() {
        const QDateTime now(QDate(2026, 12, 18), QTime(15, 0));
        const double today = QDateTime(QDate(2026, 12, 18), QTime(9, 7)).toSecsSinceEpoch();
        const double march = QDateTime(QDate(2025, 3, 9), QTime(9, 7)).toSecsSinceEpoch();
        QCOMPARE(AutomationPage::formatTimestamp(today + 0.4, now), QStringLiteral("09:07"));
        QCOMPARE(AutomationPage::formatTimestamp(march, now), QStringLiteral("3/9"));
        // A null, zero, negative or non-numeric timestamp all yield an empty string.
        for (const QVariant& none : {QVariant(), QVariant(0), QVariant(-5), QVariant("x")})
            QCOMPARE(AutomationPage::formatTimestamp(none, now), QString());
    }

    void descriptionsAndKinds() {
        auto p = page();
        // A 31-character text is cut to its first 30 characters plus "...".
        const QString long31 = QString(31, QLatin1Char('a'));
        // A click shows its absolute point, then its relative point to two decimals. A step
        // without a type is described as a click, with missing relative values shown as 0.00. A
        // masked input shows only its key count. The sign of `scrollDelta` picks the direction:
        // positive is up, negative is down. A drag has no description.
        const QList<std::pair<QVariantMap, QString>> cases{
            {step("1", "click", {{"x", 10}, {"y", 20}, {"relX", 0.25}, {"relY", 0.5}}),
             "(10, 20)  相对位置 0.25, 0.50"},
            {step("2", "", {{"x", 1}, {"y", 2}}), "(1, 2)  相对位置 0.00, 0.00"},
            {step("3", "input_text", {{"text", long31}}), QString(30, QLatin1Char('a')) + "..."},
            {step("4", "input_text", {{"masked", true}, {"keyCount", 6}}),
             "密码输入（6 个按键，未记录）"},
            {step("5", "key_press", {{"key", "ctrl+s"}}), "ctrl+s"},
            {step("6", "scroll", {{"scrollDelta", 2}}), "向上滚动"},
            {step("7", "scroll", {{"scrollDelta", -1}}), "向下滚动"},
            {step("8", "drag"), ""},
        };
        for (const auto& [s, text] : cases)
            QCOMPARE(p->stepDescription(s), text);
        // The focus is `y / screenHeight`, so 270/1080 gives 0.25. It is capped at 1.0, so
        // 5000/1080 gives 1.0. A step without a screen height, or one with no y, falls back to
        // 0.5.
        const QList<std::pair<QVariantMap, double>> focus{
            {step("1", "click", {{"y", 270}, {"screenHeight", 1080}}), 0.25},
            {step("2", "click", {{"y", 5000}, {"screenHeight", 1080}}), 1.0},
            {step("3", "click", {{"y", 1000}}), 0.5},
            {step("4", "input_text", {{"screenHeight", 1080}}), 0.5},
        };
        for (const auto& [s, at] : focus)
            QCOMPARE(AutomationPage::shotFocus(s), at);
        // The aspect is height over width, so 768/1024 gives 0.75. Without a screen size it falls
        // back to 9/16.
        QCOMPARE(AutomationPage::shotAspect(
                     step("5", "click", {{"screenWidth", 1024}, {"screenHeight", 768}})),
                 0.75);
        QCOMPARE(AutomationPage::shotAspect(step("6", "click")), 9.0 / 16.0);
        // An empty type resolves to the click kind. An unknown type echoes its own name as the
        // label and gets the "code" icon.
        QCOMPARE(p->kindOf("").value("label").toString(), QStringLiteral("点击"));
        QCOMPARE(p->kindOf("scroll").value("colorRole").toString(), QStringLiteral("stepScroll"));
        QCOMPARE(p->kindOf("teleport").value("label").toString(), QStringLiteral("teleport"));
        QCOMPARE(p->kindOf("teleport").value("icon").toString(), QStringLiteral("code"));
    }

    void theListLoadsOnceAndShowsItsCards() {
        const double earlier = QDateTime(QDate(2026, 3, 9), QTime(8, 0)).toSecsSinceEpoch();
        // The item has no name, so its card reads "未命名". Its `updatedAt` falls on another day than
        // the page's "now", so the meta uses the month/day form after the step count.
        const QVariantMap first{{"id", "w1"}, {"step_count", 4}, {"updatedAt", earlier}};
        // The non-map item is dropped, leaving a single card.
        _rig->backend.respond("workflow.list",
                              {{"ok", true}, {"items", QVariantList{first, "not a map"}}});
        auto p = page();
        // `loading` is already true before any request is made.
        QVERIFY(p->loading());
        p->ensureLoaded();
        // A second `ensureLoaded` is ignored, so only one `workflow.list` request goes out.
        p->ensureLoaded();
        QTRY_VERIFY(!p->loading());
        QCOMPARE(calls("workflow.list"), 1);
        QCOMPARE(p->cards().size(), 1);
        QCOMPARE(p->cards().first().toMap().value("name").toString(), QStringLiteral("未命名"));
        QCOMPARE(p->cards().first().toMap().value("meta").toString(), QStringLiteral("4 步 · 3/9"));
        // A failed reload keeps the list it had, with no indicator.
        _rig->backend.respond("workflow.list", {{"ok", false}, {"error", "坏了"}});
        QSignalSpy changed(p.get(), &AutomationPage::listChanged);
        p->loadWorkflows();
        // `listChanged` fires even when the reload fails, so the test waits on the signal, not on
        // the cards, before checking the old list is kept.
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!p->loading());
        QCOMPARE(p->cards().size(), 1);
    }

    void aRecordingShowsItsCountOnThePageAndTheCapsuleAndStopsFromThePage() {
        _rig->backend.respond("workflow.record_start", {{"ok", true}});
        _rig->backend.respond("workflow.record_status", {{"recording", true}, {"step_count", 3}});
        _rig->backend.respond("workflow.record_stop",
                              {{"ok", true}, {"step_count", 3}, {"workflow_id", "w1"}});
        _rig->backend.respond("workflow.list", {{"ok", true}, {"items", QVariantList{}}});
        threeSteps();
        auto p = page();
        p->startRecording();
        QTRY_VERIFY(p->recording());
        // The record_start request carries the name built from the page's "now".
        QCOMPARE(lastParams("workflow.record_start").value("name").toString(),
                 QStringLiteral("Workflow 113_125"));
        // The capsule shows zero steps at once, before any status poll has been answered.
        QCOMPARE(capsuleTexts(), QStringList{"recording:录制中 · 0 步"});
        QVERIFY(_buttons.contains(WorkflowRecording::stopButtonId()));
        // No status poll is sent at start; the first goes out only when the clock reaches
        // `kPollMs`.
        QCOMPARE(calls("workflow.record_status"), 0);
        _clock->advanceTo(WorkflowRecording::kPollMs);
        QTRY_COMPARE(p->recordedSteps(), 3);
        QCOMPARE(p->recordingLine(), QStringLiteral("正在录制 3 步操作…"));
        QCOMPARE(capsuleTexts().last(), QStringLiteral("recording:录制中 · 3 步"));
        // One poll loop: the next comes two seconds after the answer.
        _clock->advanceTo(2 * WorkflowRecording::kPollMs);
        // Exactly two polls by `2 * kPollMs` shows that each answer schedules a single next poll,
        // with no extra timers piling up.
        QTRY_COMPARE(calls("workflow.record_status"), 2);

        // The record_stop answer supplies the step count for the notice and the workflow id the
        // editor opens. The list is reloaded and the stop button is withdrawn.
        p->stopRecording();
        QTRY_VERIFY(!p->recording());
        QTRY_VERIFY(p->editorOpen());
        QCOMPARE(p->snack().text(), QStringLiteral("录制完成，共 3 步"));
        QCOMPARE(lastParams("workflow.get").value("workflow_id").toString(), QStringLiteral("w1"));
        QTRY_COMPARE(calls("workflow.list"), 1);
        QVERIFY(!_buttons.contains(WorkflowRecording::stopButtonId()));
        // After the start update and the three-step update, the capsule is cleared and then gets a
        // status line with the summary.
        QCOMPARE(capsuleTexts().mid(2), (QStringList{"recording:", "status:录制完成，共 3 步"}));
        // No poll after the end.
        const int polls = calls("workflow.record_status");
        _clock->advanceTo(10 * WorkflowRecording::kPollMs);
        // The wait lets any poll the clock may have triggered reach the backend before the count
        // is compared.
        QTest::qWait(50);
        QCOMPARE(calls("workflow.record_status"), polls);
    }

    void theCapsuleButtonStopsItAndAPageMadeLaterShowsTheRecording() {
        _rig->backend.respond("workflow.record_start", {{"ok", true}});
        _rig->backend.respond("workflow.record_stop",
                              {{"ok", true}, {"step_count", 1}, {"workflow_id", "w1"}});
        _rig->backend.respond("workflow.list", {{"ok", true}, {"items", QVariantList{}}});
        threeSteps();
        {
            auto first = page();
            first->startRecording();
            QTRY_VERIFY(first->recording());
        }
        // The workbench was closed and opened again: the new page sees the recording.
        auto p = page();
        // A page built during a recording reports it immediately, without waiting for any request.
        QVERIFY(p->recording());
        // Calls the registered action just as the capsule's button would. The page still receives
        // the outcome, even though it did not start the recording.
        _buttons.value(WorkflowRecording::stopButtonId())();
        QTRY_VERIFY(!p->recording());
        QCOMPARE(calls("workflow.record_stop"), 1);
        QTRY_VERIFY(p->editorOpen());
        // The count comes from the record_stop answer (1), not from the three steps in the
        // `workflow.get` fixture.
        QCOMPARE(p->snack().text(), QStringLiteral("录制完成，共 1 步"));
    }

    void aRecordingAlreadyRunningInTheBackendIsFollowed() {
        _rig->backend.respond("workflow.list", {{"ok", true}, {"items", QVariantList{}}});
        _rig->backend.respond("workflow.record_status", {{"recording", true}, {"step_count", 5}});
        auto p = page();
        // Loading the page also asks `record_status`. A "recording" answer makes the page follow
        // that recording, with the capsule line and stop button, just as if it had been started
        // here.
        p->ensureLoaded();
        QTRY_VERIFY(p->recording());
        QCOMPARE(p->recordedSteps(), 5);
        QCOMPARE(capsuleTexts(), QStringList{"recording:录制中 · 5 步"});
        QVERIFY(_buttons.contains(WorkflowRecording::stopButtonId()));
        // Not asked again while it is followed.
        auto again = page();
        again->ensureLoaded();
        QTRY_COMPARE(calls("workflow.list"), 2);
        QCOMPARE(calls("workflow.record_status"), 1);
    }

    void aRecordingEndedByTheHotkeyOpensWhatItBecame() {
        _rig->backend.respond("workflow.record_start", {{"ok", true}});
        // A status answer that says recording has ended and names a workflow finishes the
        // recording on the poll alone. No record_stop is sent, and the editor opens on w1.
        _rig->backend.respond("workflow.record_status", {{"ok", true},
                                                         {"recording", false},
                                                         {"step_count", 2},
                                                         {"workflow_id", "w1"},
                                                         {"stopped_by_hotkey", true}});
        _rig->backend.respond("workflow.list", {{"ok", true}, {"items", QVariantList{}}});
        threeSteps();
        auto p = page();
        p->startRecording();
        QTRY_VERIFY(p->recording());
        _clock->advanceTo(WorkflowRecording::kPollMs);
        QTRY_VERIFY(!p->recording());
        QTRY_VERIFY(p->editorOpen());
        QCOMPARE(p->snack().text(), QStringLiteral("录制完成，共 2 步"));
        QCOMPARE(calls("workflow.record_stop"), 0);
        QCOMPARE(capsuleTexts().last(), QStringLiteral("status:录制完成，共 2 步"));
    }

    void failuresBecomeNotices_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("notice");
        // An `error` string in the answer becomes the notice. Without one, a fixed fallback is
        // used. A successful play reports its failure count when `errors` is non-empty, and
        // otherwise its `replayed` count.
        QTest::newRow("start, with the reason")
            << "workflow.record_start" << QVariantMap{{"ok", false}, {"error", "未设置 DISPLAY"}}
            << "未设置 DISPLAY";
        QTest::newRow("start, without one")
            << "workflow.record_start" << QVariantMap{{"ok", false}} << "Start failed";
        QTest::newRow("play, failed")
            << "workflow.play" << QVariantMap{{"ok", false}} << "Play failed";
        QTest::newRow("play, two failures")
            << "workflow.play"
            << QVariantMap{{"ok", true}, {"replayed", 1}, {"errors", QVariantList{"a", "b"}}}
            << "执行完成，2 项失败";
        QTest::newRow("play, done")
            << "workflow.play"
            << QVariantMap{{"ok", true}, {"replayed", 3}, {"errors", QVariantList{}}}
            << "执行完成，共 3 步";
    }
    void failuresBecomeNotices() {
        QFETCH(QString, method);
        QFETCH(QVariantMap, answer);
        QFETCH(QString, notice);
        _rig->backend.respond(method, answer, 30);
        auto p = page();
        if (method == QLatin1String("workflow.play")) {
            p->playWorkflow("w1");
            QVERIFY(p->playing());
            // While playing, a second play request sends nothing, which is why `calls` stays at 1.
            p->playWorkflow("w1"); // hidden while playing: nothing more
            QTRY_VERIFY(!p->playing());
            QCOMPARE(calls(method), 1);
            QCOMPARE(lastParams(method).value("workflow_id").toString(), QStringLiteral("w1"));
        } else {
            // A refused start shows a notice and leaves the page out of the recording state.
            p->startRecording();
            QTRY_VERIFY(p->snack().visible());
            QVERIFY(!p->recording());
        }
        QTRY_COMPARE(p->snack().text(), notice);
        // Notices stay two seconds.
        _clock->advanceTo(_clock->now() + AutomationPage::kSnackMs - 1);
        QVERIFY(p->snack().visible());
        _clock->advanceTo(_clock->now() + 1);
        QVERIFY(!p->snack().visible());
    }

    void theEditorLoadsEachScreenshotOnce() {
        threeSteps();
        // The answer depends on the request: only /a.png returns an image, and any other path is
        // refused.
        _rig->backend.respondWith("workflow.screenshot", [](const FakeBackend::Request& r) {
            if (r.params.value("path") == QLatin1String("/a.png"))
                return std::optional<QVariantMap>({{"ok", true}, {"image_base64", kPng}});
            return std::optional<QVariantMap>({{"ok", false}, {"error", "截图不存在"}});
        });
        auto p = page();
        p->openEditor("w1");
        // Two entries are reached even though /b.png is refused, and each path is asked for only
        // once.
        QTRY_COMPARE(p->screenshots().size(), 2);
        QCOMPARE(calls("workflow.screenshot"), 2);
        QCOMPARE(p->editorName(), QStringLiteral("Workflow 1218_1"));
        // Steps without an `enabled` key count as enabled, giving 3/3.
        QCOMPARE(p->enabledLine(), QStringLiteral("已启用 3/3 步"));
        const QVariantList cards = p->stepCards();
        QCOMPARE(cards.at(0).toMap().value("number").toString(), QStringLiteral("第 1 步"));
        QCOMPARE(cards.at(0).toMap().value("label").toString(), QStringLiteral("点击"));
        // The card holds a file URL. Reading that local file back and finding the PNG signature
        // shows the base64 image was decoded and written to disk.
        const QString file = QUrl(cards.at(0).toMap().value("screenshot").toString()).toLocalFile();
        QFile shot(file);
        QVERIFY(shot.open(QIODevice::ReadOnly));
        QVERIFY(shot.readAll().startsWith("\x89PNG"));
        // The refused /b.png leaves the third card with no screenshot.
        QCOMPARE(cards.at(2).toMap().value("screenshot").toString(), QString());
        // Going back empties the editor; opening again asks anew.
        p->closeEditor();
        QVERIFY(!p->editorOpen());
        QVERIFY(p->screenshots().isEmpty());
        QVERIFY(p->steps().isEmpty());
    }

    void editingChangesWhatTheBackendKeeps() {
        threeSteps();
        // Every screenshot is refused, so the editor is exercised without any images.
        _rig->backend.respond("workflow.screenshot", {{"ok", false}});
        for (const char* m :
             {"workflow.save", "workflow.step_update", "workflow.step_delete", "workflow.delete"})
            _rig->backend.respond(m, {{"ok", true}});
        _rig->backend.respond("workflow.list", {{"ok", true}, {"items", QVariantList{}}});
        auto p = page();
        p->openEditor("w1");
        QTRY_COMPARE(p->steps().size(), 3);

        // Step 1 below step 3 (old 0, new 3) lands at position 2; the whole list is sent.
        p->moveStep(0, 3);
        QCOMPARE(ids(p->steps()), (QStringList{"s2", "s3", "s1"}));
        // Each move is sent as a `workflow.save` whose `updates.steps` holds the entire reordered
        // list.
        QTRY_COMPARE(calls("workflow.save"), 1);
        QCOMPARE(ids(lastParams("workflow.save").value("updates").toMap().value("steps").toList()),
                 (QStringList{"s2", "s3", "s1"}));
        // Moving index 2 to 0 puts s1 first again and sends the second save.
        p->moveStep(2, 0);
        QCOMPARE(ids(p->steps()), (QStringList{"s1", "s2", "s3"}));

        // The "已保存" notice shows at once, before the third save request has been answered.
        p->save();
        QCOMPARE(p->snack().text(), QStringLiteral("已保存"));
        QTRY_COMPARE(calls("workflow.save"), 3);

        // The toggle sends a `step_update` carrying only the `enabled` field. Both the enabled
        // count and the card follow the change.
        p->toggleStep("s2", false);
        QTRY_COMPARE(p->enabledLine(), QStringLiteral("已启用 2/3 步"));
        QCOMPARE(lastParams("workflow.step_update"),
                 (QVariantMap{{"workflow_id", "w1"},
                              {"step_id", "s2"},
                              {"updates", QVariantMap{{"enabled", false}}}}));
        QCOMPARE(p->stepCards().at(1).toMap().value("enabled"), QVariant(false));

        p->deleteStep("s3");
        QTRY_COMPARE(ids(p->steps()), (QStringList{"s1", "s2"}));
        QCOMPARE(lastParams("workflow.step_delete").value("step_id").toString(),
                 QStringLiteral("s3"));

        // Deleting the open workflow closes the editor and reloads the list.
        p->deleteWorkflow("w1");
        QTRY_VERIFY(!p->editorOpen());
        // The count is 1 because nothing earlier in this test loaded the list.
        QTRY_COMPARE(calls("workflow.list"), 1);
    }
};

// Creates the Qt application and runs every private slot, with `init` before and `cleanup` after
// each one.
QTEST_MAIN(TstAutomationPage)
#include "tst_automation_page.moc"
