// The application-side window client against a scripted host end on a real channel hub.
#include "app/capsule/bar/capsule_native_window_ops.h"
#include "app/core/native_window.h"
#include "channel/method_channel.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <stdexcept>

using namespace ks;

namespace {

// One call as the scripted host received it: the channel it came in on, the method name and the
// arguments exactly as sent, so tests can check both the value and the type of each argument.
struct Seen {
    QString channel;
    QString method;
    QVariant args;
};

// Warnings caught by captureWarnings. init clears it, so each test counts only its own warnings,
// and the retry tests use its size to tell how many attempts have failed so far.
QStringList g_warnings;

// Installed once for the whole run, this handler replaces Qt's default one. It keeps only
// QtWarningMsg texts, so debug and info messages are neither recorded nor printed.
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg)
        g_warnings << msg;
}

// Runs the event loop through QTest::qWaitFor until the future finishes, for at most ms (3000 by
// default). It returns false on timeout, so a stuck call fails its QVERIFY instead of hanging the
// run.
template <typename T> bool finished(const QFuture<T>& f, int ms = 3000) {
    return QTest::qWaitFor([&] { return f.isFinished(); }, ms);
}

// The kind of failure a finished future carries; "" for success.
template <typename T> QString failureOf(QFuture<T> f) {
    // waitForFinished rethrows the exception stored in a failed future. A NativeWindowError
    // becomes its result's describe() text, such as "no handler" or "error E: broken". Any other
    // std::exception is prefixed with "exception: ", which lets tests tell a thrown action from a
    // host failure.
    try {
        f.waitForFinished();
        return {};
    } catch (const NativeWindowError& e) {
        return e.result().describe();
    } catch (const std::exception& e) {
        return QStringLiteral("exception: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

// init gives each test a fresh hub and binding. Hosts are installed per test, so a test that never
// calls installHosts exercises the path where no handler is registered.
class TstNativeWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ChannelHub> _hub;
    // Built in init on that test's hub. Declared after _hub, so the class's own destruction tears
    // it down before the hub.
    std::unique_ptr<NativeWindow::Binding> _window;
    // Every call that reached a scripted host, in arrival order. Tests read the last entry to see
    // which call came last, such as the restoring setAlwaysOnTop.
    std::vector<Seen> _seen;
    // What the host answers, by method; success with no value otherwise.
    QHash<QString, MethodResult> _answers;

    // Registers the Host side of channel with this test object as context. Each call is recorded
    // first and then answered from _answers by method name, falling back to success with no value.
    // Tests script a failure by setting _answers before they make the call.
    void installHost(const QString& channel) {
        _hub->setHandler(channel, ChannelSide::Host, this,
                         [this, channel](const MethodCall& call, const Reply& reply) {
                             _seen.push_back({channel, call.method, call.arguments});
                             reply(_answers.value(call.method, MethodResult::success()));
                         });
    }
    // Two channels are needed: setHitRegion goes out as "set" on the hitregion channel, and every
    // other operation uses the window channel.
    void installHosts() {
        installHost("kestrova/window");
        installHost("kestrova/hitregion");
    }
    // Renders each recorded call as method(compact JSON of its arguments), so the order of calls
    // and their arguments can be compared as one list. A call without arguments appears as
    // "setTopCenter()".
    QStringList methods() const {
        QStringList out;
        for (const Seen& s : _seen)
            out << s.method + "(" +
                       QJsonDocument::fromVariant(s.args).toJson(QJsonDocument::Compact) + ")";
        return out;
    }

private slots:
    // The message handler is process-wide, so installing it once here covers every test.
    void initTestCase() { qInstallMessageHandler(captureWarnings); }

    // The timer source is reset to null because a retry test points it at a ManualTimerSource that
    // lives on that test's stack. Without the reset, the next test would use a destroyed object.
    void init() {
        _hub = std::make_unique<ChannelHub>();
        _seen.clear();
        _answers.clear();
        g_warnings.clear();
        _window = std::make_unique<NativeWindow::Binding>(_hub.get());
        NativeWindow::setTimerSource(nullptr);
    }

    // Each row gives the key of a lambda in the ops table, plus the channel, method and arguments
    // the host must see. Some wire names differ from the call: getDesktopBounds sends
    // setDesktopBounds, stripLayeredStyle sends setLayered, and setHitRegion sends set.
    void eachOperationSendsItsMethodAndArguments_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("args");
        // Only the title is set here, so the other fields must arrive as defaults: empty strings,
        // success true, progress as the double 0.0, playing false and duration as the int 0.
        QTest::newRow("showCapsuleWindow music, only a title")
            << "music"
            << "kestrova/window"
            << "showCapsuleWindow"
            << QVariant(QVariantMap{{"type", "music"},
                                    {"title", "T"},
                                    {"artist", ""},
                                    {"text", ""},
                                    {"success", true},
                                    {"progress", 0.0},
                                    {"playing", false},
                                    {"duration", 0}});
        QTest::newRow("showCapsuleWindow everything") << "status"
                                                      << "kestrova/window"
                                                      << "showCapsuleWindow"
                                                      << QVariant(QVariantMap{{"type", "status"},
                                                                              {"title", "a"},
                                                                              {"artist", "b"},
                                                                              {"text", "c"},
                                                                              {"success", false},
                                                                              {"progress", 0.25},
                                                                              {"playing", true},
                                                                              {"duration", 3}});
        QTest::newRow("hideCapsuleWindow") << "hideCapsuleWindow"
                                           << "kestrova/window"
                                           << "hideCapsuleWindow" << QVariant();
        QTest::newRow("hideOffScreen") << "hideOffScreen"
                                       << "kestrova/window"
                                       << "hideOffScreen" << QVariant();
        QTest::newRow("showFromIdle") << "showFromIdle"
                                      << "kestrova/window"
                                      << "showFromIdle" << QVariant();
        QTest::newRow("setBlurHide") << "setBlurHide"
                                     << "kestrova/window"
                                     << "setBlurHide" << QVariant(QVariantMap{{"enabled", true}});
        // setClickThrough takes no argument and still sends enabled set to false.
        QTest::newRow("setClickThrough always off")
            << "setClickThrough"
            << "kestrova/window"
            << "setClickThrough" << QVariant(QVariantMap{{"enabled", false}});
        // The expected value is a null std::nullptr_t variant. Because it is not a map, only its
        // type id is compared, which tells it apart from an invalid QVariant.
        QTest::newRow("setWindowRegion null") << "setWindowRegion"
                                              << "kestrova/window"
                                              << "setWindowRegion" << QVariant::fromValue(nullptr);
        // The QRectF is built from the corners (10,20) and (110,50), so it reaches the host as x
        // 10, y 20, w 100 (110−10) and h 30 (50−20).
        QTest::newRow("setHitRegion")
            << "setHitRegion"
            << "kestrova/hitregion"
            << "set" << QVariant(QVariantMap{{"x", 10.0}, {"y", 20.0}, {"w", 100.0}, {"h", 30.0}});
        QTest::newRow("setTopCenter") << "setTopCenter"
                                      << "kestrova/window"
                                      << "setTopCenter" << QVariant();
        QTest::newRow("setWindowSize")
            << "setWindowSize"
            << "kestrova/window"
            << "setWindowSize" << QVariant(QVariantMap{{"w", 720.0}, {"h", 64.0}});
        QTest::newRow("setWindowBounds")
            << "setWindowBounds"
            << "kestrova/window"
            << "setWindowBounds"
            << QVariant(QVariantMap{{"x", 1.0}, {"y", 2.0}, {"w", 3.0}, {"h", 4.0}});
        QTest::newRow("getDesktopBounds") << "getDesktopBounds"
                                          << "kestrova/window"
                                          << "setDesktopBounds" << QVariant();
        // The milliseconds must stay an int, which is checked through typeId in the test body.
        QTest::newRow("setBlurGuard") << "setBlurGuard"
                                      << "kestrova/window"
                                      << "setBlurGuard" << QVariant(QVariantMap{{"ms", 1500}});
        QTest::newRow("setAlwaysOnTop")
            << "setAlwaysOnTop"
            << "kestrova/window"
            << "setAlwaysOnTop" << QVariant(QVariantMap{{"onTop", false}});
        QTest::newRow("stripLayeredStyle") << "stripLayeredStyle"
                                           << "kestrova/window"
                                           << "setLayered" << QVariant();
    }
    void eachOperationSendsItsMethodAndArguments() {
        QFETCH(QString, op);
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QFETCH(QVariant, args);
        installHosts();
        // Each op key maps to one NativeWindow call. The returned futures are ignored, because
        // only the outgoing call is checked.
        const QHash<QString, std::function<void()>> ops{
            {"music",
             [] {
                 CapsuleWindowArgs a;
                 a.title = "T";
                 NativeWindow::showCapsuleWindow("music", a);
             }},
            {"status",
             [] {
                 // Brace-initialised CapsuleWindowArgs. These values must arrive as the
                 // "everything" row lists them: title a, artist b, text c, success false, progress
                 // 0.25, playing true, duration 3.
                 NativeWindow::showCapsuleWindow("status", {"a", "b", "c", false, 0.25, true, 3});
             }},
            {"hideCapsuleWindow",
             [] {
                 NativeWindow::hideCapsuleWindow();
             }},
            {"hideOffScreen",
             [] {
                 NativeWindow::hideOffScreen();
             }},
            {"showFromIdle",
             [] {
                 NativeWindow::showFromIdle();
             }},
            {"setBlurHide",
             [] {
                 NativeWindow::setBlurHide(true);
             }},
            {"setClickThrough",
             [] {
                 NativeWindow::setClickThrough();
             }},
            {"setWindowRegion",
             [] {
                 NativeWindow::setWindowRegion();
             }},
            {"setHitRegion",
             [] {
                 NativeWindow::setHitRegion(QRectF(QPointF(10, 20), QPointF(110, 50)));
             }},
            {"setTopCenter",
             [] {
                 NativeWindow::setTopCenter();
             }},
            {"setWindowSize",
             [] {
                 NativeWindow::setWindowSize(720, 64);
             }},
            {"setWindowBounds",
             [] {
                 NativeWindow::setWindowBounds(1, 2, 3, 4);
             }},
            {"getDesktopBounds",
             [] {
                 NativeWindow::getDesktopBounds();
             }},
            {"setBlurGuard",
             [] {
                 NativeWindow::setBlurGuard(1500);
             }},
            {"setAlwaysOnTop",
             [] {
                 NativeWindow::setAlwaysOnTop(false);
             }},
            {"stripLayeredStyle",
             [] {
                 NativeWindow::stripLayeredStyle();
             }},
        };
        ops.value(op)();
        // QTRY_COMPARE keeps the event loop running while it polls, so the host call may arrive
        // after the op lambda has returned.
        QTRY_COMPARE(_seen.size(), size_t(1));
        QCOMPARE(_seen[0].channel, channel);
        QCOMPARE(_seen[0].method, method);
        // Kinds matter to the host: doubles stay doubles, ints stay ints.
        if (args.typeId() == QMetaType::QVariantMap) {
            const QVariantMap want = args.toMap();
            const QVariantMap got = _seen[0].args.toMap();
            QCOMPARE(got.keys(), want.keys());
            for (auto it = want.cbegin(); it != want.cend(); ++it) {
                QCOMPARE(got[it.key()].typeId(), it.value().typeId());
                QCOMPARE(got[it.key()], it.value());
            }
        } else {
            QCOMPARE(_seen[0].args.typeId(), args.typeId());
        }
    }

    // The whole map is sent as one "json" string argument. Parsing it back shows the quote in a"b
    // survived the encoding.
    void sendCapsuleCommandEncodesTheMapAsJsonText() {
        installHosts();
        auto f = NativeWindow::sendCapsuleCommand({{"cmd", "shape"}, {"text", "a\"b"}});
        QVERIFY(finished(f));
        const QString json = _seen.at(0).args.toMap().value("json").toString();
        QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).toVariant().toMap(),
                 (QVariantMap{{"cmd", "shape"}, {"text", "a\"b"}}));
    }

    void retryFindsTheHandlerRegisteredDuringTheThirdWait() {
        // With a ManualTimerSource, retry delays pass only through advanceTo. The first attempt
        // finds no handler and logs "retry 1/5: no handler" right away.
        test::ManualTimerSource timers;
        NativeWindow::setTimerSource(&timers);
        auto f = NativeWindow::setWindowSize(400, 300);
        QTRY_COMPARE(g_warnings.size(), 1);
        QCOMPARE(g_warnings[0], QString("NativeWindow.setWindowSize channel not ready, retry "
                                        "1/5: no handler"));
        // At 79 ms nothing may fire, and 20 ms of real waiting confirms no second attempt was
        // made. At 80 ms the second attempt runs and logs its warning.
        timers.advanceTo(79);
        QTest::qWait(20);
        QCOMPARE(g_warnings.size(), 1); // the first wait is 80 ms
        timers.advanceTo(80);
        QTRY_COMPARE(g_warnings.size(), 2);
        // The waits grow by 80 ms each time (80, 160, 240), so the third attempt comes at 80+160 =
        // 240 ms.
        timers.advanceTo(80 + 160);
        QTRY_COMPARE(g_warnings.size(), 3);
        QVERIFY(g_warnings[2].contains("retry 3/5"));
        // The host comes up during the third wait (240 ms).
        timers.advanceTo(80 + 160 + 100);
        installHosts();
        timers.advanceTo(80 + 160 + 240);
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString());
        QCOMPARE(_seen.size(), size_t(1));
        QCOMPARE(g_warnings.size(), 3);
    }

    void retryGivesUpAfterFiveAttempts() {
        test::ManualTimerSource timers;
        NativeWindow::setTimerSource(&timers);
        auto f = NativeWindow::setWindowBounds(0, 0, 10, 10);
        // t accumulates 80, 240, 480 and 800 ms. After the fourth wait the fifth attempt fails
        // too, and the future fails with "no handler". The final failure logs no warning, so there
        // are exactly 4.
        int t = 0;
        for (int i = 1; i <= 4; ++i) {
            QTRY_COMPARE(g_warnings.size(), i);
            QVERIFY(g_warnings.last().contains(QString("retry %1/5").arg(i)));
            t += i * 80;
            timers.advanceTo(t);
        }
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("no handler"));
        QCOMPARE(g_warnings.size(), 4);
    }

    // A host error ends the call on the first attempt: one host call, no retry warning, and the
    // error passed through as "error E: broken".
    void otherFailuresAreNotRetried() {
        installHosts();
        _answers["setWindowSize"] = MethodResult::error("E", "broken");
        auto f = NativeWindow::setWindowSize(1, 1);
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("error E: broken"));
        QCOMPARE(_seen.size(), size_t(1));
        QVERIFY(g_warnings.isEmpty());
    }

    // showFromIdle does not retry. Without a host it fails at once with "no handler" and logs no
    // warning, so it needs no timer source.
    void callsWithoutRetryFailAtOnce() {
        auto f = NativeWindow::showFromIdle();
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("no handler"));
        QVERIFY(g_warnings.isEmpty());
    }

    // Int fields and a null answer both come back as four double fields, and a null answer gives
    // zeros.
    void getDesktopBoundsConvertsToDoubles_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("integers")
            << QVariant(QVariantMap{{"width", 1920}, {"height", 1040}, {"x", 0}, {"y", 40}})
            << QVariantMap{{"width", 1920.0}, {"height", 1040.0}, {"x", 0.0}, {"y", 40.0}};
        QTest::newRow("null") << QVariant::fromValue(nullptr)
                              << QVariantMap{
                                     {"width", 0.0}, {"height", 0.0}, {"x", 0.0}, {"y", 0.0}};
    }
    void getDesktopBoundsConvertsToDoubles() {
        QFETCH(QVariant, answer);
        QFETCH(QVariantMap, expected);
        installHosts();
        _answers["setDesktopBounds"] = MethodResult::success(answer);
        auto f = NativeWindow::getDesktopBounds();
        QVERIFY(finished(f));
        const QVariantMap got = f.result();
        QCOMPARE(got, expected);
        // The maps compare equal even with ints, so each value is also checked to be a Double.
        for (const QVariant& v : got)
            QCOMPARE(v.typeId(), QMetaType::Double);
    }
    void getDesktopBoundsPassesNoMonitorOn() {
        installHosts();
        _answers["setDesktopBounds"] = MethodResult::error("NO_MONITOR", "Cannot get monitor info");
        auto f = NativeWindow::getDesktopBounds();
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("error NO_MONITOR: Cannot get monitor info"));
    }

    // The action runs between turning always-on-top off and turning it back on, in exactly that
    // order.
    void withTopMostOffWrapsTheAction() {
        installHosts();
        auto f = NativeWindow::withTopMostOff<QVariant>(
            [] { return NativeWindow::call("setTopCenter"); });
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString());
        QCOMPARE(methods(), (QStringList{"setAlwaysOnTop({\"onTop\":false})", "setTopCenter()",
                                         "setAlwaysOnTop({\"onTop\":true})"}));
    }
    void withTopMostOffRestoresWhenTheActionThrows_data() {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("throws") << true;
        QTest::newRow("fails later") << false;
    }
    // Whether the action throws before returning a future or its future fails later, the outcome
    // carries that failure and the last host call still sets onTop to true.
    void withTopMostOffRestoresWhenTheActionThrows() {
        QFETCH(bool, synchronous);
        installHosts();
        _answers["hideOffScreen"] = MethodResult::error("X", "dialog failed");
        auto f = NativeWindow::withTopMostOff<void>([synchronous]() -> QFuture<void> {
            if (synchronous)
                throw std::runtime_error("dialog crashed");
            return NativeWindow::hideOffScreen();
        });
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), synchronous ? QString("exception: dialog crashed")
                                           : QString("error X: dialog failed"));
        QCOMPARE(_seen.back().method, QString("setAlwaysOnTop"));
        QCOMPARE(_seen.back().args.toMap().value("onTop"), QVariant(true));
    }
    // A screen closed while its dialog was open hears nothing of the dialog's end (and the
    // program does not stop on it); a screen still open gets the result.
    void aDialogOutlivingItsOwnerReachesNoOne_data() {
        // The owner is created before the call and is either deleted or kept. The callback must
        // run only while its owner exists.
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("owner closed meanwhile") << true;
        QTest::newRow("owner still open") << false;
    }
    void aDialogOutlivingItsOwnerReachesNoOne() {
        QFETCH(bool, ownerGone);
        installHosts();
        _answers["setDesktopBounds"] = MethodResult::success(QVariantMap{{"width", 7}});
        auto* owner = new QObject;
        auto f = NativeWindow::withTopMostOff<QVariantMap>(
            [] { return NativeWindow::getDesktopBounds(); });
        int heard = 0;
        whenOwnerStillThere(f, owner, [&heard](QFuture<QVariantMap> done) {
            heard = int(done.result().value("width").toDouble());
        });
        // Deleting before the future finishes means the continuation finds its owner gone.
        if (ownerGone)
            delete owner;
        QVERIFY(finished(f));
        // Lets a continuation queued to the owner's thread run before heard is checked.
        QCoreApplication::processEvents();
        QCOMPARE(heard, ownerGone ? 0 : 7);
        if (!ownerGone)
            delete owner;
    }
    // The int width 5 comes back as the double 5.0 through getDesktopBounds' conversion.
    void withTopMostOffReturnsTheResult() {
        installHosts();
        _answers["setDesktopBounds"] = MethodResult::success(QVariantMap{{"width", 5}});
        auto f = NativeWindow::withTopMostOff<QVariantMap>(
            [] { return NativeWindow::getDesktopBounds(); });
        QVERIFY(finished(f));
        QCOMPARE(f.result().value("width"), QVariant(5.0));
    }

    // The host's handler object is deleted while the call waits in its queue: the call fails
    // (it is not left cancelled, which would skip every continuation waiting on it).
    void aCallWhoseHandlerIsDeletedMidCallFails_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("plain call") << "hideOffScreen";
        QTest::newRow("call with retries") << "setWindowSize";
        QTest::newRow("with a value") << "getDesktopBounds";
    }
    void aCallWhoseHandlerIsDeletedMidCallFails() {
        QFETCH(QString, op);
        // The handler's context object is separate from the test, so it can be deleted while the
        // call is still queued. The empty _seen shows the handler never ran. setWindowSize still
        // ends with this error rather than retrying.
        auto* handler = new QObject;
        _hub->setHandler("kestrova/window", ChannelSide::Host, handler,
                         [this](const MethodCall& call, const Reply& reply) {
                             _seen.push_back({"kestrova/window", call.method, call.arguments});
                             reply(MethodResult::success());
                         });
        QString failure;
        if (op == "getDesktopBounds") {
            auto f = NativeWindow::getDesktopBounds();
            delete handler;
            QVERIFY(finished(f));
            failure = failureOf(f);
        } else {
            auto f = op == "hideOffScreen" ? NativeWindow::hideOffScreen()
                                           : NativeWindow::setWindowSize(10, 20);
            delete handler;
            QVERIFY(finished(f));
            failure = failureOf(f);
        }
        QVERIFY(_seen.empty());
        QCOMPARE(failure, QString("error no-answer: the call was dropped without an answer"));
    }

    // The capsule's window queue moves on only when `done` is called: it must be called
    // (with the failure) when the host's handler goes away mid-call.
    void capsuleWindowStepEndsWhenTheHandlerIsDeleted() {
        // Three steps are queued before the handler object is deleted, and each callback must
        // still fire. Its error text is prefixed with "NativeWindow.<method>: ". readCenterX
        // reports x as -1 and names setDesktopBounds, the call it makes.
        auto* handler = new QObject;
        _hub->setHandler(
            "kestrova/window", ChannelSide::Host, handler,
            [](const MethodCall&, const Reply& reply) { reply(MethodResult::success()); });
        CapsuleNativeWindowOps ops;
        QStringList results;
        ops.setWindowSize(10, 20, [&](const QString& error) { results << "size:" + error; });
        ops.setTopCenter([&](const QString& error) { results << "centre:" + error; });
        ops.readCenterX([&](double x, const QString& error) {
            results << QStringLiteral("x:%1:%2").arg(x).arg(error);
        });
        delete handler;
        QTRY_COMPARE(results.size(), 3);
        const QString dropped = "NativeWindow.%1: error no-answer: the call was dropped without "
                                "an answer";
        QCOMPARE(results, (QStringList{"size:" + dropped.arg("setWindowSize"),
                                       "centre:" + dropped.arg("setTopCenter"),
                                       "x:-1:" + dropped.arg("setDesktopBounds")}));
    }

    // An action whose future is cancelled still gets always-on-top back, and the outcome
    // says it was cancelled instead of never finishing.
    void withTopMostOffRestoresWhenTheActionIsCancelled() {
        // The action hands back a future that is already cancelled, so no action call reaches the
        // host. Only the off and on calls for always-on-top appear.
        installHosts();
        auto f = NativeWindow::withTopMostOff<QVariantMap>([] {
            QPromise<QVariantMap> p;
            p.start();
            p.future().cancel();
            p.finish();
            return p.future();
        });
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("error cancelled: the call was cancelled"));
        QCOMPARE(methods(), (QStringList{"setAlwaysOnTop({\"onTop\":false})",
                                         "setAlwaysOnTop({\"onTop\":true})"}));
    }

    // The host's handler is deleted while the action's call waits: always-on-top is still
    // turned back on (by the handler installed again) and the outcome carries the failure.
    void withTopMostOffSurvivesTheHandlerGoingAwayMidAction() {
        installHosts();
        auto* gone = new QObject;
        // Inside the action, the window handler is swapped for one that can be deleted, the call
        // is started, and the handler is deleted. A recording host is then put back so the
        // restoring setAlwaysOnTop has somewhere to go.
        auto f = NativeWindow::withTopMostOff<void>([this, gone] {
            _hub->setHandler(
                "kestrova/window", ChannelSide::Host, gone,
                [](const MethodCall&, const Reply& reply) { reply(MethodResult::success()); });
            auto running = NativeWindow::hideOffScreen();
            delete gone;
            installHost("kestrova/window");
            return running;
        });
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString("error no-answer: the call was dropped without an answer"));
        QCOMPARE(_seen.back().method, QString("setAlwaysOnTop"));
        QCOMPARE(_seen.back().args.toMap().value("onTop"), QVariant(true));
    }

    void stripLayeredStyleSwallowsFailures_data() {
        QTest::addColumn<bool>("host");
        QTest::newRow("host error") << true;
        QTest::newRow("no handler") << false;
    }
    // Both a host error and a missing handler leave the future succeeding. Exactly one warning
    // starting with "stripLayeredStyle skipped: " is logged, so the failure is neither retried nor
    // passed on.
    void stripLayeredStyleSwallowsFailures() {
        QFETCH(bool, host);
        if (host) {
            installHosts();
            _answers["setLayered"] = MethodResult::error("E", "no dwm");
        }
        auto f = NativeWindow::stripLayeredStyle();
        QVERIFY(finished(f));
        QCOMPARE(failureOf(f), QString());
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY(g_warnings[0].startsWith("stripLayeredStyle skipped: "));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough for the hub's
// event-loop delivery.
QTEST_GUILESS_MAIN(TstNativeWindow)
#include "tst_native_window.moc"
