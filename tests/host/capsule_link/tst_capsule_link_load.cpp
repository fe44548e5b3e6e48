// Bursts over the capsule link, with a real local socket and the test playing the capsule:
// 10,000 frames each way arrive whole and in order, none lost.
#include "channel/capsule_frame.h"
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/debug_log.h"
#include "host/window/window_state.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

using namespace ks;

namespace {

constexpr int kFrames = 10000;
// Generous: the sanitizer build on a busy machine is many times slower than needed.
constexpr int kWaitMs = 120000;

// {"cmd":"n","i":<i>}: 20 bytes at most for i < 10,000.
std::string numbered(int i) {
    return "{\"cmd\":\"n\",\"i\":" + std::to_string(i) + "}";
}

} // namespace

class TstCapsuleLinkLoad : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;

    CapsuleLink::Options options() const {
        CapsuleLink::Options o;
        o.serverName = _tmp.filePath(QStringLiteral("load.sock"));
        // A stand-in child: the test's own socket is the capsule.
        o.program = QStringLiteral("/bin/sleep");
        o.arguments = {QStringLiteral("60")};
        o.acceptOnlyCapsuleProcess = false;
        return o;
    }

    std::unique_ptr<QLocalSocket> connectClient(CapsuleLink& link) {
        auto client = std::make_unique<QLocalSocket>();
        QSignalSpy connected(&link, &CapsuleLink::clientConnected);
        client->connectToServer(options().serverName);
        if (!client->waitForConnected(10000) || !connected.wait(10000))
            return nullptr;
        return client;
    }

private slots:
    void initTestCase() {
        QVERIFY(_tmp.isValid());
        // The debug log (20,000 lines here) goes to the test's own folder.
        qputenv("TMPDIR", _tmp.path().toLocal8Bit());
        DebugLog::close();
    }

    // The whole burst is handed over before the client reads a byte. Each frame with its
    // length prefix takes at most 24 bytes, so the burst fits in the backlog the link keeps
    // for a reader that is behind: none may be dropped, however late the reading starts.
    void burstFromTheHostArrivesInOrder() {
        static_assert(qint64(kFrames) * 24 < CapsuleLink::kSocketBacklogLimit);
        ChannelHub hub;
        WindowState state;
        CapsuleLink link(&hub, &state, options());
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);

        for (int i = 0; i < kFrames; ++i)
            link.send(numbered(i));
        QCOMPARE(link.queuedBytes(), std::size_t(0));

        CapsuleFrameReader reader;
        QList<QByteArray> got;
        connect(client.get(), &QLocalSocket::readyRead, this, [&] {
            reader.append(client->readAll());
            while (std::optional<QByteArray> body = reader.next())
                got.append(*body);
        });
        // Bytes that arrived before the connection above.
        reader.append(client->readAll());
        while (std::optional<QByteArray> body = reader.next())
            got.append(*body);
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), kFrames, kWaitMs);
        for (int i = 0; i < kFrames; ++i)
            QCOMPARE(got[i], QByteArray::fromStdString(numbered(i)));
        QCOMPARE(reader.droppedLengths(), 0);
        QCOMPARE(reader.pending(), qsizetype(0));
        QVERIFY(link.isConnected());
    }

    // The capsule writes a burst the host reads as it comes: small frames, frames of the
    // largest length, and button clicks, which reach the application in order.
    void burstFromTheClientArrivesInOrder() {
        ChannelHub hub;
        WindowState state;
        state.hotkeyChannelReady = true;
        QStringList clicks;
        hub.setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                       [&](const MethodCall& call, const Reply& reply) {
                           if (call.method == QLatin1String("capsule.button_click"))
                               clicks.append(call.arg(QStringLiteral("id")).toString());
                           reply(MethodResult::success());
                       });
        CapsuleLink link(&hub, &state, options());
        QList<QByteArray> received;
        connect(&link, &CapsuleLink::messageReceived, this,
                [&](const QByteArray& body) { received.append(body); });
        QVERIFY(link.start());
        auto client = connectClient(link);
        QVERIFY(client);

        QList<QByteArray> sent;
        QStringList clickIds;
        QByteArray stream;
        for (int i = 0; i < kFrames; ++i) {
            QByteArray body = QByteArray::fromStdString(numbered(i));
            if (i % 1000 == 999) {
                // Padded to the largest body a frame may carry.
                body = "{\"cmd\":\"big\",\"i\":" + QByteArray::number(i) + ",\"pad\":\"";
                body += QByteArray(qsizetype(CapsuleFrame::kMaxBody) - body.size() - 2, 'p');
                body += "\"}";
                QCOMPARE(quint64(body.size()), quint64(CapsuleFrame::kMaxBody));
            } else if (i % 500 == 250) {
                const QString id = QStringLiteral("b%1").arg(i);
                body = "{\"cmd\":\"button_click\",\"id\":\"" + id.toUtf8() + "\"}";
                clickIds.append(id);
            }
            sent.append(body);
            stream += CapsuleFrame::encode(body);
        }
        client->write(stream);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), kFrames, kWaitMs);
        QCOMPARE(client->bytesToWrite(), qint64(0));
        for (int i = 0; i < kFrames; ++i)
            QCOMPARE(received[i], sent[i]);
        // Replies come back through the channel hub's queue.
        QTRY_COMPARE_WITH_TIMEOUT(clicks.size(), clickIds.size(), kWaitMs);
        QCOMPARE(clicks, clickIds);
        QVERIFY(link.isConnected());
    }
};

QTEST_GUILESS_MAIN(TstCapsuleLinkLoad)
#include "tst_capsule_link_load.moc"
