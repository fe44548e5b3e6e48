/*
 * Checks the pieces that turn MPRIS property values into platform media state. mprisStatus and
 * mprisProgress are tested as pure functions over tables of inputs. MprisPlayerState.apply is fed
 * property maps shaped like those various players send, and the resulting fields, track() and
 * playbackInfo() are compared. The last test starts the sessions object with the bus address
 * pointing at a socket that does not exist and checks that the watcher logs one line, ends by
 * itself, can be restarted and drops commands.
 */
#include "platform/linux/mpris_player_state.h"
#include "platform/media_sessions.h"
#include "support/platform_metatypes.h"
#include "support/test_env.h"

#include <QDBusVariant>
#include <QTest>
#include <mutex>

using namespace ks::platform;
using namespace ks::platform::linux_impl;

class TstMprisPlayerState : public QObject {
    Q_OBJECT

private slots:
    void status_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PlaybackStatus>("expected");
        // Only the exact spellings of the three standard values are recognised; any other text
        // maps to Unknown.
        QTest::newRow("playing") << "Playing" << PlaybackStatus::Playing;
        QTest::newRow("paused") << "Paused" << PlaybackStatus::Paused;
        QTest::newRow("stopped") << "Stopped" << PlaybackStatus::Stopped;
        QTest::newRow("lower case is not the standard") << "playing" << PlaybackStatus::Unknown;
        QTest::newRow("unreadable") << "" << PlaybackStatus::Unknown;
        QTest::newRow("other") << "Buffering" << PlaybackStatus::Unknown;
    }
    void status() {
        QFETCH(QString, text);
        QFETCH(PlaybackStatus, expected);
        QCOMPARE(mprisStatus(text), expected);
    }

    void progress_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<double>("expected");
        // Position 90'000'000 over length 180'000'000 gives 0.5.
        QTest::newRow("half") << qint64(90'000'000) << qint64(180'000'000) << 0.5;
        // A zero or negative length gives 0.0 instead of a division.
        QTest::newRow("length 0") << qint64(5'000'000) << qint64(0) << 0.0;
        QTest::newRow("length unknown") << qint64(5'000'000) << qint64(-1) << 0.0;
        // A position beyond the length is capped at 1.0.
        QTest::newRow("past the end") << qint64(200) << qint64(100) << 1.0;
        QTest::newRow("start") << qint64(0) << qint64(100) << 0.0;
    }
    void progress() {
        QFETCH(qint64, position);
        QFETCH(qint64, length);
        QFETCH(double, expected);
        QCOMPARE(mprisProgress(position, length), expected);
    }

    // Players differ in how they fill the metadata; every shape reads to texts or empty.
    void metadata_data() {
        QTest::addColumn<QVariantMap>("metadata");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<qint64>("length");
        // Each row starts from a state with old values, so an empty result shows that the field
        // was cleared, not left as it was.
        QTest::newRow("standard") << QVariantMap{{"xesam:title", "晴天"},
                                                 {"xesam:artist", QStringList{"周杰伦"}},
                                                 {"mpris:length", qint64(269'000'000)}}
                                  << "晴天"
                                  << "周杰伦" << qint64(269'000'000);
        QTest::newRow("several artists")
            << QVariantMap{{"xesam:title", "Duet"}, {"xesam:artist", QStringList{"A", "B"}}}
            << "Duet"
            << "A, B" << qint64(0);
        QTest::newRow("artist as one string")
            << QVariantMap{{"xesam:title", "T"}, {"xesam:artist", "Solo"}} << "T"
            << "Solo" << qint64(0);
        // An unsigned length is read as a signed microsecond count.
        QTest::newRow("unsigned length") << QVariantMap{{"mpris:length", quint64(1000)}} << ""
                                         << "" << qint64(1000);
        // A floating-point length is truncated: 2500.7 becomes 2500.
        QTest::newRow("double length") << QVariantMap{{"mpris:length", 2500.7}} << ""
                                       << "" << qint64(2500);
        // Values wrapped in QDBusVariant are unwrapped before they are read.
        QTest::newRow("wrapped values")
            << QVariantMap{{"xesam:title", QVariant::fromValue(QDBusVariant("W"))},
                           {"mpris:length", QVariant::fromValue(QDBusVariant(qint64(7)))}}
            << "W"
            << "" << qint64(7);
        // Values of the wrong type read as empty text or zero length, and nothing fails.
        QTest::newRow("wrong kinds")
            << QVariantMap{{"xesam:title", 42}, {"xesam:artist", 3.5}, {"mpris:length", "long"}}
            << ""
            << "" << qint64(0);
        // A negative length reads as 0.
        QTest::newRow("negative length") << QVariantMap{{"mpris:length", qint64(-5)}} << ""
                                         << "" << qint64(0);
        QTest::newRow("empty") << QVariantMap{} << ""
                               << "" << qint64(0);
    }
    void metadata() {
        QFETCH(QVariantMap, metadata);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(qint64, length);
        MprisPlayerState state;
        state.title = "old title";
        state.artist = "old artist";
        state.lengthUs = 99;
        // A Metadata key replaces all three fields at once, so any key missing from the map resets
        // its field.
        state.apply({{"Metadata", metadata}});
        QCOMPARE(state.title, title);
        QCOMPARE(state.artist, artist);
        QCOMPARE(state.lengthUs, length);
        // UTF-8 on the platform side.
        QCOMPARE(QString::fromStdString(state.track().title), title);
    }

    void partialChangesKeepTheRest() {
        MprisPlayerState state;
        // Sets title, length 100, Paused and position 25 in a single call.
        state.apply({{"Metadata", QVariantMap{{"xesam:title", "A"}, {"mpris:length", qint64(100)}}},
                     {"PlaybackStatus", "Paused"},
                     {"Position", qint64(25)}});
        // A map without Metadata or Position leaves those fields as they are, so progress stays 25
        // over 100, which is 0.25.
        state.apply({{"PlaybackStatus", "Playing"}});
        const MediaPlayback info = state.playbackInfo();
        QCOMPARE(info.title, std::string("A"));
        QCOMPARE(info.status, PlaybackStatus::Playing);
        QCOMPARE(info.progress, 0.25);
    }

    // Without a session bus the watcher says so in the log and ends by itself.
    void noSessionBusEndsTheThread() {
        ks::test::ScopedEnv env;
        // Points the session bus at a socket path that cannot exist, so connecting fails.
        env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrova-bus");
        std::mutex mutex;
        std::vector<std::string> lines;
        auto sessions = createMediaSessions();
        MediaListener listener;
        // The callback appends under a lock, since it may run on the watcher's thread while the
        // test reads.
        listener.log = [&](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
        QVERIFY(sessions->start(listener));
        // With no bus the thread ends by itself, and isRunning turns false without a call to stop.
        QTRY_VERIFY(!sessions->isRunning());
        {
            std::lock_guard lock(mutex);
            // Exactly one log line and no other callbacks.
            QCOMPARE(lines, std::vector<std::string>{"[SMTC] RequestAsync returned null"});
        }
        // It may be started again later.
        QVERIFY(sessions->start(listener));
        QTRY_VERIFY(!sessions->isRunning());
        // stop after the thread has already ended must be accepted.
        sessions->stop();
        // Commands find no session and are dropped without harm.
        sessions->sendCommand(MediaCommand::PlayPause);
    }
};

// A QCoreApplication without GUI supplies the event loop that QTRY_VERIFY spins.
QTEST_GUILESS_MAIN(TstMprisPlayerState)
#include "tst_mpris_player_state.moc"
