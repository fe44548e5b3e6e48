/*
 * Checks how a process decides its role from KESTROVA_CAPSULE, and whether it switches to the
 * software scene graph given its role and QT_QUICK_BACKEND. The first two tests call the functions
 * directly against rows of environment values. The last one starts the built executables under the
 * offscreen platform and reads the debug log each of them writes into a temporary directory.
 */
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
    // Only the presence of the variable decides the role. Any value, including an empty string and
    // "0", means capsule.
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
        // currentProcessRole() and isCapsuleMode() come from different headers, and they must give
        // the same answer for every row.
        QCOMPARE(currentProcessRole() == ProcessRole::Capsule, capsule);
        // Host and module read the same variable and must agree.
        QCOMPARE(isCapsuleMode(), capsule);
    }

    void sceneGraphTable_data() {
        QTest::addColumn<bool>("capsule");
        QTest::addColumn<QByteArray>("backend"); // QT_QUICK_BACKEND; "-" for absent
        QTest::addColumn<bool>("software");
        // With no QT_QUICK_BACKEND, or an empty one, both roles get software. Any non-empty value,
        // "software" included, gives false.
        QTest::newRow("capsule") << true << QByteArray("-") << true;
        QTest::newRow("capsule, empty choice") << true << QByteArray("") << true;
        QTest::newRow("capsule, the user's GL choice") << true << QByteArray("rhi") << false;
        QTest::newRow("capsule, the user's software choice")
            << true << QByteArray("software") << false;
        QTest::newRow("main") << false << QByteArray("-") << true;
        QTest::newRow("main, the user's GL choice") << false << QByteArray("rhi") << false;
        QTest::newRow("main, the user's software choice")
            << false << QByteArray("software") << false;
    }
    // Both roles are switched, only when the user has not chosen; a choice the user made
    // reaches Qt unchanged (so "software" there is Qt's doing, not ours).
    void sceneGraphTable() {
        QFETCH(bool, capsule);
        QFETCH(QByteArray, backend);
        QFETCH(bool, software);
        test::ScopedEnv env;
        // "-" marks the unset case, because an empty QByteArray is already a row of its own.
        if (backend == "-")
            env.unset("QT_QUICK_BACKEND");
        else
            env.set("QT_QUICK_BACKEND", QString::fromLatin1(backend));
        QCOMPARE(drawsWithSoftwareSceneGraph(capsule ? ProcessRole::Capsule : ProcessRole::Main),
                 software);
    }

    // The full program started with an empty KESTROVA_CAPSULE logs the capsule role; the bar's
    // own program is the capsule with the variable or without it.
    void programRunsAsCapsule_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("variable");
        QTest::newRow("kestrova_desk, empty variable") << QStringLiteral(KS_DESK_EXE) << true;
        QTest::newRow("kestrova_capsule, empty variable") << QStringLiteral(KS_CAPSULE_EXE) << true;
        QTest::newRow("kestrova_capsule, no variable") << QStringLiteral(KS_CAPSULE_EXE) << false;
    }

    void programRunsAsCapsule() {
        QFETCH(QString, program);
        QFETCH(bool, variable);
        QTemporaryDir tmp;
        QProcess p;
        QProcessEnvironment env = test::isolatedProgramEnvironment(tmp.path());
        // Removing the variable first keeps an inherited value from turning the "no variable" row
        // into a capsule run.
        env.remove("KESTROVA_CAPSULE");
        if (variable)
            env.insert("KESTROVA_CAPSULE", "");
        // The offscreen platform lets the GUI program run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With the backend unset, the program's own scene-graph choice is what gets logged, and
        // for the capsule role sceneGraphTable expects software.
        env.remove("QT_QUICK_BACKEND");
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForStarted(5000));
        QFile log(tmp.filePath("ks_debug.log"));
        // First wait for the log to exist and hold data, then poll its contents until the
        // capsule's OnCreate line appears. The file keeps growing, so each attempt opens, reads
        // and closes it again.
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
        // Its bar comes up on the software scene graph.
        QVERIFY(all.contains("scene graph: software"));
        // The main window's ready line must not appear, which shows the main-window start-up did
        // not run in this process.
        QVERIFY(!all.contains("OnCreate done, main window ready"));
        // The program keeps running after start-up, so it is killed and waited for before the
        // temporary directory goes away.
        p.kill();
        p.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TstProcessRole)
#include "tst_process_role.moc"
