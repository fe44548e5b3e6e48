// The real capsule process dies by SIGKILL while music updates flow to it: the test is the
// main process (the link, the window channel over the fake platform, the application's calls
// on a timer of this thread) and must notice the loss and go on answering.
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/capsule_link/capsule_process_support.h"
#include "host/debug_log.h"
#include "host/window/window_channel.h"
#include "host/window/window_state.h"
#include "platform/fake/fake_window_system.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/types.h>

using namespace ks;
using platform::Rect;
using platform::fake::FakeDesktop;
using platform::fake::FakeNativeWindowOps;
using platform::fake::FakeScreens;
using platform::fake::FakeWindow;

namespace {

constexpr platform::WindowHandle kWin = 7;

} // namespace

class TstCapsuleProcessFaults : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;

private slots:
    void initTestCase() {
        QVERIFY(_tmp.isValid());
        _env.setPrivateFolders(_tmp.path());
        DebugLog::close();
    }

    void capsuleKilledWhileMusicFlows() {
        ChannelHub hub;
        WindowState state;
        state.hotkeyChannelReady = true;
        CapsuleLink::Options options;
        options.program = QStringLiteral(KS_DESK_EXE);
        CapsuleLink link(&hub, &state, options);
        QList<QByteArray> received;
        connect(&link, &CapsuleLink::messageReceived, this,
                [&](const QByteArray& body) { received.append(body); });

        FakeDesktop desk;
        desk.monitors = {platform::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}};
        FakeWindow main;
        main.rect = {100, 100, 900, 700};
        main.visible = true;
        desk.windows[kWin] = main;
        FakeNativeWindowOps ops(&desk);
        FakeScreens screens(&desk);
        WindowChannel::Deps deps;
        deps.ops = &ops;
        deps.screens = &screens;
        deps.state = &state;
        deps.capsule = &link;
        deps.window = [] {
            return kWin;
        };
        deps.armFocusRetry = [](int) {
        };
        deps.now = [] {
            return DebugLog::tickMs();
        };
        WindowChannel windowChannel(&hub, std::move(deps));
        const MethodChannel app(&hub, QStringLiteral("kestrova/window"), ChannelSide::App);

        QVERIFY(link.start());
        const qint64 pid = link.processId();
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(R"({"cmd":"ready"})"), 30000);

        // The application's music updates: every 10 ms a call on kestrova/window, answered on
        // this thread and counted.
        int answered = 0;
        int failed = 0;
        double progress = 0;
        QTimer updates;
        updates.setInterval(10);
        connect(&updates, &QTimer::timeout, this, [&] {
            progress = progress >= 1 ? 0 : progress + 0.01;
            const QVariantMap music{{"type", "music"},
                                    {"title", "Song"},
                                    {"artist", "Band"},
                                    {"progress", progress},
                                    {"playing", true}};
            app.invokeMethod(QStringLiteral("showCapsuleWindow"), music, this,
                             [&](const MethodResult& r) { ++(r.isSuccess() ? answered : failed); });
        });
        updates.start();
        // The capsule has taken the music state and grown into the pill; its host logs it.
        QTRY_VERIFY_WITH_TIMEOUT(test::debugLogText().contains("size=340x56"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(answered > 20, 30000);

        QSignalSpy gone(&link, &CapsuleLink::clientDisconnected);
        QSignalSpy exited(&link, &CapsuleLink::capsuleExited);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(exited.size(), 1, 30000);
        QVERIFY(!link.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 30000);

        // This thread goes on: the timer keeps firing, every update is still answered, and
        // what is sent to the dead link is dropped rather than kept.
        const int atLoss = answered;
        QTRY_VERIFY_WITH_TIMEOUT(answered >= atLoss + 100, 60000);
        QCOMPARE(failed, 0);
        QCOMPARE(link.queuedBytes(), std::size_t(0));

        // Other window calls too, with their effect.
        std::optional<MethodResult> resized;
        app.invokeMethod(QStringLiteral("setWindowSize"), QVariantMap{{"w", 500}, {"h", 400}}, this,
                         [&](const MethodResult& r) { resized = r; });
        QTRY_VERIFY_WITH_TIMEOUT(resized.has_value(), 30000);
        QVERIFY(resized->isSuccess());
        const Rect size = desk.windows[kWin].rect;
        QCOMPARE(size.right - size.left, 500);
        QCOMPARE(size.bottom - size.top, 400);

        updates.stop();
        link.stop();
        const QByteArray all = test::debugLogText();
        QVERIFY(all.contains("[KS] Capsule pipe peek failed, disconnected"));
        QVERIFY(all.contains("[KS] Capsule process exited"));
    }
};

QTEST_GUILESS_MAIN(TstCapsuleProcessFaults)
#include "tst_capsule_process_faults.moc"
