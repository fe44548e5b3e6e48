// The capsule bar's state machine with scriptable window operations and time moved by hand:
// commands, shapes, the window-operation order, the corner morph, hover, clicks and content.
#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_process_shell_model.h"
#include "app/capsule/bar/capsule_radius_morph.h"
#include "app/capsule/bar/pipe_service.h"
#include "channel/capsule_frame.h"
#include "support/manual_timer_source.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <limits>
#include <memory>

using namespace ks;

namespace {

// Records every window operation; answers at once, or holds the answers until told.
class FakeWindowOps final : public CapsuleWindowOps {
public:
    QStringList calls;
    bool hold = false;
    double centerX = 960;
    std::deque<Done> held;

    void setWindowSize(double w, double h, Done done) override {
        calls << QStringLiteral("size %1x%2").arg(w).arg(h);
        answer(std::move(done));
    }
    void setTopCenter(Done done) override {
        calls << QStringLiteral("topCenter");
        answer(std::move(done));
    }
    void setWindowBounds(double x, double y, double w, double h, Done done) override {
        calls << QStringLiteral("bounds %1,%2 %3x%4").arg(x).arg(y).arg(w).arg(h);
        answer(std::move(done));
    }
    void readCenterX(std::function<void(double, const QString&)> done) override {
        calls << QStringLiteral("centerX");
        done(centerX, {});
    }
    void show(Done done) override {
        calls << QStringLiteral("show");
        done({});
    }
    // Answers the oldest held operation.
    void release(const QString& error = {}) {
        QVERIFY(!held.empty());
        Done d = std::move(held.front());
        held.pop_front();
        d(error);
    }

private:
    void answer(Done done) {
        if (hold)
            held.push_back(std::move(done));
        else
            done({});
    }
};

QVariantMap cmd(std::initializer_list<std::pair<QString, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [k, v] : fields)
        m.insert(k, v);
    return m;
}

QVariantMap render(const QString& type) {
    return cmd({{"cmd", "render"}, {"type", type}});
}

} // namespace

class TstCapsuleProcessShell : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ManualTimerSource> _timers;
    std::unique_ptr<FakeWindowOps> _ops;
    bool _weatherOn = true;
    QStringList _traces;

    std::unique_ptr<CapsuleProcessShellModel> shell(PipeService* pipe = nullptr) {
        CapsuleProcessShellModel::Deps d;
        d.window = _ops.get();
        d.timers = _timers.get();
        d.clock = [this] {
            return qint64(_timers->now());
        };
        d.pipe = pipe;
        d.weatherOnLine = [this] {
            return _weatherOn;
        };
        d.now = [] {
            return QDateTime(QDate(2024, 3, 4), QTime(9, 5));
        };
        d.trace = [this](const QString& t) {
            _traces << t;
        };
        auto s = std::make_unique<CapsuleProcessShellModel>(d);
        s->start();
        advance(0);
        return s;
    }
    void advance(int ms) { _timers->advanceTo(_timers->now() + ms); }

private slots:
    void init() {
        _timers = std::make_unique<test::ManualTimerSource>();
        _ops = std::make_unique<FakeWindowOps>();
        _weatherOn = true;
        _traces.clear();
    }

    void startPlacesTheLineAtTheTopCentreAndShows() {
        auto s = shell();
        QCOMPARE(_ops->calls, (QStringList{"size 138x23", "topCenter", "centerX", "show"}));
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QVERIFY(s->breathingRunning());
        QVERIFY(!s->flowRunning());
        // From now on resizes keep the window centred at the top edge.
        s->_setShape(CapsuleShape::pill);
        QCOMPARE(_ops->calls.last(), QStringLiteral("bounds 790,0 340x56"));
        QVERIFY(_traces.contains("applyWindowSize target=340.0x56.0"));
    }

    void failedWindowSetUpIsTracedAndStillShows() {
        _ops->hold = true;
        auto s = shell();
        _ops->release(QStringLiteral("boom"));
        QCOMPARE(_ops->calls, (QStringList{"size 138x23", "show"}));
        QVERIFY(_traces.contains("initState err=boom"));
        // Without a known centre a resize goes through size + top centre.
        _ops->hold = false;
        s->_setShape(CapsuleShape::pill);
        QCOMPARE(_ops->calls.mid(2), (QStringList{"size 340x56", "topCenter"}));
    }

    // A timer object deleted while its callback is pending: the callback finds it cancelled
    // (and must not read the deleted object); a live timer beside it still fires once.
    void aDeletedTimerNeverFires() {
        QObject context;
        int goneFired = 0;
        int keptFired = 0;
        auto gone = std::make_unique<CancellableTimer>(_timers.get(), &context);
        CancellableTimer kept(_timers.get(), &context);
        gone->start(100, [&] { ++goneFired; });
        kept.start(100, [&] { ++keptFired; });
        gone.reset();
        advance(200);
        QCOMPARE(goneFired, 0);
        QCOMPARE(keptFired, 1);
        QVERIFY(!kept.isPending());
    }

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
    void revertTimes() {
        QFETCH(QVariantMap, command);
        QFETCH(int, revertMs);
        auto s = shell();
        s->_onPipeCommand(command);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        advance(revertMs - 1);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        advance(1);
        QCOMPARE(s->shape(), QStringLiteral("line"));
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
    void whatCancelsARevert() {
        QFETCH(QVariantMap, followUp);
        QFETCH(QString, shapeAfter5s);
        auto s = shell();
        s->_onPipeCommand(cmd({{"cmd", "render"}, {"type", "status"}, {"text", "saved"}}));
        advance(1000);
        s->_onPipeCommand(followUp);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        advance(4500);
        QCOMPARE(s->shape(), shapeAfter5s);
    }

    void renderWithoutTypeIsIdle() {
        auto s = shell();
        s->_onPipeCommand(render("carousel"));
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        s->_onPipeCommand(cmd({{"cmd", "render"}}));
        QCOMPARE(s->shape(), QStringLiteral("line"));
    }

    void hover() {
        auto s = shell();
        // Less than 120 ms does nothing.
        s->pointerEntered();
        advance(119);
        s->pointerExited();
        advance(500);
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QVERIFY(!s->hovered());
        // Longer opens the pill; leaving for 150 ms closes it again.
        s->pointerEntered();
        advance(120);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QVERIFY(s->hovered());
        s->pointerExited();
        advance(149);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        advance(1);
        QCOMPARE(s->shape(), QStringLiteral("line"));
    }

    void aPillOpenedByACommandStaysWhenThePointerLeaves() {
        auto s = shell();
        s->_onPipeCommand(render("carousel"));
        s->pointerEntered();
        advance(120);
        QVERIFY(s->hovered());
        s->pointerExited();
        advance(1000);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QVERIFY(!s->hovered());
    }

    void pressOnThePillCollapses() {
        auto s = shell();
        s->_onPipeCommand(render("executing"));
        s->pressedOnPill();
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QVERIFY(!s->hoverExpanded());
    }

    // Growing: resize first, then show the pill, bottom corners 11 -> 21 over 680 ms.
    void growingResizesFirstAndMorphs() {
        auto s = shell();
        _ops->calls.clear();
        _ops->hold = true;
        s->_setShape(CapsuleShape::pill);
        QCOMPARE(_ops->calls, QStringList{"bounds 790,0 340x56"});
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QCOMPARE(s->radiusBottom(), 11.0);
        _ops->release();
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QCOMPARE(s->radiusBottom(), 11.0);
        advance(336);
        const double mid = s->radiusBottom();
        const double expected = 11 + 10 * CapsuleRadiusMorph::curve(true, 336.0 / 680);
        QVERIFY2(qAbs(mid - expected) < 1e-9, qPrintable(QString::number(mid)));
        QVERIFY(mid > 11 && mid < 21.5);
        QCOMPARE(s->radiusTop(), 6.0);
        advance(680 - 336);
        QCOMPARE(s->radiusBottom(), 21.0);
        // The completed morph re-applies the target size: the same size, so nothing is sent.
        QCOMPARE(_ops->calls.size(), 1);
    }

    // Shrinking: the line first, then the window, corners straight to the line's.
    void shrinkingShowsTheLineFirst() {
        auto s = shell();
        s->_setShape(CapsuleShape::pill);
        advance(700);
        _ops->calls.clear();
        _ops->hold = true;
        s->_setShape(CapsuleShape::line);
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QCOMPARE(_ops->calls, QStringList{"bounds 891,0 138x23"});
        _ops->release();
        QCOMPARE(s->radiusBottom(), 11.0);
        // And the next growth morphs from 11 again.
        _ops->hold = false;
        s->_setShape(CapsuleShape::pill);
        QCOMPARE(s->radiusBottom(), 11.0);
        advance(680);
        QCOMPARE(s->radiusBottom(), 21.0);
    }

    // An overtaken request does not switch the display; operations keep their order.
    void anOvertakenRequestDoesNotSwitchTheDisplay() {
        auto s = shell();
        _ops->calls.clear();
        _ops->hold = true;
        s->_setShape(CapsuleShape::pill);
        s->_setShape(CapsuleShape::line);
        QCOMPARE(s->shape(), QStringLiteral("line"));
        _ops->release();
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QCOMPARE(_ops->calls, (QStringList{"bounds 790,0 340x56", "bounds 891,0 138x23"}));
        _ops->release();
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QVERIFY(s->windowQueue().idle());
    }

    void musicOpensOnlyFromTheLineAndUpdateMusicNeverChangesShape() {
        auto s = shell();
        s->_onPipeCommand(cmd({{"cmd", "update_music"}, {"title", "Song"}, {"playing", true}}));
        QCOMPARE(s->shape(), QStringLiteral("line"));
        QCOMPARE(s->musicTitle(), QStringLiteral("Song"));
        s->_onPipeCommand(cmd({{"cmd", "render"},
                               {"type", "music"},
                               {"title", "A \"B\""},
                               {"artist", "C"},
                               {"progress", 0.5},
                               {"playing", true}}));
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QCOMPARE(s->pillContent(), QStringLiteral("playing"));
        QVERIFY(s->flowRunning());
        const int ops = _ops->calls.size();
        s->_onPipeCommand(cmd({{"cmd", "render"}, {"type", "music"}, {"title", "Next"}}));
        QCOMPARE(_ops->calls.size(), ops);
        QCOMPARE(s->musicTitle(), QStringLiteral("Next"));
        QVERIFY(!s->playing()); // absent means false
        s->_onPipeCommand(cmd({{"cmd", "update_progress"}, {"progress", 1.7}}));
        QCOMPARE(s->musicProgress(), 1.7);
        QCOMPARE(s->musicProgressShown(), 1.0);
    }

    void contentPriority() {
        auto s = shell();
        QCOMPARE(s->pillContent(), QStringLiteral("overview"));
        s->_onPipeCommand(cmd({{"cmd", "render"}, {"type", "notify"}, {"text", "mail"}}));
        QCOMPARE(s->pillContent(), QStringLiteral("notification"));
        QCOMPARE(s->notifyTitle(), QStringLiteral("新消息"));
        s->_onPipeCommand(cmd({{"cmd", "render"}, {"type", "voice"}, {"text", "打开设置"}}));
        QCOMPARE(s->pillContent(), QStringLiteral("voice"));
        s->_onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", true}}));
        QCOMPARE(s->pillContent(), QStringLiteral("playing"));
        s->_onPipeCommand(render("executing"));
        QCOMPARE(s->pillContent(), QStringLiteral("executing"));
        QCOMPARE(s->executingText(), QStringLiteral("执行中..."));
        // A return to the line clears nothing: the next hover shows what the order selects.
        s->_onPipeCommand(render("result"));
        QCOMPARE(s->statusText(), QStringLiteral("已完成"));
        s->_onPipeCommand(render("idle"));
        s->_onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", false}}));
        s->pointerEntered();
        advance(120);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QCOMPARE(s->pillContent(), QStringLiteral("voice"));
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
    void outcomeShowsUntilTheLineReturns() {
        QFETCH(QVariantMap, command);
        QFETCH(bool, success);
        QFETCH(QString, line);
        auto s = shell();
        s->_onPipeCommand(cmd({{"cmd", "update_music"}, {"title", "Song"}, {"playing", true}}));
        s->_onPipeCommand(render("executing"));
        s->_onPipeCommand(command);
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QCOMPARE(s->pillContent(), QStringLiteral("status"));
        QCOMPARE(s->success(), success);
        QCOMPARE(s->statusLine(), line);
        advance(5000);
        QCOMPARE(s->shape(), QStringLiteral("line"));
        s->_onPipeCommand(cmd({{"cmd", "update_music"}, {"playing", false}}));
        s->pointerEntered();
        advance(120);
        QCOMPARE(s->pillContent(), QStringLiteral("overview"));
    }

    void overviewTexts() {
        auto s = shell();
        QCOMPARE(s->clockText(), QStringLiteral("09:05"));
        QCOMPARE(s->dateText(), QStringLiteral("周一 3/4"));
        QCOMPARE(CapsuleProcessShellModel::formatDate(QDateTime(QDate(2024, 11, 17), QTime())),
                 QStringLiteral("周日 11/17"));
        // No reading yet: no weather, not fine weather.
        QCOMPARE(s->weatherText(), QStringLiteral("—"));
        QCOMPARE(s->temperatureText(), QString());
        s->_onPipeCommand(cmd({{"cmd", "update"},
                               {"city", "杭州"},
                               {"weather", QVariantMap{{"temp", "18"}, {"desc", "多云"}}}}));
        QCOMPARE(s->weatherText(), QStringLiteral("多云"));
        QCOMPARE(s->temperature(), QStringLiteral("18"));
        QCOMPARE(s->temperatureText(), QStringLiteral("18°"));
        QCOMPARE(s->city(), QStringLiteral("杭州"));
        // A failed fetch replaces the old reading with none.
        s->_onPipeCommand(cmd({{"cmd", "update"},
                               {"city", "杭州"},
                               {"weather", QVariantMap{{"temp", "--"}, {"desc", ""}}}}));
        QCOMPARE(s->weatherText(), QStringLiteral("—"));
        QCOMPARE(s->temperatureText(), QString());
        QVERIFY(!s->lineShowsTemperature());
    }

    void temperatureOnTheLine() {
        auto s = shell();
        QVERIFY(!s->lineShowsTemperature()); // before the first weather data
        s->temperatureClicked();
        QCOMPARE(s->shape(), QStringLiteral("line"));
        s->_onPipeCommand(
            cmd({{"cmd", "render"}, {"type", "update"}, {"weather", QVariantMap{{"temp", 21}}}}));
        QVERIFY(s->lineShowsTemperature());
        s->temperatureClicked();
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        _weatherOn = false;
        QVERIFY(!s->lineShowsTemperature());
    }

    // Fields of the wrong JSON type count as absent instead of costing the link.
    void wrongFieldTypesAreIgnored() {
        auto s = shell();
        s->_onPipeCommand(cmd({{"cmd", "render"},
                               {"type", "status"},
                               {"text", 5},
                               {"duration", "soon"},
                               {"success", "yes"}}));
        QCOMPARE(s->shape(), QStringLiteral("pill"));
        QCOMPARE(s->statusText(), QString());
        QVERIFY(s->success());
        advance(5000);
        QCOMPARE(s->shape(), QStringLiteral("line"));
        s->_onPipeCommand(cmd({{"cmd", 3}}));
        s->_onPipeCommand(cmd({{"cmd", "render"}, {"type", "unknown"}}));
        QCOMPARE(s->shape(), QStringLiteral("line"));
    }

    // Music controls go back over the link; start connects it with the shell as handler.
    void musicButtonsAndCommandsTravelTheLink() {
        QTemporaryDir tmp;
        const QString name = tmp.filePath("cap.sock");
        QLocalServer server;
        QVERIFY(server.listen(name));
        PipeService pipe(name, _timers.get());
        auto s = shell(&pipe);
        QVERIFY(server.waitForNewConnection(3000));
        QLocalSocket* host = server.nextPendingConnection();
        QTRY_VERIFY(pipe.isConnected());
        s->musicButton(QStringLiteral("next"));
        s->musicButton(QStringLiteral("bogus"));
        host->write(CapsuleFrame::encode(R"({"cmd":"render","type":"carousel"})"));
        host->flush();
        QTRY_COMPARE(s->shape(), QStringLiteral("pill"));
        CapsuleFrameReader r;
        QList<QByteArray> got;
        QTRY_VERIFY([&] {
            r.append(host->readAll());
            while (auto b = r.next())
                got << *b;
            return got.size() >= 2;
        }());
        QCOMPARE(got, (QList<QByteArray>{R"({"cmd":"ready"})",
                                         R"({"cmd":"button_click","id":"next"})"}));
        s->stop();
        QVERIFY(!pipe.isConnected());
    }
};

QTEST_GUILESS_MAIN(TstCapsuleProcessShell)
#include "tst_capsule_process_shell.moc"
