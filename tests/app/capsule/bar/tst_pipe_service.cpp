// The capsule's end of the link against a server played by the test: connect attempts, frames,
// broken links and the reconnect schedule, with a real local socket and time moved by hand.
#include "app/capsule/bar/pipe_service.h"
#include "channel/capsule_frame.h"
#include "support/manual_timer_source.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace ks;

// Each case plays the server. It listens on a socket path inside a fresh temporary directory,
// builds a PipeService on the manual timer source, and moves time only through advance, so
// reconnect delays are reached to the millisecond.
class TstPipeService : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // init recreates this for every case, so each case's clock starts fresh; each service is built
    // on *_timers, so this must outlive the service made in the case.
    std::unique_ptr<test::ManualTimerSource> _timers;
    std::unique_ptr<QLocalServer> _server;
    // Connections accepted by every server instance collect here, so tests count reconnects by
    // list size; QPointer entries turn null when a socket is deleted, which is why closeServer
    // checks each one.
    QList<QPointer<QLocalSocket>> _clients;
    // Commands the handler accepted, in arrival order; a "fail" command throws before it is
    // appended.
    QList<QVariantMap> _commands;

    QString name() const { return _tmp.filePath(QStringLiteral("cap.sock")); }

    void listen() {
        _server = std::make_unique<QLocalServer>();
        // Clears any leftover socket at the same path so a second listen in one case can succeed,
        // as after closeServer in disconnectStopsEverything.
        QLocalServer::removeServer(name());
        QVERIFY(_server->listen(name()));
        connect(_server.get(), &QLocalServer::newConnection, this, [this] {
            // Takes every queued connection in one signal, since several may be pending before the
            // slot runs.
            while (QLocalSocket* s = _server->nextPendingConnection())
                _clients.append(s);
        });
    }
    void closeServer() {
        // Destroying the server stops new accepts; aborting the accepted sockets then breaks the
        // service's live link, which starts the reconnect paths.
        _server.reset();
        for (auto& c : _clients)
            if (c)
                c->abort();
    }
    // Null before any connection is accepted; accepts happen in the event loop, so tests poll this
    // with QTRY_VERIFY.
    QLocalSocket* client() { return _clients.isEmpty() ? nullptr : _clients.last().data(); }

    // Moves time in small steps, letting socket events run in between.
    void advance(int ms) {
        // Steps of at most 50 ms, with events processed before each step and once at the end. For
        // example, advance(450) runs nine steps, so socket connects and reads are seen between
        // timer firings.
        const int end = _timers->now() + ms;
        while (_timers->now() < end) {
            QCoreApplication::processEvents();
            _timers->advanceTo(std::min(end, _timers->now() + 50));
        }
        QCoreApplication::processEvents();
    }

    std::unique_ptr<PipeService> service() {
        auto s = std::make_unique<PipeService>(name(), *_timers);
        s->setCommandHandler([this](const QVariantMap& m) {
            // The throw lets brokenFrameStartsTheReconnectSchedule check that a handler exception
            // breaks the link like a bad frame.
            if (m.value("cmd") == QLatin1String("fail"))
                throw std::runtime_error("handler failed");
            _commands.append(m);
        });
        return s;
    }

    bool connectNow(PipeService& s) {
        bool result = false;
        bool finished = false;
        s.connect([&](bool ok) {
            result = ok;
            finished = true;
        });
        // Gives up after 100 steps of 50 ms (5000 ms of manual time); returns false if the
        // callback never ran or reported failure.
        for (int i = 0; i < 100 && !finished; ++i)
            advance(50);
        return finished && result;
    }

    QList<QByteArray> readFrames(QLocalSocket* s, int n) {
        QList<QByteArray> out;
        CapsuleFrameReader r;
        // At most 50 polls of 50 ms. Bodies may arrive split across reads, so the reader buffers
        // the bytes and yields only complete frames; the result can hold fewer than n.
        for (int i = 0; i < 50 && out.size() < n; ++i) {
            s->waitForReadyRead(50);
            r.append(s->readAll());
            while (auto body = r.next())
                out.append(*body);
        }
        return out;
    }

    static void writeTo(QLocalSocket* s, const QByteArray& bytes) {
        s->write(bytes);
        s->flush();
    }

private slots:
    // The server is not rebuilt here; only cases that call listen have one.
    void init() {
        _timers = std::make_unique<test::ManualTimerSource>();
        _clients.clear();
        _commands.clear();
        _server.reset();
    }
    // Aborting the sockets keeps a connection from one case out of the next.
    void cleanup() { closeServer(); }

    void connectSendsReadyFirst() {
        listen();
        auto s = service();
        QVERIFY(connectNow(*s));
        QVERIFY(s->isConnected());
        QTRY_VERIFY(client());
        // The first frame the server sees is ready, ahead of anything the test sends.
        QCOMPARE(readFrames(client(), 1), QList<QByteArray>{R"({"cmd":"ready"})"});
        s->send({{"cmd", "button_click"}, {"id", "next"}});
        QCOMPARE(readFrames(client(), 1),
                 QList<QByteArray>{R"({"cmd":"button_click","id":"next"})"});
    }

    // 30 attempts 200 ms apart, then it gives up without scheduling anything.
    void noServerGivesUpAfterThirtyAttempts() {
        auto s = service();
        bool finished = false;
        bool result = true;
        s->connect([&](bool ok) {
            finished = true;
            result = ok;
        });
        // The 30th attempt comes 29 × 200 = 5800 ms after the first. At 5750 there is no result
        // yet; another 100 ms reaches 5850, past the last attempt.
        advance(29 * 200 - 50);
        QVERIFY(!finished);
        advance(100);
        QVERIFY(finished);
        QVERIFY(!result);
        QVERIFY(!s->isConnected());
        QVERIFY(!s->reconnectPending());
        // With no link and nothing scheduled, send must simply return.
        s->send({{"cmd", "button_click"}}); // dropped, no crash
    }

    void connectsWhenTheServerComesLate() {
        auto s = service();
        bool ok = false;
        s->connect([&](bool r) { ok = r; });
        // For the first 1000 ms no server exists and attempts fail; a later attempt within the
        // next 400 ms finds the new one.
        advance(1000);
        listen();
        advance(400);
        QVERIFY(ok);
    }

    // Every complete frame is handled as it arrives; bad lengths cost their 4 bytes and
    // values other than objects are ignored.
    void framesDroppedOrIgnoredKeepTheLink() {
        listen();
        auto s = service();
        QVERIFY(connectNow(*s));
        QTRY_VERIFY(client());
        // A bare 70000 length prefix costs only its 4 bytes; the array and the number are whole
        // frames but not objects. Only the two object frames should reach the handler.
        QByteArray stream = CapsuleFrame::lengthPrefix(70000);
        stream += CapsuleFrame::encode("[1,2]");
        stream += CapsuleFrame::encode("42");
        stream += CapsuleFrame::encode(R"({"cmd":"render","type":"idle"})");
        stream += CapsuleFrame::encode(R"({"cmd":"hide"})");
        // Splitting after 10 bytes cuts into the frame after the bad prefix, so the service must
        // carry a partial frame across reads.
        writeTo(client(), stream.left(10));
        QTest::qWait(20);
        writeTo(client(), stream.mid(10));
        QTRY_COMPARE(_commands.size(), 2);
        QCOMPARE(_commands[0].value("type").toString(), QStringLiteral("idle"));
        QCOMPARE(_commands[1].value("cmd").toString(), QStringLiteral("hide"));
        QVERIFY(s->isConnected());
        QVERIFY(!s->reconnectPending());
    }

    void brokenFrameStartsTheReconnectSchedule_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"cmd\":\"\xff\xfe\"}");
        QTest::newRow("invalid JSON") << QByteArray("{\"cmd\":");
        QTest::newRow("handler fails") << QByteArray(R"({"cmd":"fail"})");
    }
    void brokenFrameStartsTheReconnectSchedule() {
        QFETCH(QByteArray, body);
        listen();
        auto s = service();
        QVERIFY(connectNow(*s));
        QTRY_VERIFY(client());
        QSignalSpy broken(s.get(), &PipeService::linkBroken);
        writeTo(client(), CapsuleFrame::encode(body));
        QVERIFY(broken.wait(2000));
        QVERIFY(!s->isConnected());
        QVERIFY(s->reconnectPending());
        // The first reconnect waits 500 ms: nothing is accepted at 450, and the 100 ms after that
        // passes the deadline.
        QCOMPARE(s->reconnectDelayMs(), 500);
        const int before = _clients.size();
        advance(450);
        QCOMPARE(_clients.size(), before);
        advance(100);
        // Reconnected: counter back to 0, "ready" sent again, the next break waits 500 ms.
        QTRY_VERIFY(s->isConnected());
        // A successful reconnect resets the attempt counter.
        QCOMPARE(s->attemptCounter(), 0);
        QTRY_COMPARE(_clients.size(), before + 1);
        QCOMPARE(readFrames(client(), 1), QList<QByteArray>{R"({"cmd":"ready"})"});
        writeTo(client(), CapsuleFrame::encode("not json"));
        QVERIFY(broken.wait(2000));
        // Still 500 after the second break, so the backoff restarted on success instead of
        // doubling.
        QCOMPARE(s->reconnectDelayMs(), 500);
    }

    // Reconnects that fail wait 500, 1000, 2000, 4000, then 8000 ms.
    void failedReconnectsBackOff() {
        listen();
        auto s = service();
        QVERIFY(connectNow(*s));
        QTRY_VERIFY(client());
        closeServer();
        QTRY_VERIFY(!s->isConnected());
        QVERIFY(s->reconnectPending());
        // Doubles from 500 up to 8000; the sixth entry checks the delay stays capped.
        const QList<int> expected{500, 1000, 2000, 4000, 8000, 8000};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(s->reconnectDelayMs(), expected[i]);
            advance(expected[i]);
            // The counter grows by one per reconnect round, so after the i-th delay it is i + 1.
            QCOMPARE(s->attemptCounter(), i + 1);
            // One connect() round: 30 attempts, 29 waits of 200 ms.
            advance(29 * 200 + 50);
            // A failed round here schedules another reconnect, unlike a plain connect with no
            // server, which gives up.
            QVERIFY(s->reconnectPending());
        }
    }

    void disconnectStopsEverything() {
        listen();
        auto s = service();
        QVERIFY(connectNow(*s));
        QTRY_VERIFY(client());
        closeServer();
        QTRY_VERIFY(s->reconnectPending());
        // Cancels the reconnect that closing the server had scheduled.
        s->disconnect();
        QVERIFY(!s->reconnectPending());
        const int clients = _clients.size();
        // With a server back at the path and 10 s of time, no new connection proves nothing was
        // left scheduled.
        listen();
        advance(10000);
        QVERIFY(!s->isConnected());
        QCOMPARE(_clients.size(), clients);
    }
};

QTEST_GUILESS_MAIN(TstPipeService)
#include "tst_pipe_service.moc"
