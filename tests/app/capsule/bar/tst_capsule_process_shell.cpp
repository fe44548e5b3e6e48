// The capsule bar as a whole, with scriptable window operations and time moved by hand: what
// each command of the main process does to the content and the shape, timed reverts, hover
// and clicks against commands, and the link the model connects.
#include "app/capsule/bar/capsule_process_shell_model.h"
#include "app/capsule/bar/pipe_service.h"
#include "capsule_bar_rig.h"
#include "channel/capsule_frame.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

using namespace ks;

namespace {

// Builds a command map from key/value pairs in the form the pipe delivers. QMap::insert replaces
// an existing key, so a repeated key keeps its last value.
QVariantMap cmd(std::initializer_list<std::pair<QString, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [k, v] : fields)
        m.insert(k, v);
    return m;
}

// Shorthand for a render command that has only a type, such as render("carousel").
QVariantMap render(const QString& type) {
    return cmd({{"cmd", "render"}, {"type", type}});
}

} // namespace

// Drives the whole bar through the model's command handler and pointer slots on a rig whose timers
// move only when advance() is called. Each test reads the resulting shape, content, window
// operations and traces.
class TstCapsuleProcessShell : public QObject {
    Q_OBJECT

    // A started bar whose window has been placed.
    std::unique_ptr<test::CapsuleBarRig> bar(PipeService* pipe = nullptr) {
        // A null pipe leaves the bar without a link. The shell and shape tests pass nothing here,
        // and only the link test passes a PipeService.
        auto b = std::make_unique<test::CapsuleBarRig>(pipe);
        b->start();
        return b;
    }

private slots:
    // Each row pairs a command with the milliseconds after which its pill folds back to the line.
    // Status, result and error rows expect 5000 and notify 8000, and a duration field in seconds
    // replaces the default. The value 2.9 expects 2000, so fractional seconds are dropped rather
    // than rounded.
    void revertTimes_data() {
        QTest::addColumn<QVariantMap>("command");
        QTest::addColumn<int>("revertMs");
        QTest::newRow("status") << cmd({{"cmd", "render"}, {"type", "status"}, {"text", "ok"}})
                                << 5000;
        QTest::newRow("status 2 s")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"duration", 2}}) << 2000;
        QTest::newRow("notify") << cmd({{"cmd", "render"}, {"type", "notify"}, {"text", "hi"}})
                                << 8000;
        QTest::newRow("result") << render("result") << 5000;
        QTest::newRow("error") << render("error") << 5000;
        // Whatever number comes through the pipe: clamped, never undefined or overflowing.
        const int longest = (std::numeric_limits<int>::max() / 1000) * 1000;
        // A limit is expected rather than an overflow. 3000000 s is 3e9 ms, which is above INT_MAX
        // (2147483647), so the revert is clamped to (2147483647 / 1000) * 1000 = 2147483000 ms.
        // The value 1e300 clamps to the same limit, and -1e300 clamps to 0.
        QTest::newRow("status, milliseconds beyond int")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"duration", 3000000}}) << longest;
        QTest::newRow("status, far beyond int")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"duration", 1e300}}) << longest;
        QTest::newRow("notify, far beyond int")
            << cmd({{"cmd", "render"}, {"type", "notify"}, {"duration", 1e300}}) << longest;
        QTest::newRow("status, far below int")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"duration", -1e300}}) << 0;
        QTest::newRow("status 2.9 s")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"duration", 2.9}}) << 2000;
    }
    // Checks both edges of the revert. At revertMs - 1 the pill is still there, and exactly
    // revertMs folds it.
    void revertTimes() {
        QFETCH(QVariantMap, command);
        QFETCH(int, revertMs);
        auto b = bar();
        // The command goes straight to the model's handler, so no socket or framing is involved
        // here.
        b->model._onPipeCommand(command);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->advance(revertMs - 1);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->advance(1);
        QCOMPARE(b->shape(), QStringLiteral("line"));
    }

    // A shape change cancels the pending revert; the update commands leave it running.
    void whatCancelsARevert_data() {
        QTest::addColumn<QVariantMap>("followUp");
        QTest::addColumn<QString>("shapeAfter5s");
        QTest::newRow("carousel") << render("carousel") << "pill";
        QTest::newRow("voice") << render("voice") << "pill";
        QTest::newRow("update") << cmd({{"cmd", "update"}, {"city", "Hangzhou"}}) << "line";
        QTest::newRow("render update") << render("update") << "line";
        QTest::newRow("update_music") << cmd({{"cmd", "update_music"}, {"title", "t"}}) << "line";
        QTest::newRow("update_progress")
            << cmd({{"cmd", "update_progress"}, {"progress", 0.4}}) << "line";
        QTest::newRow("music while open") << render("music") << "line";
    }
    // The status starts a 5000 ms revert, and the follow-up arrives 1000 ms later. Advancing
    // another 4500 ms reaches 5500 ms, past the original deadline, so the pill survives only if
    // the follow-up cancelled the revert.
    void whatCancelsARevert() {
        QFETCH(QVariantMap, followUp);
        QFETCH(QString, shapeAfter5s);
        auto b = bar();
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "status"}, {"text", "saved"}}));
        b->advance(1000);
        b->model._onPipeCommand(followUp);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->advance(4500);
        QCOMPARE(b->shape(), shapeAfter5s);
    }

    // A render without a type counts as idle and folds an open pill. The trace records idle rather
    // than an empty type.
    void renderWithoutTypeIsIdle() {
        auto b = bar();
        b->model._onPipeCommand(render("carousel"));
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->model._onPipeCommand(cmd({{"cmd", "render"}}));
        QCOMPARE(b->shape(), QStringLiteral("line"));
        // The trace names what was asked for.
        QVERIFY(b->traces.contains("render carousel"));
        QVERIFY(b->traces.contains("render idle"));
    }

    // Hovering a pill that a command opened marks it hovered after 120 ms. Leaving clears only the
    // hover state, because the pill was not opened by the hover.
    void aPillOpenedByACommandStaysWhenThePointerLeaves() {
        auto b = bar();
        b->model._onPipeCommand(render("carousel"));
        b->model.pointerEntered();
        b->advance(120);
        QVERIFY(b->shapes.hovered());
        b->model.pointerExited();
        b->advance(1000);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QVERIFY(!b->shapes.hovered());
    }

    // A press folds even a pill that a command opened, and it leaves no hover expansion behind.
    void pressOnThePillCollapses() {
        auto b = bar();
        b->model._onPipeCommand(render("executing"));
        b->model.pressedOnPill();
        QCOMPARE(b->shape(), QStringLiteral("line"));
        QVERIFY(!b->shapes.hoverExpanded());
    }

    // While a desktop recording runs its pill stays: a hide, a press, a timed status.
    void aRecordingHoldsThePillUntilItEnds() {
        // A recording pill survives a hide, a press, and a status whose 5 s revert has passed
        // after 6000 ms. The recording content stays selected throughout. Only a recording render
        // with recording false folds it and drops that content.
        auto b = bar();
        b->model._onPipeCommand(cmd({{"cmd", "render"},
                                     {"type", "recording"},
                                     {"text", "录制中 · 2 步"},
                                     {"recording", true}}));
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("recording"));
        QCOMPARE(b->content.recordingText(), QStringLiteral("录制中 · 2 步"));
        b->model._onPipeCommand(cmd({{"cmd", "hide"}}));
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->model.pressedOnPill();
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "status"}, {"text", "ok"}}));
        b->advance(6000);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("recording"));
        b->model._onPipeCommand(
            cmd({{"cmd", "render"}, {"type", "recording"}, {"recording", false}}));
        QCOMPARE(b->shape(), QStringLiteral("line"));
        QVERIFY(b->content.pillContent() != QStringLiteral("recording"));
    }

    // update_music fills in the music data while the shape stays the line. A render of music then
    // opens the pill with the flow animation. A second render of music while the pill is open
    // sends no window operation. Progress is stored raw as 1.7, while the shown value is capped at
    // 1.0.
    void musicOpensOnlyFromTheLineAndUpdateMusicNeverChangesShape() {
        auto b = bar();
        b->model._onPipeCommand(
            cmd({{"cmd", "update_music"}, {"title", "Song"}, {"playing", true}}));
        QCOMPARE(b->shape(), QStringLiteral("line"));
        QCOMPARE(b->content.musicTitle(), QStringLiteral("Song"));
        b->model._onPipeCommand(cmd({{"cmd", "render"},
                                     {"type", "music"},
                                     {"title", "A \"B\""},
                                     {"artist", "C"},
                                     {"progress", 0.5},
                                     {"playing", true}}));
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("playing"));
        QVERIFY(b->shapes.flowRunning());
        const int ops = b->ops.calls.size();
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "music"}, {"title", "Next"}}));
        QCOMPARE(b->ops.calls.size(), ops);
        QCOMPARE(b->content.musicTitle(), QStringLiteral("Next"));
        QVERIFY(!b->content.playing()); // absent means false
        b->model._onPipeCommand(cmd({{"cmd", "update_progress"}, {"progress", 1.7}}));
        QCOMPARE(b->content.musicProgress(), 1.7);
        QCOMPARE(b->content.musicProgressShown(), 1.0);
    }

    // The pill content follows a priority order as commands accumulate. Notify gets a default
    // title, and executing gets a default text. Each later kind of content outranks the ones
    // before it in this sequence.
    void contentPriority() {
        auto b = bar();
        QCOMPARE(b->content.pillContent(), QStringLiteral("overview"));
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "notify"}, {"text", "mail"}}));
        QCOMPARE(b->content.pillContent(), QStringLiteral("notification"));
        QCOMPARE(b->content.notifyTitle(), QStringLiteral("新消息"));
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "voice"}, {"text", "打开设置"}}));
        QCOMPARE(b->content.pillContent(), QStringLiteral("voice"));
        b->model._onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", true}}));
        QCOMPARE(b->content.pillContent(), QStringLiteral("playing"));
        b->model._onPipeCommand(render("executing"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("executing"));
        QCOMPARE(b->content.executingText(), QStringLiteral("执行中..."));
        // A return to the line clears nothing: the next hover shows what the order selects.
        b->model._onPipeCommand(render("result"));
        QCOMPARE(b->content.statusText(), QStringLiteral("已完成"));
        b->model._onPipeCommand(render("idle"));
        b->model._onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", false}}));
        // Idle folds the pill and stopped music drops the playing content. The voice text set
        // earlier is still held, so the hover selects voice over the overview.
        b->model.pointerEntered();
        b->advance(120);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("voice"));
    }

    // An outcome shows as the status content until the capsule folds back; then a hover
    // opens the overview again.
    void outcomeShowsUntilTheLineReturns_data() {
        QTest::addColumn<QVariantMap>("command");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("line");
        QTest::newRow("result") << cmd({{"cmd", "render"}, {"type", "result"}}) << true
                                << QStringLiteral("已完成");
        QTest::newRow("error") << cmd({{"cmd", "render"}, {"type", "error"}}) << false
                               << QStringLiteral("出错了");
        QTest::newRow("error with text")
            << cmd({{"cmd", "render"}, {"type", "error"}, {"text", "连接失败"}}) << false
            << QStringLiteral("连接失败");
        QTest::newRow("status failed")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"text", "x"}, {"success", false}})
            << false << QStringLiteral("x");
        QTest::newRow("status without text")
            << cmd({{"cmd", "render"}, {"type", "status"}, {"success", true}}) << true
            << QStringLiteral("已完成");
    }
    // An outcome takes the pill even while music plays and a task is executing. After 5000 ms it
    // folds back to the line. With the music stopped, the next hover selects the overview, so
    // neither the outcome nor the earlier executing content returns.
    void outcomeShowsUntilTheLineReturns() {
        QFETCH(QVariantMap, command);
        QFETCH(bool, success);
        QFETCH(QString, line);
        auto b = bar();
        b->model._onPipeCommand(
            cmd({{"cmd", "update_music"}, {"title", "Song"}, {"playing", true}}));
        b->model._onPipeCommand(render("executing"));
        b->model._onPipeCommand(command);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.pillContent(), QStringLiteral("status"));
        QCOMPARE(b->content.success(), success);
        QCOMPARE(b->content.statusLine(), line);
        b->advance(5000);
        QCOMPARE(b->shape(), QStringLiteral("line"));
        b->model._onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", false}}));
        b->model.pointerEntered();
        b->advance(120);
        QCOMPARE(b->content.pillContent(), QStringLiteral("overview"));
    }

    // A temperature click opens the pill only once weather data makes the line show a temperature.
    // Turning off the rig's weatherOn flag hides that temperature again.
    void temperatureOnTheLine() {
        auto b = bar();
        QVERIFY(!b->content.lineShowsTemperature()); // before the first weather data
        b->model.temperatureClicked();
        QCOMPARE(b->shape(), QStringLiteral("line"));
        b->model._onPipeCommand(
            cmd({{"cmd", "render"}, {"type", "update"}, {"weather", QVariantMap{{"temp", 21}}}}));
        QVERIFY(b->content.lineShowsTemperature());
        b->model.temperatureClicked();
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        b->weatherOn = false;
        QVERIFY(!b->content.lineShowsTemperature());
    }

    // Fields of the wrong JSON type count as absent instead of costing the link.
    void wrongFieldTypesAreIgnored() {
        // With every field of the wrong type, the status opens with empty text and the default
        // success of true. It folds after the default 5000 ms, because "soon" gives no duration. A
        // non-string cmd and an unknown render type are then ignored, and the line stays.
        auto b = bar();
        b->model._onPipeCommand(cmd({{"cmd", "render"},
                                     {"type", "status"},
                                     {"text", 5},
                                     {"duration", "soon"},
                                     {"success", "yes"}}));
        QCOMPARE(b->shape(), QStringLiteral("pill"));
        QCOMPARE(b->content.statusText(), QString());
        QVERIFY(b->content.success());
        b->advance(5000);
        QCOMPARE(b->shape(), QStringLiteral("line"));
        b->model._onPipeCommand(cmd({{"cmd", 3}}));
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "unknown"}}));
        QCOMPARE(b->shape(), QStringLiteral("line"));
    }

    // After stop() the bar no longer switches shape, and its timers are gone.
    void stopEndsTheBar() {
        // stop() runs while a 5 s revert is pending. It removes that revert and both animations,
        // so even 10000 ms later the pill is never folded.
        auto b = bar();
        b->model._onPipeCommand(cmd({{"cmd", "render"}, {"type", "status"}, {"text", "ok"}}));
        b->model.stop();
        QCOMPARE(b->shapes.pendingRevertCount(), 0);
        QVERIFY(!b->shapes.breathingRunning());
        QVERIFY(!b->shapes.flowRunning());
        b->advance(10000);
        QCOMPARE(b->shape(), QStringLiteral("pill"));
    }

    // Music controls and the sparkle tile go back over the link; start connects it with the
    // model as handler.
    void musicButtonsAndCommandsTravelTheLink() {
        // The temporary directory gives a fresh socket path. The test holds the server end, and
        // PipeService connects as the client, driven by its own manual timers.
        QTemporaryDir tmp;
        const QString name = tmp.filePath("cap.sock");
        QLocalServer server;
        QVERIFY(server.listen(name));
        test::ManualTimerSource linkTimers;
        PipeService pipe(name, linkTimers);
        auto b = bar(&pipe);
        QVERIFY(server.waitForNewConnection(3000));
        QLocalSocket* host = server.nextPendingConnection();
        QTRY_VERIFY(pipe.isConnected());
        b->model.musicButton(QStringLiteral("next"));
        b->model.musicButton(QStringLiteral("bogus"));
        // The server sends a length-framed JSON body, as the bar's link expects. The carousel
        // render arriving over the link opens the pill.
        host->write(CapsuleFrame::encode(R"({"cmd":"render","type":"carousel"})"));
        host->flush();
        QTRY_COMPARE(b->shape(), QStringLiteral("pill"));
        CapsuleFrameReader r;
        QList<QByteArray> got;
        // QTRY_VERIFY calls the lambda repeatedly. Each call drains whatever bytes have arrived
        // into the frame reader and collects every complete body into got, until two frames are
        // present.
        QTRY_VERIFY([&] {
            r.append(host->readAll());
            while (auto body = r.next())
                got << *body;
            return got.size() >= 2;
        }());
        // The first frame is the ready that the bar sends on connecting, and the second is the
        // next button. The bogus id produced no frame.
        QCOMPARE(got, (QList<QByteArray>{R"({"cmd":"ready"})",
                                         R"({"cmd":"button_click","id":"next"})"}));
        // The overview's sparkle tile asks the main process for the workbench; the pill folds.
        b->model.openMain();
        // Reading continues with the same reader and list, so frames split across reads are still
        // joined. This waits for the third frame, which openMain sends.
        QTRY_VERIFY([&] {
            r.append(host->readAll());
            while (auto body = r.next())
                got << *body;
            return got.size() >= 3;
        }());
        QCOMPARE(got.at(2), QByteArray(R"({"cmd":"button_click","id":"open_main"})"));
        // After sending open_main, the pill folds back to the line.
        QTRY_COMPARE(b->shape(), QStringLiteral("line"));
        // Stopping the model also closes the link, which the next check relies on.
        b->model.stop();
        QVERIFY(!pipe.isConnected());
    }
};

// Runs the test without a GUI application object. The moc include is needed because the test class
// is declared with Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TstCapsuleProcessShell)
#include "tst_capsule_process_shell.moc"
