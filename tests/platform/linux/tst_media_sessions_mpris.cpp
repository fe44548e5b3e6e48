/*
 * Runs the MPRIS-backed media watcher against fake players on a session bus and checks what it
 * reports and logs. Recorder turns a MediaListener's callbacks into timestamped Report entries and
 * log lines, all behind one mutex. The tests read copies of these, usually waiting with QTRY
 * macros until the expected count shows up. Each test opens its FakeMprisPlayer before
 * startWatching, which creates the sessions object, starts it with the recorder's listener and
 * waits for the poll-loop log line. cleanup stops the sessions before the recorder is destroyed,
 * because the listener's callbacks point into the recorder.
 */
#include "platform/media_sessions.h"
#include "support/fake_mpris_player.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <mutex>

using namespace ks::platform;
using ks::test::FakeMprisPlayer;

namespace {

// What the watcher reported, with the time of each report.
struct Report {
    // Which listener callback produced the entry; the other fields are filled only as far as that
    // callback supplies them.
    enum Kind { Track, Playback, Progress } kind;
    QString title;
    QString artist;
    // Track and Progress reports keep Unknown here, and Track reports also keep progress at 0.0.
    PlaybackStatus status = PlaybackStatus::Unknown;
    double progress = 0.0;
    // Milliseconds since the Recorder was constructed, stamped in add, so gaps between reports can
    // be measured.
    qint64 atMs = 0;
};

class Recorder {
public:
    Recorder() { _clock.start(); }

    // Each callback captures this, so the returned listener must not be called after the Recorder
    // is destroyed.
    MediaListener listener() {
        MediaListener l;
        l.trackChanged = [this](const MediaTrack& t) {
            add({Report::Track, QString::fromStdString(t.title), QString::fromStdString(t.artist)});
        };
        l.playbackChanged = [this](const MediaPlayback& p) {
            add({Report::Playback, QString::fromStdString(p.title),
                 QString::fromStdString(p.artist), p.status, p.progress});
        };
        l.progressChanged = [this](double progress) {
            // Progress reports carry no title or artist, so empty strings fill those positions.
            add({Report::Progress, {}, {}, PlaybackStatus::Unknown, progress});
        };
        // Log lines go to a separate list and are not timestamped, so lines() and reports() can be
        // checked apart.
        l.log = [this](const std::string& line) {
            std::lock_guard lock(_mutex);
            _lines << QString::fromStdString(line);
        };
        return l;
    }

    // Returns a copy taken under the lock, so callers can iterate while callbacks keep appending.
    QList<Report> reports() const {
        std::lock_guard lock(_mutex);
        return _reports;
    }
    // Filters a copy from reports() rather than holding the lock, since std::mutex is not
    // recursive and add may run at the same moment.
    QList<Report> reportsOf(Report::Kind kind) const {
        QList<Report> out;
        for (const Report& r : reports()) {
            if (r.kind == kind)
                out << r;
        }
        return out;
    }
    QStringList lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    // Counts matching lines in a snapshot, for example 0 before the first poll line and 1 after
    // it.
    int linesStartingWith(const QString& start) const {
        int n = 0;
        for (const QString& line : lines())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    // Tests call this after their setup has settled, so later waits count only reports caused by
    // the next change.
    void clear() {
        std::lock_guard lock(_mutex);
        _reports.clear();
        _lines.clear();
    }

private:
    // The time is read under the same lock as the append, so atMs never decreases along _reports.
    void add(Report r) {
        std::lock_guard lock(_mutex);
        r.atMs = _clock.elapsed();
        _reports << r;
    }

    // mutable so the const readers can lock it.
    mutable std::mutex _mutex;
    QElapsedTimer _clock;
    QList<Report> _reports;
    QStringList _lines;
};

} // namespace

class TstMediaSessionsMpris : public QObject {
    Q_OBJECT

    std::unique_ptr<MediaSessions> _sessions;
    // Plain pointer to the object owned by _recorder, used as shorthand in the tests.
    Recorder* _rec = nullptr;
    std::unique_ptr<Recorder> _recorder;

    void startWatching() {
        _recorder = std::make_unique<Recorder>();
        _rec = _recorder.get();
        _sessions = createMediaSessions();
        QVERIFY(_sessions->start(_rec->listener()));
        // Tests change their players only after this line is logged, so each change happens while
        // the subscription is in place.
        QTRY_VERIFY(
            _rec->lines().contains("[SMTC] Event subscription started, entering poll loop"));
    }

private slots:
    void initTestCase() {
        // The watcher needs a session bus, and the fake players are published on that same bus.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run under dbus-run-session");
    }

    // Stopping comes first because the running sessions still hold callbacks that write into the
    // recorder reset below.
    void cleanup() {
        if (_sessions)
            _sessions->stop();
        _sessions.reset();
        _recorder.reset();
    }

    void initialSyncPushesThePlayingSession() {
        FakeMprisPlayer player("kestrova_initial");
        player.setTrack("晴天", {"周杰伦"}, 200'000'000);
        player.setPosition(50'000'000);
        player.setStatus("Playing");
        QVERIFY(player.open());
        startWatching();
        // Exactly two reports for one playing session: the track first, then the playback state.
        QTRY_COMPARE(_rec->reports().size(), 2);
        const QList<Report> reports = _rec->reports();
        QCOMPARE(reports[0].kind, Report::Track);
        QCOMPARE(reports[0].title, QString("晴天"));
        QCOMPARE(reports[0].artist, QString("周杰伦"));
        QCOMPARE(reports[1].kind, Report::Playback);
        QCOMPARE(reports[1].status, PlaybackStatus::Playing);
        // Position 50'000'000 over length 200'000'000 gives 0.25.
        QCOMPARE(reports[1].progress, 0.25);
        const QStringList lines = _rec->lines();
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{"[SMTC] Manager OK", "[SMTC] Initial sync: 1 sessions",
                              "[SMTC] Subscribe session: org.mpris.MediaPlayer2.kestrova_initial",
                              "[SMTC] Current session found, pushing state"}));
        QVERIFY(_sessions->isRunning());
    }

    void trackChangeWhilePausedThenPlaying() {
        FakeMprisPlayer player("kestrova_paused");
        player.setTrack("A", {"X"}, 100'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        startWatching();
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        QCOMPARE(_rec->reportsOf(Report::Playback)[0].status, PlaybackStatus::Paused);
        // Dropping the start-up reports lets the next QTRY_COMPARE count only what the track
        // change causes.
        _rec->clear();

        player.setTrack("B", {"Y", "Z"}, 100'000'000);
        // While paused, a track change yields a single Track report and no Playback report.
        QTRY_COMPARE(_rec->reports().size(), 1);
        QCOMPARE(_rec->reports()[0].kind, Report::Track);
        QCOMPARE(_rec->reports()[0].title, QString("B"));
        // Two artists are joined with a comma and a space.
        QCOMPARE(_rec->reports()[0].artist, QString("Y, Z"));
        QVERIFY(_rec->lines().contains(
            "[SMTC] MediaPropertiesChanged: org.mpris.MediaPlayer2.kestrova_paused"));

        player.setPosition(10'000'000);
        player.setStatus("Playing");
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        const Report playing = _rec->reportsOf(Report::Playback)[0];
        QCOMPARE(playing.title, QString("B"));
        QCOMPARE(playing.status, PlaybackStatus::Playing);
        // Position 10'000'000 over length 100'000'000 gives 0.1, and the title is still the one
        // set while paused.
        QCOMPARE(playing.progress, 0.1);
        QVERIFY(_rec->lines().contains(
            "[SMTC] PlaybackInfoChanged: org.mpris.MediaPlayer2.kestrova_paused"));
    }

    void closingTheOnlyPlayerStopsOnce() {
        FakeMprisPlayer player("kestrova_closing");
        player.setTrack("A", {"X"}, 100'000'000);
        player.setStatus("Playing");
        QVERIFY(player.open());
        startWatching();
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        _rec->clear();

        player.close();
        // Closing the only player yields exactly one Playback report with Stopped status and empty
        // title, artist and progress.
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        const Report stopped = _rec->reportsOf(Report::Playback)[0];
        QCOMPARE(stopped.status, PlaybackStatus::Stopped);
        QCOMPARE(stopped.title, QString());
        QCOMPARE(stopped.artist, QString());
        QCOMPARE(stopped.progress, 0.0);
        QVERIFY(_rec->lines().contains("[SMTC] SessionsChanged: 0 sessions"));
        // The poll cycle after the close must not say it again.
        QTRY_VERIFY_WITH_TIMEOUT(_rec->linesStartingWith("[SMTC] Poll: 0 sessions") >= 1, 5000);
        // Once at least one "Poll: 0 sessions" line has appeared, the count must still be one, so
        // the poll did not repeat the Stopped report.
        QCOMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        QCOMPARE(_rec->reports().size(), 1);
    }

    void quickSeeksAreThinnedTo200Ms() {
        FakeMprisPlayer player("kestrova_seeking");
        player.setTrack("Long", {"X"}, 1'000'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        startWatching();
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        _rec->clear();

        // Forty seeks, one every 10 ms.
        int step = 0;
        QTimer seeker;
        // Captures step and player by reference; the timer fires only while the QTRY macros below
        // spin the event loop.
        connect(&seeker, &QTimer::timeout, this, [&] {
            ++step;
            player.seek(step * 10'000'000);
            if (step == 40)
                seeker.stop();
        });
        seeker.start(10);
        // Forty seeks of 10'000'000 each end at 400'000'000 out of 1'000'000'000, which is
        // progress 0.4.
        QTRY_COMPARE(step, 40);
        // The last position arrives once the gap has passed.
        QTRY_VERIFY(!_rec->reportsOf(Report::Progress).isEmpty() &&
                    _rec->reportsOf(Report::Progress).constLast().progress == 0.4);
        const QList<Report> progress = _rec->reportsOf(Report::Progress);
        // Forty seeks over about 400 ms thinned to 200 ms give only a few reports; at least two
        // and fewer than twenty leaves room for timer jitter.
        QVERIFY2(progress.size() >= 2 && progress.size() < 20,
                 qPrintable(QString::number(progress.size())));
        // 199 rather than 200 tolerates the millisecond rounding of the recorded times.
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY2(progress[i].atMs - progress[i - 1].atMs >= 199,
                     qPrintable(QString("gap %1 ms").arg(progress[i].atMs - progress[i - 1].atMs)));
    }

    void playPauseFollowsTheStatus_data() {
        QTest::addColumn<bool>("watching");
        // Commands must reach the player both while the watcher is running and when start was
        // never called.
        QTest::newRow("with the media thread") << true;
        QTest::newRow("without it") << false;
    }
    void playPauseFollowsTheStatus() {
        QFETCH(bool, watching);
        FakeMprisPlayer player("kestrova_commands");
        player.setTrack("A", {"X"}, 100'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        if (watching) {
            startWatching();
            QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        } else {
            // Without start there is no listener, so the commands below are the only contact with
            // the player.
            _sessions = createMediaSessions();
        }
        // PlayPause on a paused player issues Play, and the fake player then reports Playing.
        _sessions->sendCommand(MediaCommand::PlayPause);
        QTRY_COMPARE(player.calls(), QStringList{"Play"});
        QCOMPARE(player.status(), QString("Playing"));
        _sessions->sendCommand(MediaCommand::PlayPause);
        // With the status now Playing, the same command issues Pause.
        QTRY_COMPARE(player.calls(), (QStringList{"Play", "Pause"}));
        _sessions->sendCommand(MediaCommand::Next);
        // The size is checked first, so a wrong third call fails with a count before the full list
        // is compared.
        QTRY_COMPARE(player.calls().size(), 3);
        _sessions->sendCommand(MediaCommand::Previous);
        QTRY_COMPARE(player.calls(), (QStringList{"Play", "Pause", "Next", "Previous"}));
    }

    // A playing player is current; another player's changes stay off the capsule until it
    // becomes current itself.
    void thePlayingSessionIsCurrent() {
        FakeMprisPlayer music("kestrova_music");
        music.setTrack("Song", {"Band"}, 100'000'000);
        music.setStatus("Playing");
        QVERIFY(music.open());
        FakeMprisPlayer video("kestrova_video");
        video.setTrack("Clip", {"Channel"}, 100'000'000);
        video.setStatus("Paused");
        QVERIFY(video.open());
        startWatching();
        QTRY_VERIFY(!_rec->reportsOf(Report::Playback).isEmpty());
        // Of the two open players, the playing one is reported.
        QCOMPARE(_rec->reportsOf(Report::Playback).constLast().title, QString("Song"));
        _rec->clear();

        video.setTrack("Other clip", {"Channel"}, 100'000'000);
        music.setTrack("Next song", {"Band"}, 100'000'000);
        QTRY_VERIFY(!_rec->reportsOf(Report::Track).isEmpty());
        // The paused video's track change yields nothing; only the music's change produces a
        // report.
        QCOMPARE(_rec->reportsOf(Report::Track).size(), 1);
        QCOMPARE(_rec->reportsOf(Report::Track)[0].title, QString("Next song"));
        _rec->clear();

        // Commands go to the current session.
        _sessions->sendCommand(MediaCommand::Next);
        QTRY_COMPARE(music.calls(), QStringList{"Next"});
        // The video receives no calls, so Next went only to the current session.
        QVERIFY(video.calls().isEmpty());

        // Two signals: while the music is paused and the video not yet playing, the video (seen
        // last) may be current for a moment and report itself paused. What counts is where it
        // settles.
        music.setStatus("Paused");
        video.setStatus("Playing");
        QTRY_VERIFY(!_rec->reportsOf(Report::Playback).isEmpty() &&
                    _rec->reportsOf(Report::Playback).constLast().title == "Other clip" &&
                    _rec->reportsOf(Report::Playback).constLast().status ==
                        PlaybackStatus::Playing);
    }

    void stopEndsReports() {
        FakeMprisPlayer player("kestrova_stop");
        player.setTrack("A", {"X"}, 100'000'000);
        player.setStatus("Paused");
        QVERIFY(player.open());
        startWatching();
        QTRY_COMPARE(_rec->reportsOf(Report::Playback).size(), 1);
        // stop returns with isRunning false, and no callback is expected afterwards.
        _sessions->stop();
        QVERIFY(!_sessions->isRunning());
        _rec->clear();
        player.setStatus("Playing");
        player.setTrack("B", {"Y"}, 100'000'000);
        // Gives any stray callback 100 ms to arrive before asserting there were none.
        QTest::qWait(100);
        QVERIFY(_rec->reports().isEmpty());
        // And it starts again.
        QVERIFY(_sessions->start(_rec->listener()));
        QTRY_VERIFY(!_rec->reportsOf(Report::Playback).isEmpty());
        QCOMPARE(_rec->reportsOf(Report::Playback).constLast().title, QString("B"));
    }
};

// A QCoreApplication without GUI drives the event loop that the QTRY macros and QTimer rely on.
QTEST_GUILESS_MAIN(TstMediaSessionsMpris)
#include "tst_media_sessions_mpris.moc"
