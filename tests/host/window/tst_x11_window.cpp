// The real X11 layer under Xvfb: clicks outside the hit rectangle reach the window below, the
// foreground information reads our own window, and a second kestrova_desk exits with 1.
#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/window/host_window.h"
#include "host/window/window_state.h"
#include "platform/linux/x11_connection.h"
#include "support/test_env.h"

#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace ks;

namespace {

// Counts mouse-button presses delivered to the object it is installed on, then hands each event to
// the base filter, which does not consume it, so the window still gets the click.
class ClickCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(o, e);
    }
};

// True only when xdotool runs and exits with 0; QProcess::execute gives a negative value when the
// program cannot start or crashes.
bool xdotool(const QStringList& args) {
    return QProcess::execute("xdotool", args) == 0;
}

// Moves the pointer to screen coordinates and presses button 1. The result is not checked, so a
// failing xdotool only shows up as a later QTRY timeout.
void click(int x, int y) {
    xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"});
}

} // namespace

class TstX11Window : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;

    // Sends one request from the application side and spins the event loop for up to 2000 ms.
    // Without an answer it returns an error, so a silent handler fails isSuccess() instead of
    // hanging the test.
    MethodResult call(ChannelHub& hub, const QString& channel, const QString& method,
                      const QVariant& args) {
        MethodChannel app(&hub, channel, ChannelSide::App);
        std::optional<MethodResult> got;
        app.invokeMethod(method, args, this, [&](const MethodResult& r) { got = r; });
        (void)QTest::qWaitFor([&] { return got.has_value(); }, 2000);
        return got.value_or(MethodResult::error("test", "no answer"));
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X server");
        // The folder becomes XDG_RUNTIME_DIR, so it is limited to its owner first; Qt warns about
        // a runtime directory that others can enter.
        QFile::setPermissions(_tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _env.set("XDG_RUNTIME_DIR", _tmp.path());
        _env.set("TMPDIR", _tmp.path());
    }

    void clicksOutsideTheHitRectangleFallThrough() {
        // The window below, mapped first so it stays under the host window (no window manager).
        QRasterWindow below;
        below.setFlags(Qt::FramelessWindowHint);
        below.setGeometry(100, 100, 400, 300);
        ClickCounter belowClicks;
        below.installEventFilter(&belowClicks);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));

        ChannelHub hub;
        WindowState state;
        HostWindow host(ProcessRole::Main, &hub, HostPlatform::native(), &state);
        QVERIFY(host.create());
        ClickCounter hostClicks;
        host.window()->installEventFilter(&hostClicks);
        // The host is placed exactly over the window below. Every test point then lands on both
        // windows, and only the input shape decides which one gets the press.
        QVERIFY(call(hub, "kestrova/window", "setWindowBounds",
                     QVariantMap{{"x", 100.0}, {"y", 100.0}, {"w", 400.0}, {"h", 300.0}})
                    .isSuccess());
        host.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window()));
        QTRY_COMPARE(host.window()->geometry(), QRect(100, 100, 400, 300));

        // Without a hit rectangle the host window takes every click.
        click(450, 350);
        QTRY_COMPARE(hostClicks.presses, 1);
        QCOMPARE(belowClicks.presses, 0);

        // The rectangle is in window coordinates: 0,0,100,100 covers screen 100..200 in both
        // directions. So (150, 150) is window point (50, 50), which is inside, and (450, 350) is
        // (350, 250), which is outside.
        QVERIFY(call(hub, "kestrova/hitregion", "set",
                     QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 100.0}, {"h", 100.0}})
                    .isSuccess());
        click(450, 350); // outside the rectangle: reaches the window below
        QTRY_COMPARE(belowClicks.presses, 1);
        QCOMPARE(hostClicks.presses, 1);
        click(150, 150); // inside
        QTRY_COMPARE(hostClicks.presses, 2);
        QCOMPARE(belowClicks.presses, 1);

        // The region survives a resize.
        host.window()->resize(420, 320);
        QTRY_COMPARE(host.window()->width(), 420);
        // At 420x320 the point is still outside the 100x100 rectangle. A second fall-through shows
        // that the resize did not reset the input shape.
        click(450, 350);
        QTRY_COMPARE(belowClicks.presses, 2);

        // Click-through lets everything pass, turning it off brings the rectangle back.
        QVERIFY(call(hub, "kestrova/window", "setClickThrough", QVariantMap{{"enabled", true}})
                    .isSuccess());
        // (150, 150) is inside the rectangle, yet with click-through it reaches the window below,
        // taking that count from 2 to 3.
        click(150, 150);
        QTRY_COMPARE(belowClicks.presses, 3);
        QVERIFY(call(hub, "kestrova/window", "setClickThrough", QVariantMap{{"enabled", false}})
                    .isSuccess());
        click(150, 150);
        QTRY_COMPARE(hostClicks.presses, 3);

        // The foreground information reads the window as any other program's.
        auto info = platform::createForegroundInfo();
        // The host window lives in this test process, so its owner id is our own pid. The left
        // edge 100 is the x given to setWindowBounds.
        QCOMPARE(info->processId(host.handle()), qint64(getpid()));
        QCOMPARE(info->title(host.handle()), std::string("kestrova_desk"));
        QCOMPARE(info->rect(host.handle())->left, 100);
    }

    // Forced foreground reports what really happened: a mapped window gets the input focus
    // with the first request; a window that is not on the screen cannot get it by any means,
    // and that is reported as a failure instead of success.
    void forcedForegroundReportsTheRealOutcome() {
        auto ops = platform::createNativeWindowOps();
        QRasterWindow shown;
        shown.setFlags(Qt::FramelessWindowHint);
        shown.setGeometry(50, 50, 200, 100);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Asks the X server which window holds the input focus. A missing reply yields 0, and the
        // reply is freed because xcb allocates it for the caller.
        const auto focus = [] {
            xcb_connection_t* c = platform::linux_impl::x11Connection();
            auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
            const xcb_window_t w = r ? r->focus : 0;
            std::free(r);
            return w;
        };
        QCOMPARE(ops->forceForeground(shown.winId()), 1);
        QCOMPARE(focus(), xcb_window_t(shown.winId()));

        QRasterWindow hidden;
        // create() gives the window a native id without mapping it, so it is never on the screen,
        // and the focus must stay on the shown window.
        hidden.create();
        QVERIFY(hidden.winId() != 0);
        QCOMPARE(ops->forceForeground(hidden.winId()), 0);
        QCOMPARE(focus(), xcb_window_t(shown.winId()));
    }

    void secondProgramExitsWithOneAndTheFirstStays() {
        QTemporaryDir home;
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both programs get the same environment with a home of their own, and both write
        // ks_debug.log in that home.
        QProcessEnvironment env = test::isolatedProgramEnvironment(home.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(KS_DESK_EXE, {});
        QVERIFY(first.waitForStarted(5000));
        // Kills the first program on every exit from the test, including a failed QVERIFY that
        // returns early.
        auto cleanup = qScopeGuard([&] {
            first.kill();
            first.waitForFinished(5000);
        });
        QFile log(QDir(home.path()).filePath("ks_debug.log"));
        // Opens the file anew on each call so it reads what the program has appended since; an
        // absent log gives an empty array.
        auto logText = [&] {
            if (!log.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray all = log.readAll();
            log.close();
            return all;
        };
        // The second program is started only after this line appears, so the first is fully up
        // when it is asked.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("OnCreate done, main window ready"), 15000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(KS_DESK_EXE, {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QTRY_VERIFY(logText().contains("another start asked for the main window"));
        QVERIFY(logText().contains("another instance is running"));
        QCOMPARE(first.state(), QProcess::Running);
    }
};

QTEST_MAIN(TstX11Window)
#include "tst_x11_window.moc"
