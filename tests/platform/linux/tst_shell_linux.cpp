/*
 * Tests the Linux shell side: parsing Exec lines of desktop entries, launching entries and reading
 * what the launched program received, rejecting entries and addresses that must not be started,
 * and listing installed applications. initTestCase points the XDG data folders at a temporary tree
 * and writes the menu entries before GLib first reads them. The launch tests run small shell
 * scripts that write their working folder and arguments to a file, which readLines later compares.
 * launchApp and openUrl report through a callback from the event loop, so every test waits for the
 * result with QTRY_VERIFY.
 */
#include "platform/applications.h"
#include "platform/linux/shell_linux.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace ks::platform;
using linux_impl::desktopEntryCommand;

namespace {

// Parent folders are created first, so nested paths such as kssub/tool.desktop work. A failed open
// makes QVERIFY return from this helper only, and the calling test then fails.
void writeFile(const QString& path, const QByteArray& body, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body);
    f.close();
    // The owner execute bit is added after closing, so the script can be run directly through its
    // shebang.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Returns an empty list while the file is still missing, so the QTRY_VERIFY calls can poll until
// the launched script has written it.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The newline after the last line would otherwise show up as an extra empty entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TstShellLinux : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // The user's and the system's application folders of this test, set before GLib first
    // reads them (it keeps them for the life of the process).
    QTemporaryDir _data;
    // PATH as it was at start, restored after every test because the terminal row replaces it.
    QString _savedPath;

    // A program that writes its working folder and its arguments, one a line, to `out`.
    QString argumentRecorder(const QString& name, const QString& out) {
        // The output path is put between single quotes in the script, so it must not itself
        // contain a quote.
        const QString path = _dir.filePath(name);
        writeFile(path,
                  "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" + QFile::encodeName(out) + "'\n",
                  true);
        return path;
    }

    // Every call overwrites the same app.desktop, so each use is read before the next call writes
    // it.
    QString entry(const QByteArray& body) {
        const QString path = _dir.filePath("app.desktop");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(body);
        return path;
    }

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(_data.filePath("home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(_data.filePath("system")));
        // With no current desktop set, the OnlyShowIn=KDE entry is left out of the list.
        qunsetenv("XDG_CURRENT_DESKTOP");
        _savedPath = qEnvironmentVariable("PATH");
        // GLib reads the application folders once and then follows them through file
        // monitors: the entries are there before the first look.
        const QString system = _data.filePath("system/applications/");
        const QString home = _data.filePath("home/applications/");
        const QByteArray head = "[Desktop Entry]\nType=Application\nExec=true\n";
        writeFile(system + "ks-term.desktop",
                  head + "Name=Term\nName[zh_CN]=终端\nGenericName=Terminal emulator\n"
                         "Comment=Run commands\nComment[zh_CN]=运行命令\nKeywords=shell;prompt;\n");
        // The same file name in the system and user folders gives one id, and the user's copy is
        // the one expected to win.
        writeFile(system + "ks-shadowed.desktop", head + "Name=System copy\n");
        writeFile(home + "ks-shadowed.desktop", head + "Name=User copy\n");
        writeFile(system + "ks-nodisplay.desktop", head + "Name=Helper\nNoDisplay=true\n");
        writeFile(system + "ks-hidden.desktop", head + "Name=Gone\nHidden=true\n");
        writeFile(system + "ks-kde.desktop", head + "Name=Kde only\nOnlyShowIn=KDE;\n");
        writeFile(system + "ks-tryexec.desktop", head + "Name=Absent\nTryExec=/no/such/program\n");
        // An entry in a subfolder gets the id kssub-tool.desktop.
        writeFile(system + "kssub/tool.desktop", head + "Name=Nested\n");
    }
    void cleanup() { qputenv("PATH", _savedPath.toLocal8Bit()); }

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
        // An entry without Exec gives an empty command.
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=X\n") << QStringList{};
        QTest::newRow("shell text stays one argument")
            << QByteArray("[Desktop Entry]\nExec=prog \"a; rm -rf x\"\n")
            << QStringList{"prog", "a; rm -rf x"};
    }
    void execLines() {
        QFETCH(QByteArray, body);
        // QTEST compares against the command column of the current row.
        QTEST(desktopEntryCommand(entry(body)), "command");
    }

    void launchingAnEntryStartsItsProgram() {
        const QString marker = _dir.filePath("started");
        const QString path =
            entry("[Desktop Entry]\nExec=touch " + QFile::encodeName(marker) + " %U\n");
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        shell.launchApp(path.toStdString(), [&](const ShellResult& r) { result = r; });
        // The callback has not run yet when launchApp returns.
        QVERIFY(!result); // answered from the event loop, never inside the call
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->ok);
        // The result may arrive before the child process has finished, so the marker is waited for
        // separately.
        QTRY_VERIFY(QFileInfo::exists(marker));
    }

    // An entry starts the way the desktop's menus start it: field codes without files vanish,
    // quoted arguments stay whole (no shell reads them), %% is a percent, %c the name, %k the
    // entry itself, Path is the working folder and Terminal=true runs it in a terminal.
    void launchingFollowsTheEntry_data() {
        QTest::addColumn<QByteArray>("keys");   // after Exec=<recorder>
        QTest::addColumn<QStringList>("lines"); // working folder, then the arguments
        QTest::addColumn<bool>("terminal");
        const QString home = QDir::homePath();
        // A "-" as the first expected line means the working folder is not checked.
        QTest::newRow("field codes")
            << QByteArray(" --new %F %u\nName=Editor") << QStringList{"-", "--new"} << false;
        QTest::newRow("quoting and percent")
            << QByteArray(" \"two words\" \"a; rm -rf x\" 50%%\nName=Q")
            << QStringList{"-", "two words", "a; rm -rf x", "50%"} << false;
        QTest::newRow("name and entry")
            << QByteArray(" --title %c --from %k\nName=Titled")
            << QStringList{"-", "--title", "Titled", "--from", "@entry"} << false;
        QTest::newRow("working folder")
            << QByteArray(" run\nName=W\nPath=@folder") << QStringList{"@folder", "run"} << false;
        QTest::newRow("terminal") << QByteArray(" inside\nName=T\nTerminal=true")
                                  << QStringList{"-", "-e", "@recorder", "inside"} << true;
    }
    void launchingFollowsTheEntry() {
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, lines);
        QFETCH(bool, terminal);
        const QString out = _dir.filePath("argv.txt");
        // Old output is removed so a file left by an earlier row cannot satisfy the wait below.
        QFile::remove(out);
        const QString terminalOut = _dir.filePath("terminal.txt");
        QFile::remove(terminalOut);
        const QString recorder = argumentRecorder("recorder", out);
        const QString folder = _dir.filePath("work");
        QDir().mkpath(folder);
        const QString path = _dir.filePath("launch.desktop");
        // The real folder path is put into the entry before it is written; the expected lines are
        // substituted later in the same way.
        keys.replace("@folder", QFile::encodeName(folder));
        writeFile(path, "[Desktop Entry]\nType=Application\nExec=" + QFile::encodeName(recorder) +
                            keys + "\n");
        if (terminal) {
            // The user's terminal, found on the search path: here one that records how it was
            // asked to run the program, then runs nothing.
            const QString bin = _dir.filePath("bin");
            QDir().mkpath(bin);
            writeFile(bin + "/xterm",
                      "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" +
                          QFile::encodeName(terminalOut) + "'\n",
                      true);
            // PATH then holds only this folder, so the fake xterm is the terminal that gets found.
            qputenv("PATH", QFile::encodeName(bin));
        }
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        shell.launchApp(path.toStdString(), [&](const ShellResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY2(result->ok, result->error.c_str());
        const QString written = terminal ? terminalOut : out;
        QTRY_VERIFY(!readLines(written).isEmpty());
        QStringList got = readLines(written);
        // Keeps the recorded folder whenever the row does not check it, so the comparison ignores
        // that line.
        got.first() = lines.first() == "-" ? "-" : got.first();
        for (QString& line : lines)
            line.replace("@folder", folder).replace("@entry", path).replace("@recorder", recorder);
        QCOMPARE(got, lines);
    }

    void entriesTheDesktopWouldNotStartFailWithAReason_data() {
        QTest::addColumn<QByteArray>("body");
        // Each row is an entry that the desktop menus would not start, so launchApp must fail and
        // give a non-empty error.
        QTest::newRow("TryExec program missing") << QByteArray(
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\nTryExec=/no/such/program\n");
        QTest::newRow("hidden") << QByteArray(
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\nHidden=true\n");
        QTest::newRow("a link, not an application")
            << QByteArray("[Desktop Entry]\nType=Link\nName=A\nURL=https://example.org\n");
        QTest::newRow("not an entry") << QByteArray("just text\n");
    }
    void entriesTheDesktopWouldNotStartFailWithAReason() {
        QFETCH(QByteArray, body);
        const QString path = _dir.filePath("bad.desktop");
        writeFile(path, body);
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        shell.launchApp(path.toStdString(), [&](const ShellResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok);
        QVERIFY(!result->error.empty());
    }

    // What the menus list: translated texts in the asked language, keywords, one row per
    // desktop-file id (the user's own entry hides the system's), and nothing hidden, meant for
    // another desktop or without its program.
    void installedApplicationsAreWhatTheMenusShow() {
        const QString system = _data.filePath("system/applications/");
        std::map<std::string, InstalledApplication> byId;
        for (const InstalledApplication& app : installedApplications("zh_CN"))
            if (app.id.rfind("ks", 0) == 0)
                QVERIFY2(byId.emplace(app.id, app).second, app.id.c_str());
        QStringList ids;
        for (const auto& [id, app] : byId)
            ids.append(QString::fromStdString(id));
        // std::map orders the ids, so the comparison does not depend on the listing order; the
        // hidden, NoDisplay, KDE-only and missing-TryExec entries must be absent.
        QCOMPARE(ids,
                 (QStringList{"ks-shadowed.desktop", "ks-term.desktop", "kssub-tool.desktop"}));
        const InstalledApplication& term = byId.at("ks-term.desktop");
        // With the language zh_CN, the localized Name and Comment are used, and GenericName falls
        // back to the untranslated text.
        QCOMPARE(QString::fromStdString(term.name), QString("终端"));
        QCOMPARE(QString::fromStdString(term.genericName), QString("Terminal emulator"));
        QCOMPARE(QString::fromStdString(term.comment), QString("运行命令"));
        QCOMPARE(term.keywords, (std::vector<std::string>{"shell", "prompt"}));
        QCOMPARE(QString::fromStdString(term.path), system + "ks-term.desktop");
        QCOMPARE(QString::fromStdString(byId.at("ks-shadowed.desktop").name), QString("User copy"));
        // Below an applications folder, subfolders are joined to the file name with "-" to form
        // the id.
        QCOMPARE(desktopFileId("/usr/share/applications/kde4/kate.desktop"),
                 std::string("kde4-kate.desktop"));
        // Outside any applications folder, the id is just the file name.
        QCOMPARE(desktopFileId("/home/u/Desktop/x.desktop"), std::string("x.desktop"));
    }

    void onlyWebAddressesReachTheBrowser_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://example.org" << true;
        // The scheme is matched without regard to case.
        QTest::newRow("upper case") << "HTTP://EXAMPLE.ORG/a?b=1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("option") << "--help" << false;
        QTest::newRow("space inside") << "https://a b" << false;
        // A scheme with nothing after it is not a web address.
        QTest::newRow("scheme only") << "https://" << false;
    }
    void onlyWebAddressesReachTheBrowser() {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(url.toStdString()), web);
        // Web addresses return here, so no browser is opened during the test.
        if (web)
            return;
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        // Anything rejected by isWebAddress must also be refused by openUrl, through the callback.
        shell.openUrl(url.toStdString(), [&](const ShellResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok);
    }

    void aMissingProgramFailsWithAReason() {
        linux_impl::LinuxShell shell;
        std::optional<ShellResult> result;
        // A path with no file at all must fail through the callback, with a reason.
        shell.launchApp(_dir.filePath("nothing-here").toStdString(),
                        [&](const ShellResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok);
        QVERIFY(!result->error.empty());
    }
};

// A QCoreApplication without GUI provides the event loop that delivers the launch and open
// results.
QTEST_GUILESS_MAIN(TstShellLinux)
#include "tst_shell_linux.moc"
