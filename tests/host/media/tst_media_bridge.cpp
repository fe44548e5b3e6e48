/*
 * These tests check MediaBridge, which connects a fake media-session source to the kestrova/smtc
 * channel. Application-side calls start or stop the listener and send play_pause, prev and next to
 * the source. Reports the source emits on another thread arrive at the application as smtc.*
 * calls. When reports of one kind come in faster than the UI thread takes them, only the newest is
 * delivered, and each report leaves a line in ks_debug.log under TMPDIR. Each test builds a fresh
 * hub, bridge and AppEnd, and cleanup tears them down in reverse.
 */
#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/media/media_bridge.h"
#include "platform/fake/media_sessions_fake.h"
#include "support/platform_metatypes.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace ks;
using namespace ks::platform;
using ks::platform::fake::FakeMediaSessions;

namespace {

// The application's end of kestrova/smtc: records what the host sends.
class AppEnd : public QObject {
public:
    explicit AppEnd(ChannelHub* hub) : channel(hub, "kestrova/smtc", ChannelSide::App) {
        channel.setMethodCallHandler(this, [this](const MethodCall& call, const Reply& reply) {
            calls << call;
            reply(MethodResult::success());
        });
    }
    // qWaitFor uses its default timeout. If no reply comes by then, the call returns an
    // error("timeout") result, so a lost reply fails the test instead of blocking it.
    MethodResult call(const QString& method) {
        std::optional<MethodResult> result;
        channel.invokeMethod(method, {}, this, [&](const MethodResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }))
            return MethodResult::error("timeout");
        return *result;
    }
    MethodChannel channel;
    QList<MethodCall> calls;
};

} // namespace

class TstMediaBridge : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    test::ScopedEnv _env;
    std::unique_ptr<ChannelHub> _hub;
    // Non-owning: the bridge owns the fake, so this pointer is valid only while _bridge exists.
    FakeMediaSessions* _fake = nullptr;
    std::unique_ptr<MediaBridge> _bridge;
    std::unique_ptr<AppEnd> _app;

    // A missing log file gives an empty string, so checks on it fail rather than throw.
    QString debugLog() {
        QFile file(_dir.filePath("ks_debug.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        _env.set("TMPDIR", _dir.path());
        DebugLog::close();
    }

    void init() {
        // The log is deleted and closed before every test, so debugLog() shows only this test's
        // lines.
        QFile::remove(_dir.filePath("ks_debug.log"));
        DebugLog::close();
        _hub = std::make_unique<ChannelHub>();
        auto fake = std::make_unique<FakeMediaSessions>();
        _fake = fake.get();
        // The raw pointer is taken before the fake is moved into the bridge.
        _bridge = std::make_unique<MediaBridge>(_hub.get(), std::move(fake));
        _app = std::make_unique<AppEnd>(_hub.get());
    }

    void cleanup() {
        // The app end and the bridge both hold the hub, so they go before it.
        _app.reset();
        _bridge.reset();
        _hub.reset();
    }

    void startAndStopListener() {
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        QVERIFY(_fake->isRunning());
        // A second start while running starts nothing new.
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        // The start count stays at 1, so the repeated start is answered with success but reaches
        // the source only once. After a stop, a new start counts again.
        QCOMPARE(_fake->starts(), 1);
        QVERIFY(_app->call("stopSmtcListener").isSuccess());
        QVERIFY(!_fake->isRunning());
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        QCOMPARE(_fake->starts(), 2);
    }

    void commands_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<MediaCommand>("command");
        QTest::newRow("play_pause") << "play_pause" << MediaCommand::PlayPause;
        QTest::newRow("prev") << "prev" << MediaCommand::Previous;
        QTest::newRow("next") << "next" << MediaCommand::Next;
    }
    void commands() {
        QFETCH(QString, method);
        QFETCH(MediaCommand, command);
        // Commands do not need the listener.
        QVERIFY(_app->call(method).isSuccess());
        QCOMPARE(_fake->commands(), std::vector<MediaCommand>{command});
    }

    void otherMethodsAreNotImplemented() {
        // Only the listed snake_case methods are commands. A camelCase name, or an event name sent
        // back to the host, gets NotImplemented and reaches the source as nothing.
        QCOMPARE(_app->call("playPause").kind, MethodResult::Kind::NotImplemented);
        QCOMPARE(_app->call("smtc.playback").kind, MethodResult::Kind::NotImplemented);
        QVERIFY(_fake->commands().empty());
    }

    void playbackMap_data() {
        QTest::addColumn<PlaybackStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("playing") << PlaybackStatus::Playing << "playing";
        QTest::newRow("paused") << PlaybackStatus::Paused << "paused";
        QTest::newRow("stopped") << PlaybackStatus::Stopped << "stopped";
        QTest::newRow("unknown") << PlaybackStatus::Unknown << "unknown";
    }
    void playbackMap() {
        QFETCH(PlaybackStatus, status);
        QFETCH(QString, text);
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        // Reports come from the media thread.
        std::thread([&] { _fake->emitPlayback({"晴天", "周杰伦", status, 0.5}); }).join();
        QTRY_COMPARE(_app->calls.size(), 1);
        QCOMPARE(_app->calls[0].method, QString("smtc.playback"));
        const QVariantMap expected{
            {"title", "晴天"}, {"artist", "周杰伦"}, {"status", text}, {"progress", 0.5}};
        QCOMPARE(_app->calls[0].arguments.toMap(), expected);
        const QString log = debugLog();
        // The log prints the status text and the progress with two decimals, so 0.5 appears as
        // 0.50.
        QVERIFY2(log.contains(QString(" | [SMTC] playback: %1 (progress=0.50)\n").arg(text)),
                 qPrintable(log));
        QVERIFY(log.contains(" | [KS] SMTC event: smtc.playback\n"));
    }

    void trackAndProgressMaps() {
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        std::thread([&] {
            _fake->emitTrack({"Title", "Artist"});
            _fake->emitProgress(0.25);
            _fake->emitLog("[SMTC] Manager OK");
        }).join();
        QTRY_COMPARE(_app->calls.size(), 2);
        QCOMPARE(_app->calls[0].method, QString("smtc.track_change"));
        QCOMPARE(_app->calls[0].arguments.toMap(),
                 (QVariantMap{{"title", "Title"}, {"artist", "Artist"}}));
        QCOMPARE(_app->calls[1].method, QString("smtc.progress"));
        QCOMPARE(_app->calls[1].arguments.toMap(), (QVariantMap{{"progress", 0.25}}));
        const QString log = debugLog();
        QVERIFY(log.contains(" | [SMTC] track_change: Title - Artist\n"));
        QVERIFY(log.contains(" | [SMTC] Manager OK\n"));
        QVERIFY(log.contains(" | [KS] SMTC event: smtc.progress\n"));
    }

    // Reports faster than the UI thread takes them: per kind only the newest arrives.
    void newestReportOfAKindWins() {
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        std::thread([&] {
            for (int i = 1; i <= 50; ++i)
                _fake->emitProgress(i / 50.0);
            _fake->emitTrack({"First", "A"});
            _fake->emitTrack({"Second", "B"});
            _fake->emitPlayback({"Second", "B", PlaybackStatus::Playing, 0.1});
        }).join();
        // 50 progress reports collapse to the last (50/50 = 1.0) and two tracks to "Second".
        // Arrival follows the order in which each kind was first reported: progress, track,
        // playback.
        QTRY_COMPARE(_app->calls.size(), 3);
        QTest::qWait(50); // nothing else is on its way
        QCOMPARE(_app->calls.size(), 3);
        QCOMPARE(_app->calls[0].method, QString("smtc.progress"));
        QCOMPARE(_app->calls[0].arguments.toMap().value("progress").toDouble(), 1.0);
        QCOMPARE(_app->calls[1].method, QString("smtc.track_change"));
        QCOMPARE(_app->calls[1].arguments.toMap().value("title").toString(), QString("Second"));
        QCOMPARE(_app->calls[2].method, QString("smtc.playback"));
        // Only the delivered progress event is logged, not all 50.
        QCOMPARE(debugLog().count("[KS] SMTC event: smtc.progress"), 1);
    }

    void shutdownStopsTheListenerAndSilencesTheChannel() {
        QVERIFY(_app->call("startSmtcListener").isSuccess());
        _bridge->shutdown();
        QVERIFY(!_fake->isRunning());
        // After shutdown the source is stopped and a late report returns false. The channel has no
        // handler left, so play_pause gets NoHandler.
        QVERIFY(!_fake->emitTrack({"late", "report"}));
        QCOMPARE(_app->call("play_pause").kind, MethodResult::Kind::NoHandler);
        QVERIFY(_app->calls.isEmpty());
        _bridge->shutdown(); // twice is harmless
    }
};

QTEST_GUILESS_MAIN(TstMediaBridge)
#include "tst_media_bridge.moc"
