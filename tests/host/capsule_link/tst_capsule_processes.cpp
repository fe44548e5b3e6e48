// The main process's link and the real capsule process side by side on a virtual X display:
// the capsule connects and says "ready", takes render commands, and a click on its music
// button comes back as capsule.button_click; shutdown ends it.
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/capsule_link/capsule_process_support.h"
#include "host/capsule_link/capsule_render_command.h"
#include "host/debug_log.h"
#include "host/window/window_state.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

class TstCapsuleProcesses : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;

private slots:
    void initTestCase() {
        _env.setPrivateFolders(_tmp.path());
        DebugLog::close();
    }

    // Both programs that can be the capsule: the full one in the capsule role, and the bar's own.
    void capsuleRoundTrip_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("kestrova_desk in the capsule role") << QStringLiteral(KS_DESK_EXE);
        QTest::newRow("kestrova_capsule") << QStringLiteral(KS_CAPSULE_EXE);
    }

    void capsuleRoundTrip() {
        QFETCH(QString, program);
        // The log is shared by the rows: each looks only at what its own capsule wrote.
        const qsizetype logStart = test::debugLogText().size();
        const auto logText = [logStart] {
            return test::debugLogText().mid(logStart);
        };
        ChannelHub hub;
        WindowState state;
        state.hotkeyChannelReady = true;
        QList<QVariantMap> clicks;
        hub.setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                       [&](const MethodCall& call, const Reply& reply) {
                           if (call.method == QLatin1String("capsule.button_click"))
                               clicks.append(call.arguments.toMap());
                           reply(MethodResult::success());
                       });
        CapsuleLink::Options options;
        options.program = program;
        CapsuleLink link(&hub, &state, options);
        QList<QByteArray> received;
        connect(&link, &CapsuleLink::messageReceived, this,
                [&](const QByteArray& body) { received.append(body); });

        QVERIFY(link.start());
        const qint64 pid = link.processId();
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(R"({"cmd":"ready"})"), 20000);
        QVERIFY(link.isConnected());

        CapsuleRender music;
        music.type = "music";
        music.title = "Song \"Q\"";
        music.artist = "Band";
        music.progress = 0.5;
        music.playing = true;
        link.send(buildCapsuleRenderCommand(music));

        // The capsule grows into the pill at the top centre; its host logs where.
        static const QRegularExpression pillAt(
            QStringLiteral(R"(setWindowBounds: move=1 pos=\((-?\d+),(-?\d+)\) size=340x56)"));
        QRegularExpressionMatch at;
        QTRY_VERIFY_WITH_TIMEOUT((at = pillAt.match(QString::fromUtf8(logText()))).hasMatch(),
                                 10000);
        const int x = at.captured(1).toInt();
        const int y = at.captured(2).toInt();
        QCOMPARE(y, 0);
        // The "next" control sits at the right end of the music pill.
        const QStringList click{"mousemove", QString::number(x + 312), QString::number(y + 28),
                                "click", "1"};
        for (int i = 0; i < 20 && clicks.isEmpty(); ++i) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), click), 0);
            QTest::qWait(300);
        }
        QVERIFY(!clicks.isEmpty());
        QCOMPARE(clicks.first(), (QVariantMap{{"id", "next"}}));
        QVERIFY(received.contains(R"({"cmd":"button_click","id":"next"})"));

        link.stop();
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        const QByteArray all = logText();
        QVERIFY(all.contains("[KS] Capsule pipe connected"));
        QVERIFY(all.contains("role=capsule"));
        QVERIFY(!all.contains("turned away"));
    }
};

QTEST_GUILESS_MAIN(TstCapsuleProcesses)
#include "tst_capsule_processes.moc"
