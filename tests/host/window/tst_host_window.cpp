// The host window's roles, single instance, tray switches, size log and shutdown order, with
// a real Qt Quick window (offscreen) and the fake platform.
#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/window/host_window.h"
#include "host/window/window_state.h"
#include "host/window/wm_log.h"
#include "platform/fake/fake_single_instance.h"
#include "platform/fake/fake_window_system.h"
#include "support/platform_metatypes.h"
#include "support/test_env.h"

#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using namespace ks::platform;
using namespace ks::platform::fake;

// Drives HostWindow end to end against the fake desktop and registry; the members below outlive
// each test function, and init resets the desktop between tests.
class TstHostWindow : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // Every fake that fakes() builds shares this desktop, so several HostWindow objects in one
    // test see the same windows, call log and foreground.
    FakeDesktop _desk;
    // All fakes share this one registry, which is what lets a second main HostWindow find the
    // first.
    FakeInstanceRegistry _registry;
    ChannelHub _hub;

    // Builds a fresh set of fakes on each call; the HostWindow takes them through the unique
    // pointers, while the state they act on stays in _desk and _registry.
    HostPlatform fakes() {
        HostPlatform p;
        p.ops = std::make_unique<FakeNativeWindowOps>(&_desk);
        p.screens = std::make_unique<FakeScreens>(&_desk);
        p.foreground = std::make_unique<FakeForegroundInfo>(&_desk);
        p.singleInstance = std::make_unique<FakeSingleInstance>(&_registry);
        return p;
    }
    // True when the fake desktop recorded this exact call string, as built by on(), anywhere in
    // its log.
    bool called(const std::string& call) const {
        return std::find(_desk.calls.begin(), _desk.calls.end(), call) != _desk.calls.end();
    }
    // Formats a call the way the fake desktop records it, e.g. on("hide", 5) gives "hide(5)".
    static std::string on(const char* name, WindowHandle h) {
        return std::string(name) + "(" + std::to_string(h) + ")";
    }
    // Returns an empty array when the file cannot be opened, so a missing log simply makes the
    // later contains and indexOf checks fail.
    static QByteArray readFile(const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        // Points TMPDIR at a directory owned by this test object, then closes any debug log
        // already open.
        qputenv("TMPDIR", _tmp.path().toLocal8Bit());
        DebugLog::close();
    }
    void init() {
        // Replaces the whole desktop, including its call log and window table, so no test sees
        // windows or calls left by another.
        _desk = FakeDesktop{};
        _desk.adoptUnknownWindows = true;
        // One primary monitor, 2880 x 1620, whose work area stops 40 pixels short of the bottom,
        // at factor 1.5; the per-role geometry below depends on it.
        _desk.monitors = {Monitor{{0, 0, 2880, 1620}, {0, 0, 2880, 1580}, 1.5, true}};
        // Removes and closes the debug log so each test reads only its own lines.
        QFile::remove(QString::fromStdString(DebugLog::filePath()));
        DebugLog::close();
    }

    void creationPerRole_data() {
        QTest::addColumn<bool>("capsule");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Rect>("geometry");
        QTest::addColumn<bool>("shown");
        // Logical sizes times the monitor's factor 1.5, truncated.
        QTest::newRow("main") << false << "kestrova_desk" << Rect{15, 15, 1935, 1095} << false;
        // The capsule is 600 x 96 pixels, or 400 x 64 logical, at the monitor's origin, and is
        // visible at once.
        QTest::newRow("capsule") << true << "Kestrova_Capsule" << Rect{0, 0, 600, 96} << true;
    }
    void creationPerRole() {
        QFETCH(bool, capsule);
        QFETCH(QString, title);
        QFETCH(Rect, geometry);
        QFETCH(bool, shown);
        WindowState state;
        HostWindow host(capsule ? ProcessRole::Capsule : ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        const WindowHandle h = host.handle();
        QVERIFY(h != 0);
        QCOMPARE(host.window()->title(), title);
        QCOMPARE(_desk.windows[h].rect, geometry);
        QVERIFY(_desk.windows[h].topMost);
        // Neither window is a task-bar or window-switcher entry.
        QVERIFY(_desk.windows[h].skipTaskbar);
        QVERIFY(host.window()->flags() & Qt::FramelessWindowHint);
        // Only the capsule refuses keyboard focus; the main window accepts it.
        QCOMPARE(bool(host.window()->flags() & Qt::WindowDoesNotAcceptFocus), capsule);
        QCOMPARE(_desk.windows[h].visible, shown);
        // Never activated at start: the capsule is shown without focus, the main one not at all.
        QVERIFY(!called(on("show", h)));
        QCOMPARE(_desk.foreground, WindowHandle(0));
        QCOMPARE(state.isMain.load(), !capsule);
        QCOMPARE(HostWindow::current(), &host);
        for (const char* name : {"kestrova/window", "kestrova/hitregion", "kestrova/hotkey"})
            QVERIFY(_hub.hasHandler(name, ChannelSide::Host));
        // Only the main role registers the smtc channel.
        QCOMPARE(_hub.hasHandler("kestrova/smtc", ChannelSide::Host), !capsule);
        const QByteArray log = readFile(DebugLog::filePath());
        if (capsule) {
            // The style must be logged as applied before the capsule's channels are reported
            // ready.
            QVERIFY(log.indexOf("Capsule process style applied") <
                    log.indexOf("Capsule process OnCreate done (channels ready)"));
        } else {
            QVERIFY(log.contains("[KS] OnCreate done, main window ready"));
            // Right after creation, blurGuard holds a tick deadline that is still in the future.
            QVERIFY(state.blurGuard > DebugLog::tickMs()); // start-up grace
        }
    }

    void secondMainInstanceFailsAndRaisesTheFirst() {
        WindowState s1, s2, s3;
        HostWindow first(ProcessRole::Main, &_hub, fakes(), &s1);
        QVERIFY(first.create());
        // The first window is minimized so that the second instance has to restore it before
        // bringing it forward.
        _desk.windows[first.handle()].minimized = true;
        // The second window gets its own hub, so its channel registrations do not meet the first
        // window's handlers.
        ChannelHub otherHub;
        HostWindow second(ProcessRole::Main, &otherHub, fakes(), &s2);
        // create() fails for the second main instance, and no Qt window is left behind.
        QVERIFY(!second.create());
        QVERIFY(!second.window());
        QVERIFY(called(on("restore", first.handle())));
        QVERIFY(called(on("forceForeground", first.handle())));
        // The capsule process never takes part.
        HostWindow capsule(ProcessRole::Capsule, &otherHub, fakes(), &s3);
        // The capsule uses the same registry, but the capsule role is not subject to the
        // single-instance check.
        QVERIFY(capsule.create());
    }

    void closeRequest_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hides");
        // As these rows show, values whose first character is 1, t or T turn close into hide,
        // while yes, 0 and an unset variable close for real.
        QTest::newRow("1x hides") << "1x" << true;
        QTest::newRow("true hides") << "true" << true;
        QTest::newRow("T hides") << "T" << true;
        QTest::newRow("yes closes") << "yes" << false;
        QTest::newRow("0 closes") << "0" << false;
        QTest::newRow("unset closes") << QString() << false;
    }
    void closeRequest() {
        QFETCH(QString, value);
        QFETCH(bool, hides);
        test::ScopedEnv env;
        if (value.isNull())
            env.unset("KS_CLOSE_TO_TRAY");
        else
            env.set("KS_CLOSE_TO_TRAY", value);
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        const WindowHandle h = host.handle();
        host.window()->show();
        QSignalSpy closed(&host, &HostWindow::closed);
        host.window()->close();
        if (hides) {
            // This is a fixed wait rather than a QTRY, since the check is that closed never fires.
            QTest::qWait(20);
            QVERIFY(called(on("hide", h)));
            QCOMPARE(closed.count(), 0);
            QVERIFY(host.window());
        } else {
            // Closing for good may finish after close() returns, so the count is polled.
            QTRY_COMPARE(closed.count(), 1);
            QVERIFY(!host.window()); // shut down
            QVERIFY(!called(on("hide", h)));
        }
    }

    // The tray menu is the main program's, handed to its host window: made once, for that
    // window, and the menu's quit ends the window like a close for good.
    void trayMenuFromTheGivenFactory() {
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        int made = 0;
        QObject* owner = nullptr;
        TrayMenu::Actions actions;
        // The factory receives the tray actions and the object to watch, and returns the object
        // the host keeps; a plain QObject is enough here.
        host.setTrayMenu([&](TrayMenu::Actions given, QObject* watched) {
            ++made;
            owner = watched;
            actions = std::move(given);
            return std::make_unique<QObject>();
        });
        QVERIFY(host.create());
        // Exactly one menu is made per create().
        QCOMPARE(made, 1);
        QCOMPARE(owner, host.window());
        QVERIFY(actions.quit);
        QSignalSpy closed(&host, &HostWindow::closed);
        actions.quit();
        // quit emits closed before it returns, so no waiting is needed here.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!host.window());
    }

    // With no switch in the environment the application's setting decides.
    void closeFollowsTheSetting() {
        test::ScopedEnv env;
        // The variable is unset so that only the application's setting can turn close into hide.
        env.unset("KS_CLOSE_TO_TRAY");
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        MethodChannel(&_hub, QStringLiteral("kestrova/window"), ChannelSide::App)
            .invokeMethod(QStringLiteral("setTrayBehaviour"),
                          QVariantMap{{"close", true}, {"minimize", false}});
        // The channel call is answered asynchronously, so the state is polled.
        QTRY_VERIFY(state.closeToTray);
        QVERIFY(!state.minimizeToTray);
        const WindowHandle h = host.handle();
        host.window()->show();
        QSignalSpy closed(&host, &HostWindow::closed);
        host.window()->close();
        // Fixed wait: the check is that closed stays at zero.
        QTest::qWait(20);
        QVERIFY(called(on("hide", h)));
        QCOMPARE(closed.count(), 0);
    }

    void minimiseToTray_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hides");
        QTest::newRow("t") << "t" << true;
        QTest::newRow("no") << "no" << false;
    }
    void minimiseToTray() {
        QFETCH(QString, value);
        QFETCH(bool, hides);
        test::ScopedEnv env;
        // "t" turns minimize into hide; "no" does not.
        env.set("KS_MINIMIZE_TO_TRAY", value);
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        host.window()->show();
        host.window()->showMinimized();
        // Minimizing is asynchronous, so the test waits until Qt reports it before giving the host
        // a short wait to react.
        QTRY_VERIFY(host.window()->windowStates() & Qt::WindowMinimized);
        QTest::qWait(20);
        QCOMPARE(called(on("hide", host.handle())), hides);
    }

    void resizeWritesTheWmLog() {
        // The log is removed first, so the poll below sees only this test's lines.
        QFile::remove(QString::fromStdString(WmLog::filePath()));
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        // The rect that the log reports comes from the fake desktop, not from the Qt window's
        // size.
        _desk.windows[host.handle()].rect = Rect{10, 20, 730, 84};
        host.window()->show();
        host.window()->resize(720, 64);
        // Waits for any WM_SIZE line, then requires a whole line made of a tick count, the client
        // size 720x64 and the fake rect.
        QTRY_VERIFY(readFile(WmLog::filePath()).contains("WM_SIZE"));
        const QRegularExpression line("^\\d+ WM_SIZE 720x64 rect=10,20,730,84$",
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(QString::fromUtf8(readFile(WmLog::filePath()))).hasMatch(),
                 readFile(WmLog::filePath()).constData());
    }

    void shutdownRunsOnceInOrder() {
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        state.cardExpanded = true;
        // The second call must do nothing; the done line is counted once below.
        host.shutdown();
        host.shutdown();
        const QByteArray log = readFile(DebugLog::filePath());
        const QList<QByteArray> steps{"OnDestroy: shutdown begins",
                                      "focus poll thread",
                                      "media thread",
                                      "keyboard hook",
                                      "hotkeys",
                                      "capsule process and pipe",
                                      "file-search program",
                                      "OnDestroy: done"};
        qsizetype at = 0;
        // Each step is searched from where the previous one was found, so the steps must appear in
        // this order.
        for (const QByteArray& step : steps) {
            const qsizetype next = log.indexOf(step, at);
            QVERIFY2(next >= 0, step.constData());
            at = next;
        }
        QCOMPARE(log.count("OnDestroy: done"), 1);
        // shutdown clears the expanded flag set just above, leaves hotkeyChannelReady false,
        // resets the current window and removes the hotkey handler.
        QVERIFY(!state.cardExpanded);
        QVERIFY(!state.hotkeyChannelReady);
        QCOMPARE(HostWindow::current(), nullptr);
        QVERIFY(!_hub.hasHandler("kestrova/hotkey", ChannelSide::Host));
    }

    void showFromIdleArmsTheFocusRetries() {
        WindowState state;
        HostWindow host(ProcessRole::Main, &_hub, fakes(), &state);
        QVERIFY(host.create());
        MethodChannel app(&_hub, "kestrova/window", ChannelSide::App);
        // The method is called without a reply callback; the retries run on timers afterwards.
        app.invokeMethod("showFromIdle");
        // Focus retried three times, about 500, 700 and 900 ms after the placement.
        QTRY_COMPARE_WITH_TIMEOUT(state.focusRetries.load(), 3, 3000);
        // The further wait shows that no fourth retry follows.
        QTest::qWait(300);
        QCOMPARE(state.focusRetries.load(), 3);
        // One focus comes from the placement itself, plus one per retry.
        QCOMPARE(_desk.windows[host.handle()].focusCount, 1 + 3);
    }
};

QTEST_MAIN(TstHostWindow)
#include "tst_host_window.moc"
