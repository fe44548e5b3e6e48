// Many calls waiting at once on the one connection: every call hears the answer to its own
// request, whatever order the backend answers in.
#include "support/backend_rig.h"
#include "support/fake_backend.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <random>
#include <vector>

using namespace ks;

class TstRpcLoad : public QObject {
    Q_OBJECT

private slots:
    void thousandWaitingCallsEachGetTheirOwnAnswer() {
        constexpr int kCalls = 1000;
        test::BackendRig rig;
        QVERIFY(rig.start());
        rig.backend.hold("echo");

        std::vector<std::optional<QVariantMap>> answers(kCalls);
        int answered = 0;
        for (int i = 0; i < kCalls; ++i)
            rig.client.callRpc("echo", {{"n", i}}, std::nullopt, this,
                               [&answers, &answered, i](const std::optional<QVariantMap>& r) {
                                   answers[std::size_t(i)] = r;
                                   ++answered;
                               });
        QVERIFY(QTest::qWaitFor([&] { return rig.backend.requests().size() == kCalls; }, 60000));
        QCOMPARE(rig.backend.connectionsAccepted(), 1);
        QCOMPARE(rig.connection.pendingCount(), kCalls);

        // Answered in a shuffled order (the same on every run), in bursts with the event loop
        // turning between them, so answers arrive both many to a chunk and one by one.
        QList<test::FakeBackend::Request> requests = rig.backend.requests();
        std::mt19937 shuffle(20261215);
        std::shuffle(requests.begin(), requests.end(), shuffle);
        QSet<qint64> ids;
        for (qsizetype k = 0; k < requests.size(); ++k) {
            const test::FakeBackend::Request& request = requests.at(k);
            ids.insert(request.id.toLongLong());
            const int n = request.params.value("n").toInt();
            rig.backend.reply(request, {{"n", n}, {"echo", QString("answer %1").arg(n)}});
            if (k % 97 == 0)
                QCoreApplication::processEvents();
        }
        QCOMPARE(ids.size(), kCalls);
        QVERIFY(QTest::qWaitFor([&] { return answered == kCalls; }, 60000));

        // Each answer is the one to its own request: the backend echoed the request's number,
        // and the id it carries is the id that request went out with.
        QHash<int, qint64> idOf;
        for (const test::FakeBackend::Request& request : rig.backend.requests())
            idOf.insert(request.params.value("n").toInt(), request.id.toLongLong());
        for (int i = 0; i < kCalls; ++i) {
            const std::optional<QVariantMap>& answer = answers[std::size_t(i)];
            QVERIFY2(answer, qPrintable(QString("call %1 yielded nothing").arg(i)));
            QCOMPARE(answer->value("n").toInt(), i);
            QCOMPARE(answer->value("echo").toString(), QString("answer %1").arg(i));
            QCOMPARE(answer->value("id").toLongLong(), idOf.value(i));
        }
        QCOMPARE(rig.connection.pendingCount(), 0);
        QCOMPARE(rig.backend.connectionsAccepted(), 1);
    }
};

QTEST_GUILESS_MAIN(TstRpcLoad)
#include "tst_rpc_load.moc"
