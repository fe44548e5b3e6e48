#include "app/app_entry.h"
#include "host/process_role.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

class TstProcessRole : public QObject {
    Q_OBJECT
private slots:
    void roleTable_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("capsule");
        QTest::newRow("absent") << false << "" << false;
        QTest::newRow("empty") << true << "" << true;
        QTest::newRow("one") << true << "1" << true;
        QTest::newRow("zero still counts") << true << "0" << true;
    }
    void roleTable() {
        QFETCH(bool, set);
        QFETCH(QString, value);
        QFETCH(bool, capsule);
        test::ScopedEnv env;
        if (set)
            env.set("KESTROVA_CAPSULE", value);
        else
            env.unset("KESTROVA_CAPSULE");
        QCOMPARE(currentProcessRole() == ProcessRole::Capsule, capsule);
        // Host and module read the same variable and must agree.
        QCOMPARE(isCapsuleMode(), capsule);
    }

    // The real program started with an empty KESTROVA_CAPSULE logs the capsule role.
    void programWithEmptyVariableRunsAsCapsule() {
        QTemporaryDir tmp;
        QProcess p;
        QProcessEnvironment env = test::isolatedProgramEnvironment(tmp.path());
        env.insert("KESTROVA_CAPSULE", "");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(KS_DESK_EXE, {});
        QVERIFY(p.waitForStarted(5000));
        QFile log(tmp.filePath("ks_debug.log"));
        QTRY_VERIFY_WITH_TIMEOUT(log.exists() && log.size() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                log.open(QIODevice::ReadOnly);
                const QByteArray all = log.readAll();
                log.close();
                return all.contains("Capsule process OnCreate done");
            }(),
            10000);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray all = log.readAll();
        QVERIFY(all.contains("role=capsule"));
        QVERIFY(!all.contains("OnCreate done, main window ready"));
        p.kill();
        p.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TstProcessRole)
#include "tst_process_role.moc"
