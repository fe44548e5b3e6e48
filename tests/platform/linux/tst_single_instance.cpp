// The Linux single-instance claim: lock file, raise request over the user-only socket, and
// a lock left behind by a process that is gone.
#include "platform/platform.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;

// Each test claims the same name, so a test that leaves a claim held would break the next one;
// every claim is made by an object that dies at the end of its test.
class TstSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir _runtime;
    // The test expects the claim to use the folder named by XDG_RUNTIME_DIR, with its files named
    // after _name plus ".lock" and ".sock".
    ks::test::ScopedEnv _env;
    const std::string _name = "KestrovaTestInstance";

private slots:
    void initTestCase() {
        QVERIFY(_runtime.isValid());
        // The temporary folder is restricted to its owner, as a per-user runtime folder is
        // expected to be.
        QFile::setPermissions(_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _env.set("XDG_RUNTIME_DIR", _runtime.path());
    }

    void secondClaimAsksTheFirstToComeForward() {
        auto first = createSingleInstance();
        int raised = 0;
        first->setRaiseHandler([&] { ++raised; });
        QCOMPARE(first->claim(_name), SingleInstance::Claim::First);
        auto second = createSingleInstance();
        QCOMPARE(second->claim(_name), SingleInstance::Claim::AlreadyRunning);
        // QTRY_COMPARE runs the event loop until the first instance has handled the raise request
        // sent by the second claim, or it times out.
        QTRY_COMPARE(raised, 1);
        // The socket is for the user only.
        const QFileInfo socket(QDir(_runtime.path()).filePath("KestrovaTestInstance.sock"));
        QVERIFY(socket.exists());
        // Only the bits for other users are checked; the group bits are not.
        QVERIFY(!(socket.permissions() & (QFile::ReadOther | QFile::WriteOther)));
    }

    void claimIsFreeAgainAfterTheFirstEnds() {
        {
            auto first = createSingleInstance();
            QCOMPARE(first->claim(_name), SingleInstance::Claim::First);
        }
        auto next = createSingleInstance();
        QCOMPARE(next->claim(_name), SingleInstance::Claim::First);
    }

    void staleLockOfAVanishedProcessIsTakenOver() {
        // A pid that surely belonged to a process that has ended.
        QProcess gone;
        gone.start("true", {});
        QVERIFY(gone.waitForStarted(5000));
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished(5000));
        QFile lock(QDir(_runtime.path()).filePath("KestrovaTestInstance.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The lock holds the dead pid, a name line and this host's name, one per line, so only the
        // vanished pid can mark it stale.
        lock.write(QByteArray::number(pid) + "\nkestrova_desk\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        // With no socket left, the claim has only the lock to judge.
        QFile::remove(QDir(_runtime.path()).filePath("KestrovaTestInstance.sock"));
        auto next = createSingleInstance();
        QCOMPARE(next->claim(_name), SingleInstance::Claim::First);
    }

    void peerThatSaysSomethingElseRaisesNothing() {
        auto first = createSingleInstance();
        int raised = 0;
        first->setRaiseHandler([&] { ++raised; });
        QCOMPARE(first->claim(_name), SingleInstance::Claim::First);
        QLocalSocket s;
        s.connectToServer(QDir(_runtime.path()).filePath("KestrovaTestInstance.sock"));
        QVERIFY(s.waitForConnected(1000));
        s.write("hello\n");
        s.flush();
        // Waiting for the first instance to drop the connection shows the message was read before
        // the count is checked.
        QTRY_COMPARE(s.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised, 0);
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
