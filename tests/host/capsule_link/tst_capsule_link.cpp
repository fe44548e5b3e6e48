// The host end of the capsule link against a client played by the test: framing, send queue,
// dispatch, single client, spawn environment and shutdown, with a real local socket and a real
// child process standing in for the capsule.
#include "channel/capsule_frame.h"
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/capsule_link/capsule_message.h"
#include "host/debug_log.h"
#include "host/window/window_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

// Fixture for the capsule link tests. Before each test, init builds a fresh hub and window state
// and puts a handler on kestrova/hotkey. That handler records the arguments of
// capsule.button_click and capsule.hover calls and answers every call with success.
class TstCapsuleLink : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // Recreated by init for every test, so neither a handler nor a message from one test reaches
    // the next.
    std::unique_ptr<ChannelHub> _hub;
    // Also recreated by init, so flags such as blurGuard or collapseDispatched that one test
    // changes start fresh in the next.
    std::unique_ptr<WindowState> _state;
    // Argument maps of each capsule.button_click call the hotkey handler sees, in arrival order;
    // init clears them.
    QList<QVariantMap> _clicks;
    // Argument maps of each capsule.hover call, in arrival order; the bad-frames test expects one
    // map per hover frame.
    QList<QVariantMap> _hovers;

    // The socket file lives inside the per-run temporary folder, so runs do not collide and the
    // file goes away with the folder.
    QString socketPath() const { return _tmp.filePath(QStringLiteral("link.sock")); }

    // The child is /bin/sleep 30, which stays alive but never connects, so the test's own
    // QLocalSocket can act as the capsule. With onlyCapsule false the link takes any client; true
    // makes it reject one that is not its child.
    CapsuleLink::Options sleeperOptions(bool onlyCapsule = false) const {
        CapsuleLink::Options o;
        o.serverName = socketPath();
        o.program = QStringLiteral("/bin/sleep");
        o.arguments = {QStringLiteral("30")};
        o.acceptOnlyCapsuleProcess = onlyCapsule;
        o.terminateWaitMs = 2000;
        return o;
    }

    // Reads the whole debug log each time it is called; if the file cannot be opened it returns an
    // empty array, so a contains check fails instead of throwing.
    static QByteArray log() {
        QFile f(QString::fromStdString(DebugLog::filePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Linux only: a process exists while /proc/<pid> does. An exited child that has not been
    // reaped still has an entry, so it counts as alive here.
    static bool processAlive(qint64 pid) {
        return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
    }

    // Connects a client and waits until the link has taken it.
    std::unique_ptr<QLocalSocket> connectClient(CapsuleLink& link) {
        // The spy is made before connecting so a clientConnected signal emitted while this thread
        // waits is not missed.
        auto client = std::make_unique<QLocalSocket>();
        QSignalSpy connected(&link, &CapsuleLink::clientConnected);
        client->connectToServer(socketPath());
        // A socket-level connection alone is not enough; the link must also have accepted it and
        // emitted clientConnected, which needs the event loop that connected.wait runs.
        if (!client->waitForConnected(3000))
            return nullptr;
        if (!connected.wait(3000))
            return nullptr;
        return client;
    }

    // flush pushes the bytes out now instead of leaving them for the event loop.
    static void write(QLocalSocket& s, const QByteArray& bytes) {
        s.write(bytes);
        s.flush();
    }

    // The next `n` frame bodies the link writes to `s`.
    static QList<QByteArray> read(QLocalSocket& s, CapsuleFrameReader& r, int n) {
        QList<QByteArray> out;
        QElapsedTimer t;
        t.start();
        while (out.size() < n && t.elapsed() < 5000) {
            // Frames already held by the reader are taken before reading more, so a call right
            // after an earlier one loses nothing.
            while (auto body = r.next())
                out.append(*body);
            if (out.size() >= n)
                break;
            // The link lives in this thread: let it run while waiting.
            if (s.bytesAvailable() == 0)
                QTest::qWait(10);
            // Partial frames stay in the reader until the rest arrives.
            r.append(s.readAll());
        }
        return out;
    }

private slots:
    void initTestCase() {
        // TMPDIR points at the temporary folder and the log is closed, so log lines written after
        // this go into this run's own folder and the log checks see only them.
        qputenv("TMPDIR", _tmp.path().toLocal8Bit());
        DebugLog::close();
    }
    void init() {
        _hub = std::make_unique<ChannelHub>();
        _state = std::make_unique<WindowState>();
        // With the flag set, button clicks reach the hotkey handler;
        // buttonClickNeedsTheHotkeyChannel clears it to show they then do not.
        _state->hotkeyChannelReady = true;
        _clicks.clear();
        _hovers.clear();
        _hub->setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             if (call.method == QLatin1String("capsule.button_click"))
                                 _clicks.append(call.arguments.toMap());
                             if (call.method == QLatin1String("capsule.hover"))
                                 _hovers.append(call.arguments.toMap());
                             // Every call gets a success reply, so the link's dispatch is never
                             // left waiting on an unanswered call.
                             reply(MethodResult::success());
                         });
    }

    void fieldReader_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << R"({"cmd":"ready"})"
                               << "cmd"
                               << "ready";
        QTest::newRow("spaces and tabs") << "{\"cmd\" : \t \"button_click\"}"
                                         << "cmd"
                                         << "button_click";
        QTest::newRow("id") << R"({"cmd":"button_click","id":"next"})"
                            << "id"
                            << "next";
        // A value that is not a string gives an empty result, just like a missing key.
        QTest::newRow("number") << R"({"cmd":5})"
                                << "cmd"
                                << "";
        QTest::newRow("missing") << R"({"type":"x"})"
                                 << "cmd"
                                 << "";
        QTest::newRow("no colon") << R"(["cmd"])"
                                  << "cmd"
                                  << "";
        // {"id":"a\"b"}: the value ends at the escaped quote.
        QTest::newRow("escapes not read") << "{\"id\":\"a\\\"b\"}"
                                          << "id"
                                          << "a\\";
        // The key text appearing only as a value does not count as a match.
        QTest::newRow("key only as a value") << R"({"x":"cmd"})"
                                             << "cmd"
                                             << "";
    }
    void fieldReader() {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The reader works on std::string, so the rows are converted in and out.
        QCOMPARE(
            QString::fromStdString(capsuleMessageField(message.toStdString(), key.toStdString())),
            value);
    }

    // The capsule's own program is taken only when it is an executable file beside the main
    // program; otherwise the main program itself is started in the capsule role.
    void programChoice_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("executable file") << QStringLiteral("exe") << true;
        QTest::newRow("file that cannot run") << QStringLiteral("file") << false;
        QTest::newRow("folder of that name") << QStringLiteral("dir") << false;
    }

    void programChoice() {
        QFETCH(QString, make);
        QFETCH(bool, chosen);
        QTemporaryDir dir;
        // The executable's name beside the main program; each row leaves it absent or makes it a
        // file or a folder.
        const QString beside = dir.filePath(QStringLiteral("kestrova_capsule"));
        if (make == QLatin1String("dir")) {
            QVERIFY(QDir().mkdir(beside));
        } else if (!make.isEmpty()) {
            QFile file(beside);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            // Both file rows get owner read and write; only the exe row adds owner execute, so a
            // script without it must be refused.
            QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
            if (make == QLatin1String("exe"))
                mode |= QFile::ExeOwner;
            QVERIFY(file.setPermissions(mode));
        }
        const QString fallback = QStringLiteral("/opt/kestrova/kestrova_desk");
        // The fallback path is only returned, never looked up, so it need not exist.
        QCOMPARE(CapsuleLink::programIn(dir.path(), fallback), chosen ? beside : fallback);
    }

    void environmentMarksTheCapsuleRoleOnce() {
        QProcessEnvironment base;
        // A value that is already there must be replaced, not duplicated.
        base.insert("KESTROVA_CAPSULE", "0");
        base.insert("KESTROVA_CAPSULE_EXTRA", "kept");
        base.insert("PATH", "/usr/bin");
        const QProcessEnvironment env = CapsuleLink::capsuleEnvironment(base);
        QCOMPARE(env.value("KESTROVA_CAPSULE"), QStringLiteral("1"));
        QCOMPARE(env.value("KESTROVA_CAPSULE_EXTRA"), QStringLiteral("kept"));
        QCOMPARE(env.value("PATH"), QStringLiteral("/usr/bin"));
        // The regex is anchored and ends in '=', so KESTROVA_CAPSULE_EXTRA is not counted; exactly
        // one entry proves there is no duplicate.
        QCOMPARE(env.toStringList().filter(QRegularExpression("^KESTROVA_CAPSULE=")).size(), 1);
    }

    // Spawn arms the blur guard for 15 s; stop ends the capsule although it never connected.
    void spawnGuardsFocusAndStopEndsAnUnconnectedCapsule() {
        // Set beforehand so the test can see start clear it.
        _state->collapseDispatched = true;
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        // tickMs is read around start, so the guard must be some tick between them plus 15000. For
        // example, before=1000 and after=1003 allow 16000..16003.
        const std::uint64_t before = DebugLog::tickMs();
        QVERIFY(link.start());
        const std::uint64_t after = DebugLog::tickMs();
        QVERIFY(_state->blurGuard >= before + 15000 && _state->blurGuard <= after + 15000);
        QVERIFY(!_state->collapseDispatched);
        const qint64 pid = link.processId();
        QVERIFY(pid > 0);
        QVERIFY(processAlive(pid));
        QVERIFY(log().contains(QByteArray("[KS] Capsule process started, pid=") +
                               QByteArray::number(pid)));
        link.stop();
        // stop is synchronous: by the time it returns the child is gone and the socket file is
        // removed.
        QVERIFY(!processAlive(pid));
        QVERIFY(!QFileInfo::exists(socketPath()));
        link.stop(); // a second stop does nothing
    }

    void messagesQueuedBeforeConnectGoFirstInOrder() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        // A message adopted before start goes out ahead of those sent after start, and all of them
        // wait until the client exists.
        link.adoptQueued({R"({"cmd":"early"})"});
        QVERIFY(link.start());
        link.send(R"({"cmd":"render","type":"status","text":"a"})");
        link.send(R"({"cmd":"render","type":"status","text":"b"})");
        auto client = connectClient(link);
        QVERIFY(client);
        // The ready message from the client makes the link append an idle render after the queued
        // messages, giving four frames in all.
        write(*client, CapsuleFrame::encode(R"({"cmd":"ready"})"));
        CapsuleFrameReader reader;
        const QList<QByteArray> got = read(*client, reader, 4);
        QCOMPARE(got, (QList<QByteArray>{R"({"cmd":"early"})",
                                         R"({"cmd":"render","type":"status","text":"a"})",
                                         R"({"cmd":"render","type":"status","text":"b"})",
                                         R"({"cmd":"render","type":"idle"})"}));
        QVERIFY(log().contains("[KS] Capsule process ready, sending initial render idle"));
        QVERIFY(log().contains("[KS] PipeWrite: w1=1 w2=1 len="));
    }

    // A 70,000-byte length costs only its 4 bytes; arrays and unknown commands only log.
    void badFramesAreSkippedAndTheLinkKeepsGoing() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        QSignalSpy received(&link, &CapsuleLink::messageReceived);
        // A header with no body follows, then a zero-length frame. Of the eight frames, only the
        // six with bodies raise messageReceived.
        QByteArray stream = CapsuleFrame::lengthPrefix(70000);
        stream += CapsuleFrame::lengthPrefix(0);
        stream += CapsuleFrame::encode("[1,2,3]");
        stream += CapsuleFrame::encode(R"({"cmd":7,"id":"prev"})");
        stream += CapsuleFrame::encode(R"({"cmd":"launch","id":"prev"})");
        stream += CapsuleFrame::encode(R"({"cmd":"button_click","id":"next"})");
        stream += CapsuleFrame::encode(R"({"cmd":"hover","state":"on"})");
        stream += CapsuleFrame::encode(R"({"cmd":"hover","state":7})");
        // In pieces, as a stream may arrive.
        write(*client, stream.left(7));
        QTest::qWait(20);
        write(*client, stream.mid(7));
        QTRY_COMPARE(received.size(), 6);
        // cmd 7 and launch reach no handler; only the button_click with a string cmd becomes a
        // click call.
        QTRY_COMPARE(_clicks.size(), 1);
        QCOMPARE(_clicks[0], (QVariantMap{{"id", "next"}}));
        QTRY_COMPARE(_hovers.size(), 2);
        QCOMPARE(_hovers[0], (QVariantMap{{"hovered", true}}));
        // A state that is not the string "on", here the number 7, reads as not hovered.
        QCOMPARE(_hovers[1], (QVariantMap{{"hovered", false}}));
        QVERIFY(link.isConnected());
        QVERIFY(log().contains("[KS] Capsule pipe msg: [1,2,3]"));
    }

    void buttonClickNeedsTheHotkeyChannel() {
        _state->hotkeyChannelReady = false;
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        QSignalSpy received(&link, &CapsuleLink::messageReceived);
        write(*client, CapsuleFrame::encode(R"({"cmd":"button_click","id":"next"})"));
        // The message is still received and reported; only the forwarding to the channel is held
        // back.
        QVERIFY(received.wait(3000));
        // This leaves time for a click call to arrive, if one was wrongly sent, before the empty
        // check.
        QTest::qWait(50);
        QVERIFY(_clicks.isEmpty());
    }

    // One client for the life of the link: after it goes nobody can connect, sends are dropped.
    void noSecondClientAfterTheFirstGoes() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        QSignalSpy gone(&link, &CapsuleLink::clientDisconnected);
        client->disconnectFromServer();
        QVERIFY(gone.wait(3000));
        QVERIFY(!link.isConnected());
        // This send to a link with no client must be dropped without error.
        link.send(R"({"cmd":"render","type":"idle"})");
        QLocalSocket second;
        second.connectToServer(socketPath());
        // The server no longer listens, so a new connection fails within 500 ms.
        QVERIFY(!second.waitForConnected(500));
        QVERIFY(log().contains("[KS] Capsule pipe listen thread exiting"));
    }

    void anotherProgramCannotTakeTheCapsulesPlace() {
        // With acceptOnlyCapsuleProcess set, a client that is not the spawned child is rejected.
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions(true));
        QVERIFY(link.start());
        QLocalSocket intruder;
        intruder.connectToServer(socketPath());
        // The socket connect itself succeeds; the link closes the connection after checking the
        // peer.
        QVERIFY(intruder.waitForConnected(3000));
        QTRY_VERIFY(intruder.state() == QLocalSocket::UnconnectedState);
        QVERIFY(!link.isConnected());
        QVERIFY(log().contains("not the capsule"));
        // Still waiting for the real one.
        QLocalSocket again;
        again.connectToServer(socketPath());
        QVERIFY(again.waitForConnected(3000));
    }

    void oversizedSendIsDroppedWhole() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        // A 70,000-byte body is dropped whole. No part of it is written, so the first frame the
        // client reads is the hide that follows.
        link.send(std::string(70000, 'x'));
        link.send(R"({"cmd":"hide"})");
        CapsuleFrameReader reader;
        QCOMPARE(read(*client, reader, 1), QList<QByteArray>{R"({"cmd":"hide"})"});
    }

    // A capsule that dies while the host writes: the write error reports the disconnect on
    // the writer's own stack. The host must come out of it and keep serving its own thread.
    void capsuleGoneDuringABurstDoesNotHangTheHost() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        QSignalSpy gone(&link, &CapsuleLink::clientDisconnected);
        // abort closes at once without flushing, so the link's next writes fail.
        client->abort();
        // 200 sends against a dead peer. The test expects exactly one clientDisconnected, an empty
        // queue and control back in this thread.
        for (int i = 0; i < 200; ++i)
            link.send(R"({"cmd":"render","type":"music","title":"t","progress":0.5})");
        QTRY_COMPARE(gone.size(), 1);
        QVERIFY(!link.isConnected());
        QCOMPARE(link.queuedBytes(), std::size_t(0));
        link.send(R"({"cmd":"hide"})"); // dropped, no crash, no hang
        QCOMPARE(link.queuedBytes(), std::size_t(0));
    }

    // Media updates waiting for the capsule: only the newest of each survives, in the place it
    // was sent, and everything else keeps its order.
    void waitingMediaUpdatesAreCoalesced() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        const std::string music1 = R"({"cmd":"render","type":"music","title":"a","progress":0.1})";
        const std::string music2 = R"({"cmd":"render","type":"music","title":"b","progress":0.2})";
        const std::string prog1 = R"({"cmd":"update_progress","progress":0.3})";
        const std::string prog2 = R"({"cmd":"update_progress","progress":0.4})";
        const std::string playOnly = R"({"cmd":"update_music","playing":false})";
        const std::string titleOnly = R"({"cmd":"update_music","title":"c"})";
        const std::string status = R"({"cmd":"render","type":"status","text":"x"})";
        // Sent order: prog1, music1, status, prog2, titleOnly, music2, playOnly, prog1, prog2.
        // Only status, music2, playOnly and the last prog2 remain, in that order.
        for (const std::string& m :
             {prog1, music1, status, prog2, titleOnly, music2, playOnly, prog1, prog2})
            link.send(m);
        auto client = connectClient(link);
        QVERIFY(client);
        CapsuleFrameReader reader;
        const QList<QByteArray> got = read(*client, reader, 4);
        // The old music render, both older progress updates and the title-only update are
        // covered by the newer render; the playing flag is not covered by a progress update.
        QCOMPARE(got, (QList<QByteArray>{
                          QByteArray::fromStdString(status), QByteArray::fromStdString(music2),
                          QByteArray::fromStdString(playOnly), QByteArray::fromStdString(prog2)}));
        // The short wait followed by an empty reader shows that exactly four frames were sent,
        // with no late leftovers.
        QTest::qWait(50);
        reader.append(client->readAll());
        QVERIFY(!reader.next());
    }

    // A capsule that does not read (stopped, or never connecting) cannot make the host buffer
    // without end: the queue is bounded by bytes, the newest message is kept.
    void aCapsuleThatDoesNotReadCostsBoundedMemory() {
        CapsuleLink link(_hub.get(), _state.get(), sleeperOptions());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);
        // The test's end stops taking bytes off the socket, as a stopped process would.
        client->setReadBufferSize(1);
        // Each message is about 60,040 bytes; 300 of them total roughly 18 MB, far more than the
        // queue may hold, so older ones must go.
        const std::string body(60000, 'n');
        std::string last;
        std::size_t peak = 0;
        for (int i = 0; i < 300; ++i) {
            last = "{\"cmd\":\"render\",\"type\":\"status\",\"text\":\"" + std::to_string(i) +
                   body + "\"}";
            link.send(last);
            peak = std::max(peak, link.queuedBytes());
            // Every 10 sends the link's event handling runs so it can write what the socket still
            // accepts.
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        QVERIFY(peak > 0);
        QVERIFY2(peak <= CapsuleLink::kQueueByteLimit, QByteArray::number(qulonglong(peak)));
        // Zero lifts the limit, so the client reads again and the queue can drain.
        client->setReadBufferSize(0);
        CapsuleFrameReader reader;
        QList<QByteArray> got;
        QElapsedTimer t;
        t.start();
        while (link.queuedBytes() > 0 && t.elapsed() < 10000) {
            QTest::qWait(10);
            reader.append(client->readAll());
            while (auto b = reader.next())
                got.append(*b);
        }
        QCOMPARE(link.queuedBytes(), std::size_t(0));
        // The queue may be empty while the last frames are still in transit, so reading goes on
        // until the newest message is seen.
        while ((got.isEmpty() || got.last() != QByteArray::fromStdString(last)) &&
               t.elapsed() < 10000) {
            QTest::qWait(10);
            reader.append(client->readAll());
            while (auto b = reader.next())
                got.append(*b);
        }
        // Fewer than 300 frames arrived, which shows that messages were dropped; the last one is
        // the newest sent.
        QVERIFY(got.size() < 300);
        QCOMPARE(got.last(), QByteArray::fromStdString(last));
    }

    void spawnFailureClosesTheLink() {
        CapsuleLink::Options o = sleeperOptions();
        // A path in the temporary folder that does not exist, so spawning fails after the server
        // has started listening.
        o.program = _tmp.filePath("no-such-program");
        CapsuleLink link(_hub.get(), _state.get(), o);
        QVERIFY(!link.start());
        QVERIFY(log().contains("[KS] CreateProcess capsule failed"));
        QCOMPARE(link.processId(), qint64(0));
        QLocalSocket client;
        client.connectToServer(socketPath());
        // A failed spawn also closes the server, so no client can connect.
        QVERIFY(!client.waitForConnected(300));
        link.send(R"({"cmd":"hide"})"); // dropped, no crash
        // stop after a failed start must be harmless.
        link.stop();
    }

    void listenFailureStartsNoCapsule() {
        CapsuleLink::Options o = sleeperOptions();
        // The parent folder does not exist, so listening fails before any child is spawned.
        o.serverName = _tmp.filePath("missing-folder/link.sock");
        CapsuleLink link(_hub.get(), _state.get(), o);
        QVERIFY(!link.start());
        QVERIFY(log().contains("[KS] CreateNamedPipe failed"));
        // processId stays 0, which shows no child was started.
        QCOMPARE(link.processId(), qint64(0));
    }
};

// The link needs a Qt event loop but no GUI, so the test runs on a core application.
QTEST_GUILESS_MAIN(TstCapsuleLink)
#include "tst_capsule_link.moc"
