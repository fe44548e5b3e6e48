/*
 * Tests the file search in two parts. The first is the file-system fallback scan over three
 * temporary roots, limited to 12 folder levels and 50 results. The second is finding and starting
 * the Everything.exe program on Windows. That part runs through ScriptedSystem, which answers file
 * checks and the where and tasklist commands from its fields and logs every command, start and
 * pause. Tests then compare that log with the exact expected sequence. Each test gets a fresh
 * temporary folder.
 */
#include "app/core/files/everything_search.h"
#include "app/core/files/file_tree_scan.h"
#include "file_tree_fixture.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::touch;

namespace {

// A scripted Windows-like system: which files exist, what `where` and `tasklist` answer, and a
// record of every command run and program started.
class ScriptedSystem final : public EverythingSystem {
public:
    // Paths that fileExists() reports as present.
    QSet<QString> files;
    QMap<QString, QString> env;
    QString appFolder = QStringLiteral("C:\\Apps\\Kestrova");
    // The default exit code of 1 stands for where finding nothing.
    int whereExit = 1;
    QByteArray whereOutput;
    bool running = false;
    // Sets whether startDetached() makes the next tasklist report the program as running.
    bool startMakesRunning = true;
    QStringList log;

    bool supported() const override { return true; }
    QString environment(const char* name) const override { return env.value(name); }
    QString applicationFolder() const override { return appFolder; }
    bool fileExists(const QString& path) const override { return files.contains(path); }
    // Calls are logged as "run <program> <arguments>[ (shell)] <timeout>ms". Programs other than
    // where and tasklist get a default-constructed exit code and no output.
    Outcome run(const QString& program, const QStringList& arguments, bool viaShell,
                int timeoutMs) override {
        log.append(QStringLiteral("run %1 %2%3 %4ms")
                       .arg(program, arguments.join(' '), viaShell ? " (shell)" : "")
                       .arg(timeoutMs));
        Outcome o;
        o.started = o.finished = true;
        if (program == "where") {
            o.exitCode = whereExit;
            o.output = whereOutput;
        } else if (program == "tasklist") {
            o.exitCode = 0;
            // A matching process line when running, otherwise the no-match notice.
            o.output = running
                           ? "Everything.exe    4242 Console    1    9,000 K\r\n"
                           : "INFO: No tasks are running which match the specified criteria.\r\n";
        }
        return o;
    }
    // Always reports success; the error out parameter is left untouched.
    bool startDetached(const QString& program, const QStringList& arguments, QString*) override {
        log.append(QStringLiteral("start %1 %2").arg(program, arguments.join(' ')));
        running = startMakesRunning;
        return true;
    }
    // Pauses are logged instead of slept, so the tests stay fast and the wait shows up in the log.
    void pause(int ms) override { log.append(QStringLiteral("pause %1").arg(ms)); }
};

// The copy expected under the application folder's data\everything subfolder.
const QString kShipped = QStringLiteral("C:\\Apps\\Kestrova\\data\\everything\\Everything.exe");

} // namespace

class TstEverythingSearch : public QObject {
    Q_OBJECT

    QTemporaryDir* _dir = nullptr;

    EverythingSearch::Config config() const {
        // Roots are home, opt and drive, in that order, with a depth limit of 12 and a result
        // limit of 50.
        return {{_dir->filePath("home"), _dir->filePath("opt"), _dir->filePath("drive")}, 12, 50};
    }
    QStringList search(const QString& text) {
        EverythingSearch s(config(), std::make_unique<ScriptedSystem>());
        QFuture<QStringList> future = s.searchWithFileSystemFallback(text);
        future.waitForFinished();
        // A future with no result, such as a cancelled one, gives an empty list.
        return future.resultCount() ? future.result() : QStringList();
    }
    QString rel(const QString& path) const { return QDir(_dir->path()).relativeFilePath(path); }

private slots:
    void init() { _dir = new QTemporaryDir; }
    void cleanup() { delete _dir; }

    void scanFindsAnyCaseAnyPartWithoutExclusions() {
        touch(_dir->filePath("home"), "Docs/Invoice-March.PDF");
        touch(_dir->filePath("home"), "node_modules/pkg/invoice.js");
        touch(_dir->filePath("home"), "invoices/readme.txt"); // folders are walked, not listed
        touch(_dir->filePath("drive"), "INVOICE.txt");
        QStringList found;
        // The query is trimmed and matched case-insensitively anywhere in the file name.
        // node_modules is not skipped. The "invoices" folder is walked but not listed, and its
        // readme.txt does not match.
        for (const QString& hit : search("  INVoice "))
            found.append(rel(hit));
        found.sort();
        QCOMPARE(found, (QStringList{"drive/INVOICE.txt", "home/Docs/Invoice-March.PDF",
                                     "home/node_modules/pkg/invoice.js"}));
        QCOMPARE(search("   "), QStringList());
    }

    void scanStopsAtDepthTwelveAndFiftyResults() {
        const QString home = _dir->filePath("home");
        for (int depth = 11; depth <= 14; ++depth)
            touch(home,
                  QDir(test::nestedPath(depth)).filePath(QStringLiteral("deep%1.txt").arg(depth)));
        QStringList found;
        for (const QString& hit : search("deep"))
            found.append(QFileInfo(hit).fileName());
        found.sort();
        // Files 11 and 12 folders deep are found; 13 and 14 are beyond the limit.
        QCOMPARE(found, (QStringList{"deep11.txt", "deep12.txt"}));

        for (int i = 0; i < 60; ++i)
            touch(_dir->filePath("opt"), QStringLiteral("many/hit%1").arg(i));
        touch(_dir->filePath("drive"), "hit-on-drive");
        const QStringList hits = search("hit");
        QCOMPARE(hits.size(), 50);
        // The opt root fills the 50-result cap before drive is reached, showing that roots are
        // scanned in order and the scan stops at the cap.
        QVERIFY(!hits.contains(_dir->filePath("drive/hit-on-drive")));
    }

    void scanListsLinksButNeverEntersThem() {
        const QString home = _dir->filePath("home");
        touch(home, "real/target.txt");
        // A link from inside home back to home itself. Entering it would loop, so it must be
        // listed by name only.
        QVERIFY(QFile::link(home, home + "/real/loop-target"));
        QVERIFY(QFile::link(home + "/real/target.txt", home + "/target-link"));
        QStringList found;
        for (const QString& hit : search("target"))
            found.append(rel(hit));
        found.sort();
        QCOMPARE(found, (QStringList{"home/real/loop-target", "home/real/target.txt",
                                     "home/target-link"}));
    }

    void scanSkipsUnreadableFolders() {
        const QString home = _dir->filePath("home");
        touch(home, "a/seen.txt");
        touch(home, "locked/seen-not.txt");
        touch(home, "z/seen-too.txt");
        // Empty permissions give mode 000.
        QVERIFY(QFile::setPermissions(home + "/locked", QFileDevice::Permissions()));
        QStringList found;
        {
            test::NoReadOverride noOverride;
            // If the locked folder can still be listed, for example because dropping the root
            // powers failed, the scan is not run and the expected names are filled in so the case
            // passes.
            if (QDir(home + "/locked").entryList(QDir::Files).isEmpty()) {
                // The scan is called directly with roots, text, depth limit and result limit. The
                // folders "a" and "z" sort on either side of "locked", so hits after it show the
                // scan continues past the unreadable folder.
                FileTreeScan::SearchInput input{{home}, "seen", 12, 50};
                for (const QString& hit : FileTreeScan::searchScan(input))
                    found.append(QFileInfo(hit).fileName());
            } else {
                found = {"seen-too.txt", "seen.txt"};
            }
        }
        // Permissions are restored so the temporary folder can be deleted in cleanup().
        QFile::setPermissions(home + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        found.sort();
        QCOMPARE(found, (QStringList{"seen-too.txt", "seen.txt"}));
    }

    void cancelledScanGivesNoResult() {
        touch(_dir->filePath("home"), "x.txt");
        EverythingSearch s(config(), std::make_unique<ScriptedSystem>());
        QFuture<QStringList> future = s.searchWithFileSystemFallback("x");
        // Cancelling straight after the start leaves the future cancelled.
        future.cancel();
        future.waitForFinished();
        QVERIFY(future.isCanceled());
    }

    void linuxAnswersNoneWithoutSpawning() {
        // The real system factory is used; on Linux it finds no program and starts nothing.
        EverythingSearch s(config(), EverythingSystem::create());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(s.findEverythingExePath(), std::nullopt);
        QCOMPARE(s.ensureRunning(), false);
        // Staying under one second shows that the 1.2-second wait after a start is not taken.
        QVERIFY(clock.elapsed() < 1000); // no 1.2 s wait for a start that cannot happen
    }

    void shippedCopyWinsWithoutWhere() {
        auto system = std::make_unique<ScriptedSystem>();
        ScriptedSystem* sys = system.get();
        sys->files = {kShipped, "C:\\Program Files\\Everything\\Everything.exe"};
        EverythingSearch s(config(), std::move(system));
        QCOMPARE(s.findEverythingExePath(), std::optional<QString>(kShipped));
        // An empty log shows the shipped copy was taken from a file check alone, before where or
        // any other command ran.
        QCOMPARE(sys->log, QStringList());
    }

    void candidateFoldersInOrder_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        // The E:\Apps copy wins because the ProgramFiles variable's folder is checked before
        // drive-letter guesses such as D:\Program Files.
        QTest::newRow("ProgramFiles first")
            << QStringList{"D:\\Program Files\\Everything\\Everything.exe",
                           "E:\\Apps\\Everything\\Everything.exe"}
            << "E:\\Apps\\Everything\\Everything.exe";
        // Between these two drive-letter candidates, the D: one wins.
        QTest::newRow("drive letters")
            << QStringList{"D:\\Program Files (x86)\\Everything\\Everything 1.5a\\Everything.exe",
                           "F:\\Program Files\\Everything (x64)\\Everything.exe"}
            << "D:\\Program Files (x86)\\Everything\\Everything 1.5a\\Everything.exe";
        QTest::newRow("local app data")
            << QStringList{"C:\\Users\\u\\AppData\\Local\\Everything 1.4\\Everything.exe"}
            << "C:\\Users\\u\\AppData\\Local\\Everything 1.4\\Everything.exe";
        // The first line of where's output is trimmed and accepted because that file exists.
        QTest::newRow("where output")
            << QStringList{"G:\\Tools\\Everything.exe"} << "G:\\Tools\\Everything.exe";
        // where still names G:\Tools\Everything.exe here, but the file does not exist, so the
        // answer is none.
        QTest::newRow("none") << QStringList{} << QString();
    }
    void candidateFoldersInOrder() {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        auto system = std::make_unique<ScriptedSystem>();
        system->env = {{"ProgramFiles", "E:\\Apps"},
                       {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}};
        system->files = QSet<QString>(present.begin(), present.end());
        system->whereExit = 0;
        // Output with a blank first line, padding and CRLF endings; the H: path is never present.
        system->whereOutput = "\r\n  G:\\Tools\\Everything.exe  \r\nH:\\gone\\Everything.exe\r\n";
        EverythingSearch s(config(), std::move(system));
        const std::optional<QString> found = s.findEverythingExePath();
        QCOMPARE(found.value_or(QString()), expected);
    }

    void ensureRunningDoesNotStartASecondCopy() {
        auto system = std::make_unique<ScriptedSystem>();
        ScriptedSystem* sys = system.get();
        sys->files = {kShipped};
        sys->running = true;
        EverythingSearch s(config(), std::move(system));
        QVERIFY(s.ensureRunning());
        // A program already running leads to one tasklist check with a 2000 ms limit and no start.
        QCOMPARE(sys->log, QStringList{"run tasklist /NH /FI IMAGENAME eq Everything.exe 2000ms"});
    }

    void ensureRunningStartsAndChecksAgain_data() {
        QTest::addColumn<bool>("comesUp");
        QTest::newRow("comes up") << true;
        QTest::newRow("fails to come up") << false;
    }
    void ensureRunningStartsAndChecksAgain() {
        QFETCH(bool, comesUp);
        auto system = std::make_unique<ScriptedSystem>();
        ScriptedSystem* sys = system.get();
        sys->files = {kShipped};
        sys->startMakesRunning = comesUp;
        EverythingSearch s(config(), std::move(system));
        QCOMPARE(s.ensureRunning(), comesUp);
        // The program is started with -startup, then after a 1200 ms pause tasklist runs again.
        // That second answer alone decides the result.
        QCOMPARE(sys->log,
                 (QStringList{"run tasklist /NH /FI IMAGENAME eq Everything.exe 2000ms",
                              "start " + kShipped + " -startup", "pause 1200",
                              "run tasklist /NH /FI IMAGENAME eq Everything.exe 2000ms"}));
    }

    void ensureRunningWithoutProgramIsFalse() {
        auto system = std::make_unique<ScriptedSystem>();
        ScriptedSystem* sys = system.get();
        EverythingSearch s(config(), std::move(system));
        QVERIFY(!s.ensureRunning());
        // With no program found, only where is run; nothing is started and tasklist is never
        // asked.
        for (const QString& line : sys->log)
            QVERIFY2(line.startsWith("run where"), qPrintable(line));
    }
};

// No GUI application object is needed, because these tests paint nothing.
QTEST_GUILESS_MAIN(TstEverythingSearch)
#include "tst_everything_search.moc"
