/*
 * Tests the debug log: each written line lands in ks_debug.log inside the directory named by
 * TMPDIR as "<tick> | <message>", a line whose file cannot be opened is dropped and the next call
 * tries to open again, and lines written from several threads at once stay whole. Each test points
 * TMPDIR at a fresh temporary directory and calls DebugLog::close() first, so that the next write
 * opens the file under the new path.
 */
#include "host/debug_log.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace ks;

class TstDebugLog : public QObject {
    Q_OBJECT

    static QStringList readLines(const QString& path) {
        // Returns an empty list when the file cannot be opened, and drops empty pieces so that the
        // trailing newline adds no entry.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void lineFormatIsTickBarMessage() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("TMPDIR", dir.path());
        // Closing first makes the next write open the file again, this time under the new TMPDIR,
        // which filePath() is then checked against.
        DebugLog::close();
        // The tick is read before anything is written, so the tick logged on the first line must
        // be at least this value.
        const std::uint64_t before = DebugLog::tickMs();
        DebugLog::line("[KS] OnCreate done, main window ready");
        DebugLog::format("[KS] probe port=%d ok=%s", 18100, "yes");
        const QString path = dir.filePath("ks_debug.log");
        QCOMPARE(QString::fromStdString(DebugLog::filePath()), path);
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 2);
        // Group 1 holds the decimal tick and group 2 holds the message that follows the " | "
        // separator.
        static const QRegularExpression re(QStringLiteral("^(\\d+) \\| (.*)$"));
        const auto m1 = re.match(lines[0]);
        QVERIFY(m1.hasMatch());
        QVERIFY(m1.captured(1).toULongLong() >= before);
        QCOMPARE(m1.captured(2), QString("[KS] OnCreate done, main window ready"));
        QCOMPARE(re.match(lines[1]).captured(2), QString("[KS] probe port=18100 ok=yes"));
        DebugLog::close();
    }

    void failedOpenDropsLineAndRetriesLater() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("TMPDIR", dir.path());
        DebugLog::close();
        // A folder where the file should be makes opening fail.
        const QString path = dir.filePath("ks_debug.log");
        // A directory created at the log's path stands in the way of the file.
        QVERIFY(QDir().mkpath(path));
        DebugLog::line("dropped");
        // With the directory gone, the next line opens the file. Only "kept" is in it, so
        // "dropped" was not held back to be written later.
        QVERIFY(QDir().rmdir(path));
        DebugLog::line("kept");
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(" | kept"));
        DebugLog::close();
    }

    void linesFromManyThreadsStayWhole() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("TMPDIR", dir.path());
        DebugLog::close();
        std::vector<std::unique_ptr<QThread>> threads;
        // Four threads each write 200 lines, which gives the 800 lines expected below.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    DebugLog::format("[KS] thread %d line %d", t, i);
            }));
            threads.back()->start();
        }
        for (auto& th : threads)
            th->wait();
        const QStringList lines = readLines(dir.filePath("ks_debug.log"));
        QCOMPARE(lines.size(), 800);
        static const QRegularExpression re(
            QStringLiteral("^\\d+ \\| \\[KS\\] thread \\d line \\d+$"));
        // An interleaved write would split or merge lines and break the full-line match. The
        // offending line is printed when a match fails.
        for (const QString& l : lines)
            QVERIFY2(re.match(l).hasMatch(), qPrintable(l));
        DebugLog::close();
    }
};

QTEST_GUILESS_MAIN(TstDebugLog)
#include "tst_debug_log.moc"
