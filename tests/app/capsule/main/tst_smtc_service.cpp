/*
 * Unit tests for SmtcService that feed it method calls directly through handleCall and record each
 * pill callback it makes as one line of text in g_pills. recorder builds the four callbacks
 * (music, progress, idle, playing) that append those lines, and call and playback build the
 * inputs. Each case starts from init with a fresh service on no hub and an empty g_pills. Only the
 * start/stop cases swap in a service on a real ChannelHub, with a host-side MethodChannel
 * answering. The comparisons fix which status changes show, keep or hide the pill, and which
 * inputs are ignored.
 */
#include "app/capsule/main/smtc_service.h"
#include "channel/method_channel.h"

#include <QTest>
#include <memory>

using namespace ks;

namespace {

// What the service asked of the capsule, one line per pill call.
QStringList g_pills;

SmtcService::PillTarget recorder() {
    // The lambdas are given in PillTarget's member order. Progress is printed with QString::arg,
    // so 0.5 appears as "0.5" and 0 as "0".
    return {[](const QString& title, const QString& artist, double progress) {
                g_pills << QString("music %1|%2|%3").arg(title, artist).arg(progress);
            },
            [](double progress) { g_pills << QString("progress %1").arg(progress); },
            [] { g_pills << "idle"; },
            [](bool playing) {
                g_pills << (playing ? "playing true" : "playing false");
            }};
}

MethodCall call(const QString& method, const QVariant& arguments) {
    return {method, arguments};
}

// With the defaults, a "playing" report yields exactly "music T|A|0.5", so most cases only vary
// the status.
QVariantMap playback(const QString& status, const QString& title = "T", const QString& artist = "A",
                     double progress = 0.5) {
    return {{"title", title}, {"artist", artist}, {"status", status}, {"progress", progress}};
}

} // namespace

class TstSmtcService : public QObject {
    Q_OBJECT

    // The service of the current case, on no messenger unless the case gives it one.
    std::unique_ptr<SmtcService> _smtc;

private slots:
    void init() {
        // A null hub is enough for handleCall; start and stop are only exercised in the cases that
        // replace _smtc with one on a hub.
        _smtc = std::make_unique<SmtcService>(nullptr, recorder());
        // Cleared after construction, so anything the constructor reported is not counted.
        g_pills.clear();
    }
    void cleanup() { _smtc.reset(); }

    void trackChangeWhilePausedShowsNothingUntilPlaying() {
        // A paused report before anything has played sets no pill. The track change that follows
        // only updates fields silently, so the later playing report alone produces the single
        // music line, with its own fields.
        _smtc->handleCall(call("smtc.playback", playback("paused")));
        _smtc->handleCall(
            call("smtc.track_change", QVariantMap{{"title", "新歌"}, {"artist", "歌手"}}));
        QCOMPARE(g_pills, QStringList());
        _smtc->handleCall(call("smtc.playback", playback("playing", "新歌", "歌手", 0.25)));
        QCOMPARE(g_pills, QStringList{"music 新歌|歌手|0.25"});
        QVERIFY(_smtc->isPlaying());
    }

    void trackChangeWhilePlayingRestartsTheBar() {
        _smtc->handleCall(call("smtc.playback", playback("playing")));
        g_pills.clear();
        // The first change, made while playing, shows "music Next||0": the missing artist prints
        // as empty and the bar restarts at 0. The second change has an empty title, so it adds
        // nothing.
        _smtc->handleCall(call("smtc.track_change", QVariantMap{{"title", "Next"}}));
        // An empty title is no track to show.
        _smtc->handleCall(call("smtc.track_change", QVariantMap{{"title", ""}, {"artist", "B"}}));
        QCOMPARE(g_pills, QStringList{"music Next||0"});
    }

    // Paused: the pill stays and only its playing flag goes off (once, and not when nothing
    // was playing); stopped hides it.
    void pausedLeavesThePillStoppedHidesIt() {
        _smtc->handleCall(call("smtc.playback", playback("paused")));
        QCOMPARE(g_pills, QStringList());
        _smtc->handleCall(call("smtc.playback", playback("playing")));
        _smtc->handleCall(call("smtc.playback", playback("paused")));
        // This repeated pause adds nothing, because the playing flag is already off.
        _smtc->handleCall(call("smtc.playback", playback("paused")));
        QCOMPARE(g_pills, (QStringList{"music T|A|0.5", "playing false"}));
        QVERIFY(!_smtc->isPlaying());
        // "stopped" hides the pill through the idle callback; its empty fields play no part.
        _smtc->handleCall(call("smtc.playback", playback("stopped", "", "", 0)));
        QCOMPARE(g_pills, (QStringList{"music T|A|0.5", "playing false", "idle"}));
    }

    void playbackFields_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QStringList>("pills");
        QTest::addColumn<bool>("playing");
        // The status must be present and known. Missing title or artist print as empty, and a
        // missing or non-number progress counts as 0.
        QTest::newRow("unknown status shows nothing")
            << playback("unknown") << QStringList() << false;
        QTest::newRow("absent status shows nothing")
            << QVariantMap{{"title", "T"}} << QStringList() << false;
        QTest::newRow("absent texts and progress")
            << QVariantMap{{"status", "playing"}} << QStringList{"music ||0"} << true;
        QTest::newRow("progress as text is no progress")
            << QVariantMap{{"status", "playing"}, {"title", "T"}, {"progress", "half"}}
            << QStringList{"music T||0"} << true;
    }
    void playbackFields() {
        QFETCH(QVariantMap, map);
        QFETCH(QStringList, pills);
        QFETCH(bool, playing);
        _smtc->handleCall(call("smtc.playback", map));
        QCOMPARE(g_pills, pills);
        QCOMPARE(_smtc->isPlaying(), playing);
    }

    void progressUpdates() {
        _smtc->handleCall(call("smtc.progress", QVariantMap{{"progress", 0.75}}));
        // A progress call without a progress value still moves the bar, to 0.
        _smtc->handleCall(call("smtc.progress", QVariantMap{}));
        QCOMPARE(g_pills, (QStringList{"progress 0.75", "progress 0"}));
    }

    void otherCallsAreIgnored() {
        // The arguments must be a map and the method a known name. A plain string, a list, a null
        // QVariant or an unknown method all leave the pill and the playing flag untouched.
        _smtc->handleCall(call("smtc.playback", QVariant("playing")));
        _smtc->handleCall(call("smtc.playback", QVariantList{playback("playing")}));
        _smtc->handleCall(call("smtc.progress", QVariant()));
        _smtc->handleCall(call("smtc.volume", playback("playing")));
        QCOMPARE(g_pills, QStringList());
        QVERIFY(!_smtc->isPlaying());
    }

    // start and stop talk to the host once each, however often they are called, and only a
    // started service takes the host's reports.
    void startAndStopAreIdempotent() {
        // A real hub with a host-side channel that records each method name and answers success,
        // so the service's start and stop calls can be counted.
        ChannelHub hub;
        QObject hostContext;
        QStringList hostCalls;
        MethodChannel host(&hub, "kestrova/smtc", ChannelSide::Host);
        host.setMethodCallHandler(&hostContext, [&](const MethodCall& c, const Reply& reply) {
            hostCalls << c.method;
            reply(MethodResult::success());
        });
        _smtc = std::make_unique<SmtcService>(&hub, recorder());
        _smtc->start();
        _smtc->start();
        QVERIFY(_smtc->isStarted());
        // QTRY because the call reaches the host through the event loop; the second start added
        // nothing.
        QTRY_COMPARE(hostCalls, QStringList{"startSmtcListener"});

        std::optional<MethodResult> answer;
        // The host reports playback as the real host would. The reply arrives asynchronously, and
        // success shows that a started service handled it.
        host.invokeMethod("smtc.playback", playback("playing"), &hostContext,
                          [&](const MethodResult& r) { answer = r; });
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->isSuccess());
        QCOMPARE(g_pills, QStringList{"music T|A|0.5"});

        _smtc->stop();
        _smtc->stop();
        QVERIFY(!_smtc->isStarted());
        QTRY_COMPARE(hostCalls, (QStringList{"startSmtcListener", "stopSmtcListener"}));
        answer.reset();
        host.invokeMethod("smtc.playback", playback("stopped"), &hostContext,
                          [&](const MethodResult& r) { answer = r; });
        QTRY_VERIFY(answer.has_value());
        // After stop the service no longer handles the channel, so the hub answers NoHandler and
        // the pill lines stay as they were.
        QCOMPARE(answer->kind, MethodResult::Kind::NoHandler);
        QCOMPARE(g_pills, QStringList{"music T|A|0.5"});
        // The service is destroyed before the local hub it was given goes out of scope.
        _smtc.reset();
    }

    // Without a host the service still starts and stops; the failed calls are only logged.
    void startWithoutAHost() {
        ChannelHub hub;
        _smtc = std::make_unique<SmtcService>(&hub, recorder());
        // No host-side handler is on this hub, yet start still marks the service started.
        _smtc->start();
        QVERIFY(_smtc->isStarted());
        _smtc->stop();
        QVERIFY(!_smtc->isStarted());
        _smtc.reset();
    }
};

QTEST_GUILESS_MAIN(TstSmtcService)
#include "tst_smtc_service.moc"
