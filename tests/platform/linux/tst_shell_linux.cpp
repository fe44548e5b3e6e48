#include "platform/linux/shell_linux.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;
using linux_impl::desktopEntryCommand;

class TstShellLinux : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    QString entry(const QByteArray& body) {
        const QString path = _dir.filePath("app.desktop");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(body);
        return path;
    }

private slots:
    void execLines_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("field codes dropped")
            << QByteArray("[Desktop Entry]\nName=X\nExec=/usr/bin/editor --new %F\n")
            << QStringList{"/usr/bin/editor", "--new"};
        QTest::newRow("quoted and percent")
            << QByteArray("[Desktop Entry]\nExec=\"/opt/my app/run\" --rate 50%%\n")
            << QStringList{"/opt/my app/run", "--rate", "50%"};
        QTest::newRow("other group ignored")
            << QByteArray("[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nExec=right %u\n")
            << QStringList{"right"};
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=X\n") << QStringList{};
        QTest::newRow("shell text stays one argument")
            << QByteArray("[Desktop Entry]\nExec=prog \"a; rm -rf x\"\n")
            << QStringList{"prog", "a; rm -rf x"};
    }
    void execLines() {
        QFETCH(QByteArray, body);
        QTEST(desktopEntryCommand(entry(body)), "command");
    }

    void launchingAnEntryStartsItsProgram() {
        const QString marker = _dir.filePath("started");
        const QString path =
            entry("[Desktop Entry]\nExec=touch " + QFile::encodeName(marker) + " %U\n");
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        shell.launchApp(path.toStdString(), [&](const ShellResult& r) { result = r; });
        QVERIFY(!result); // answered from the event loop, never inside the call
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->ok);
        QTRY_VERIFY(QFileInfo::exists(marker));
    }

    void aMissingProgramFailsWithAReason() {
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        shell.launchApp(_dir.filePath("nothing-here").toStdString(),
                        [&](const ShellResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok);
        QVERIFY(!result->error.empty());
    }
};

QTEST_GUILESS_MAIN(TstShellLinux)
#include "tst_shell_linux.moc"
