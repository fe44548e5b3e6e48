#include "platform/child_process_guard.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A wrapper script in place of the interpreter, as a shell shim would be: it does not exec but
// starts the real work as its own child, which the parent-death signal alone would not reach.
const char kWrapper[] = R"(#!/bin/sh
sleep 300 &
echo "$$ $!" > "$KS_FAKE_RECORD_DIR/$$.tmp"
mv "$KS_FAKE_RECORD_DIR/$$.tmp" "$KS_FAKE_RECORD_DIR/$$.pids"
wait
)";

quint16 closedPort() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// Running, and not merely a zombie waiting for whoever adopted it.
bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

} // namespace

class TstChildProcessGuard : public QObject {
    Q_OBJECT
private slots:
    // The second row first hands the guard ids that name no program (0 would name the
    // watchdog's own process group, -1 every process): the guard must still end everything.
    void hostKilledEndsBackendPrograms_data() {
        QTest::addColumn<bool>("bogusIds");
        QTest::newRow("plain") << false;
        QTest::newRow("after ids that name no program") << true;
    }
    void hostKilledEndsBackendPrograms() {
        QFETCH(bool, bogusIds);
        QTemporaryDir tmp;
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        const QString core = root + "/A/core";
        QVERIFY(QDir().mkpath(root + "/A/B/bin"));
        QVERIFY(QDir().mkpath(core + "/.venv/bin"));
        QVERIFY(QDir().mkpath(root + "/records"));
        QFile script(core + "/kestrova_bridge_server.py");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.close();
        QFile wrapper(core + "/.venv/bin/python3");
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(kWrapper);
        wrapper.close();
        wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner);

        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KS_FAKE_RECORD_DIR", root + "/records");
        env.insert("TMPDIR", root);
        if (bogusIds)
            env.insert("KS_GUARD_HOST_BOGUS_IDS", "1");
        else
            env.remove("KS_GUARD_HOST_BOGUS_IDS");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{root + "/A/B/bin"};
        for (int i = 0; i < 3; ++i)
            args << QString::number(closedPort());
        host.start(KS_GUARD_HOST_EXE, args);
        QVERIFY(host.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(host.canReadLine(), 10000);
        QCOMPARE(host.readLine().trimmed(), QByteArray("started 2"));

        // Both programs report their own id and the id of what they started.
        QList<pid_t> pids;
        QTRY_COMPARE_WITH_TIMEOUT(QDir(root + "/records").entryList({"*.pids"}, QDir::Files).size(),
                                  2, 10000);
        for (const QString& name : QDir(root + "/records").entryList({"*.pids"}, QDir::Files)) {
            QFile f(root + "/records/" + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QByteArray& id : f.readAll().simplified().split(' '))
                pids.append(static_cast<pid_t>(id.toInt()));
        }
        QCOMPARE(pids.size(), 4);
        for (pid_t pid : pids)
            QVERIFY2(running(pid), qPrintable(QString::number(pid)));

        QCOMPARE(::kill(static_cast<pid_t>(host.processId()), SIGKILL), 0);
        QVERIFY(host.waitForFinished(5000));
        for (pid_t pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(!running(pid), qPrintable(QString::number(pid)), 5000);
    }

    // The watchdog is up, and ids that name no program leave it so (what they must not do
    // to the programs is the second row of the test above).
    void guardIsActive() {
        auto& guard = ks::platform::childProcessGuard();
        QVERIFY(guard.active());
        guard.programExited(0);
        guard.programExited(-1);
        QVERIFY(guard.active());
        const auto launch = guard.prepareLaunch();
        for (const std::int64_t id : {std::int64_t(0), std::int64_t(-1), std::int64_t(1) << 40})
            QVERIFY(!guard.adopt(launch, id));
    }

    // A launch is all a process starter needs: its child part, installed without knowing what
    // it does, gives the program a process group of its own, which adopt() confirms; a program
    // started without it is not confirmed.
    void launchTiesWhatTheStarterStarts() {
        auto& guard = ks::platform::childProcessGuard();
        const auto launch = guard.prepareLaunch();
        QVERIFY(launch.inChild);
        QCOMPARE(launch.creationFlags, std::uint32_t(0));

        QProcess tied;
        tied.setChildProcessModifier(launch.inChild);
        tied.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(tied.waitForStarted(5000));
        const pid_t pid = static_cast<pid_t>(tied.processId());
        QVERIFY(guard.adopt(launch, pid));
        QCOMPARE(::getpgid(pid), pid);

        QProcess untied;
        untied.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(untied.waitForStarted(5000));
        QVERIFY(!guard.adopt(launch, untied.processId()));
        QCOMPARE(::getpgid(static_cast<pid_t>(untied.processId())), ::getpgrp());

        for (QProcess* p : {&tied, &untied}) {
            p->kill();
            QVERIFY(p->waitForFinished(5000));
        }
        guard.programExited(pid);
        QVERIFY(guard.active());
    }
};

QTEST_GUILESS_MAIN(TstChildProcessGuard)
#include "tst_child_process_guard.moc"
