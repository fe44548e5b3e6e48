#include "app/capsule/main/smtc_service.h"
#include "channel/method_channel.h"
#include "host/media/media_bridge.h"
#include "platform/media_sessions.h"
#include "support/fake_mpris_player.h"
#include "support/test_env.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using ks::test::FakeMprisPlayer;

namespace {

QStringList g_pills;

SmtcService::PillTarget recorder() {
    return {[](const QString& title, const QString& artist, double progress) {
                g_pills << QString("music %1|%2|%3").arg(title, artist).arg(progress);
            },
            [](double progress) { g_pills << QString("progress %1").arg(progress); },
            [] { g_pills << "idle"; },
            [](bool playing) {
                g_pills << (playing ? "playing true" : "playing false");
            }};
}

// The pill calls other than position updates (which come with playback at their own pace).
QStringList shownPills() {
    QStringList out;
    for (const QString& pill : g_pills) {
        if (!pill.startsWith("progress"))
            out << pill;
    }
    return out;
}

} // namespace

// From a player on the session bus through the host's media bridge and kestrova/smtc to the
// capsule's music pill, and from the capsule's buttons back to the player.
class TstSmtcEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<MediaBridge> _bridge;
    std::unique_ptr<SmtcService> _smtc;

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run under dbus-run-session");
        _env.set("TMPDIR", _tmp.path()); // the host's debug log
    }

    void init() {
        g_pills.clear();
        _hub = std::make_unique<ChannelHub>();
        _bridge = std::make_unique<MediaBridge>(_hub.get(), platform::createMediaSessions());
        _smtc = std::make_unique<SmtcService>(_hub.get(), recorder());
    }

    void cleanup() {
        _smtc->stop();
        _bridge.reset();
        _smtc.reset();
        _hub.reset();
    }

    void musicPillFollowsThePlayer() {
        FakeMprisPlayer player("kestrova_e2e");
        player.setTrack("A", {"X"}, 100'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        _smtc->start();
        // The first reports (track A, paused) show nothing.
        QTest::qWait(300);
        QCOMPARE(shownPills(), QStringList());

        // A track change while paused shows nothing either...
        player.setTrack("B", {"Y"}, 100'000'000);
        QTest::qWait(200);
        QCOMPARE(shownPills(), QStringList());
        // ...the next "playing" shows the pill with that status's fields.
        player.setPosition(50'000'000);
        player.setStatus("Playing");
        QTRY_COMPARE(shownPills(), QStringList{"music B|Y|0.5"});
        QVERIFY(_smtc->isPlaying());

        // Seeking moves the bar.
        player.seek(75'000'000);
        QTRY_VERIFY(g_pills.contains("progress 0.75"));

        // "paused" leaves the pill; only its button turns to "play".
        player.setStatus("Paused");
        QTRY_VERIFY(!_smtc->isPlaying());
        QCOMPARE(shownPills(), (QStringList{"music B|Y|0.5", "playing false"}));

        // Closing the only player returns the capsule to idle, once.
        player.close();
        QTRY_COMPARE(shownPills(), (QStringList{"music B|Y|0.5", "playing false", "idle"}));
    }

    // The capsule's "play_pause" button calls play_pause on kestrova/smtc (as the capsule
    // controller's button registry does); the player is asked to play, starts, and its new
    // status comes back as the music pill. The second press pauses it.
    void playPauseButtonReachesThePlayer() {
        FakeMprisPlayer player("kestrova_button");
        player.setTrack("Song", {"Band"}, 100'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        _smtc->start();
        QTRY_VERIFY(_hub->hasHandler("kestrova/smtc", ChannelSide::App));

        MethodChannel button(_hub.get(), "kestrova/smtc", ChannelSide::App);
        QObject context;
        std::optional<MethodResult> result;
        button.invokeMethod("play_pause", {}, &context, [&](const MethodResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isSuccess());
        QTRY_COMPARE(player.calls(), QStringList{"Play"});
        QTRY_COMPARE(shownPills(), QStringList{"music Song|Band|0"});

        button.invokeMethod("play_pause");
        QTRY_COMPARE(player.calls(), (QStringList{"Play", "Pause"}));
        QTRY_VERIFY(!_smtc->isPlaying());

        button.invokeMethod("next");
        button.invokeMethod("prev");
        QTRY_COMPARE(player.calls(), (QStringList{"Play", "Pause", "Next", "Previous"}));
    }
};

QTEST_GUILESS_MAIN(TstSmtcEndToEnd)
#include "tst_smtc_end_to_end.moc"
