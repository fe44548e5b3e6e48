/*
 * Checks the app's log writers by pointing them at temporary folders through environment variables
 * and reading the files back. ErrorLog writes multi-line records under LOCALAPPDATA or the
 * temporary folder. UiDebugLog writes one stamped line per call to ks_ui_debug.log in TEMP, TMP,
 * TMPDIR or a runtime folder, and keeps following that path when the file or folder changes under
 * it. LocalClockText must match QDateTime's local ISO text. The tray failure path and UiErrorHub's
 * handler lifetime are checked last.
 */
#include "app/core/log/error_log.h"
#include "app/core/log/local_clock_text.h"
#include "app/core/log/ui_debug_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/tray.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <ctime>

using namespace ks;

namespace {
// A file that cannot be opened reads as empty, so "not there" and "empty" look the same; the
// checks on old paths rely on that.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// Anchored at the start: a four-digit year, then date and time to the second with a T between,
// such as 2026-03-29T01:00:00. What follows is not checked.
const QRegularExpression kIsoStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
} // namespace

class TstAppLogs : public QObject {
    Q_OBJECT
private slots:
    void errorRecordFormat() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("LOCALAPPDATA", dir.path());
        // This record has a detail line; the next call leaves it out.
        ErrorLog::appendRecord("UI_ERROR", "boom", "at main.qml:3");
        ErrorLog::appendRecord("UNCAUGHT_ERROR", "second");
        const QString path = dir.filePath("Kestrova/kestrova_err.log");
        QCOMPARE(ErrorLog::errLogFile(), path);
        const QStringList lines = readAll(path).split(u'\n');
        // The first record takes 3 lines and the second 2, plus the empty piece after the last
        // newline: 6.
        QCOMPARE(lines.size(), 6); // two records, trailing empty piece
        QVERIFY(kIsoStamp.match(lines[0]).hasMatch());
        // The header line is the time stamp, a space and the tag.
        QVERIFY(lines[0].endsWith(" UI_ERROR"));
        QCOMPARE(lines[1], QString("boom"));
        QCOMPARE(lines[2], QString("at main.qml:3"));
        QVERIFY(lines[3].endsWith(" UNCAUGHT_ERROR"));
        QCOMPARE(lines[4], QString("second"));
    }

    void errorLogFallsBackToTemporaryFolder() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        // APPDATA is set yet not used: without LOCALAPPDATA the expected path is under
        // QDir::tempPath(), which follows TMPDIR.
        env.unset("LOCALAPPDATA");
        env.set("APPDATA", dir.filePath("roaming"));
        env.set("TMPDIR", dir.filePath("tmp"));
        QDir().mkpath(dir.filePath("tmp"));
        QCOMPARE(ErrorLog::errLogFile(),
                 QDir(QDir::tempPath()).filePath("Kestrova/kestrova_err.log"));
        ErrorLog::appendRecord("UI_ERROR", "x");
        // The record lands in the app's subfolder under the TMPDIR folder made above.
        QVERIFY(QFile::exists(dir.filePath("tmp/Kestrova/kestrova_err.log")));
    }

    void uiDebugLogLine() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("TEMP", dir.path());
        // TEMP alone decides the folder of ks_ui_debug.log here.
        UiDebugLog::append("[MiniWindow] search q=abc");
        const QString text = readAll(dir.filePath("ks_ui_debug.log"));
        QVERIFY(kIsoStamp.match(text).hasMatch());
        // Each line is the stamp, a space, the text and a newline.
        QVERIFY(text.endsWith(" [MiniWindow] search q=abc\n"));
        // A folder that cannot exist (below a regular file): the line is dropped without a
        // file anywhere, and the log works again once the folder is good.
        const QString blocked = dir.filePath("ks_ui_debug.log") + "/below";
        // TEMP now names a path below the log file itself, so that folder can never be made.
        env.set("TEMP", blocked);
        UiDebugLog::append("ignored");
        // The dropped line creates nothing at the blocked path.
        QVERIFY(!QFileInfo::exists(blocked));
        QVERIFY(!readAll(dir.filePath("ks_ui_debug.log")).contains("ignored"));
        // Setting TEMP back takes effect on the next line, with no reset call.
        env.set("TEMP", dir.path());
        UiDebugLog::append("back");
        const QString after = readAll(dir.filePath("ks_ui_debug.log"));
        QVERIFY(after.endsWith(" back\n"));
        QVERIFY(!after.contains("ignored"));
        // The file is kept open between lines; one removed or moved away under it is made anew.
        QVERIFY(QFile::rename(dir.filePath("ks_ui_debug.log"), dir.filePath("moved.log")));
        UiDebugLog::append("after move");
        // Only one line, because the moved file kept the earlier ones: a new file was started at
        // the path rather than written through the kept handle.
        QCOMPARE(readAll(dir.filePath("ks_ui_debug.log")).count(u'\n'), 1);
        QVERIFY(readAll(dir.filePath("ks_ui_debug.log")).endsWith(" after move\n"));
        QVERIFY(!readAll(dir.filePath("moved.log")).contains("after move"));
        QVERIFY(QFile::remove(dir.filePath("ks_ui_debug.log")));
        UiDebugLog::append("after removal");
        // After removal the line goes to a fresh file that starts with the stamp.
        QVERIFY(kIsoStamp.match(readAll(dir.filePath("ks_ui_debug.log"))).hasMatch());
        QVERIFY(readAll(dir.filePath("ks_ui_debug.log")).endsWith(" after removal\n"));
    }

    // Whatever happens to the open file or its folder between two lines, the next line lands in
    // a file at the log's path, alone, and nothing of it in the old file.
    void uiDebugLogFollowsItsPath_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"file removed", "file moved away", "file replaced",
                                   "folder moved away", "folder removed", "rights changed"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    // For each row one "before" line is written, then the file or folder is changed, and "after"
    // must reach the log's path.
    void uiDebugLogFollowsItsPath() {
        QFETCH(QString, change);
        QTemporaryDir dir;
        test::ScopedEnv env;
        const QString folder = dir.filePath("logs");
        QVERIFY(QDir().mkpath(folder));
        env.set("TEMP", folder);
        const QString log = folder + "/ks_ui_debug.log";
        UiDebugLog::append("before");
        QVERIFY(readAll(log).endsWith(" before\n"));
        QString old = log;
        if (change == "file removed") {
            QVERIFY(QFile::remove(log));
            // old is cleared where no file remains that could hold a stray line.
            old.clear();
        } else if (change == "file moved away") {
            old = dir.filePath("moved.log");
            QVERIFY(QFile::rename(log, old));
        } else if (change == "file replaced") {
            // After the replace, the log's path holds the new empty file and the old file has no
            // name left to check.
            old.clear();
            QFile other(folder + "/other");
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.close();
            // std::rename replaces the existing log in one step, where QFile::rename refuses an
            // existing target.
            QVERIFY(std::rename(QFile::encodeName(other.fileName()).constData(),
                                QFile::encodeName(log).constData()) == 0);
        } else if (change == "folder moved away") {
            QVERIFY(QDir().rename(folder, dir.filePath("moved")));
            // The open file now lives here and must not receive "after".
            old = dir.filePath("moved/ks_ui_debug.log");
        } else if (change == "folder removed") {
            QVERIFY(QDir(folder).removeRecursively());
            old.clear();
        } else {
            // The file stays the same file; only its mode is set.
            QVERIFY(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        UiDebugLog::append("after");
        if (change == "rights changed") {
            // The same file is kept, so "before" and "after" are both in it.
            QCOMPARE(readAll(log).count(u'\n'), 2);
        } else {
            // Only one line, so the file at the path is a new one.
            QCOMPARE(readAll(log).count(u'\n'), 1);
            if (!old.isEmpty())
                QVERIFY(!readAll(old).contains("after"));
        }
        QVERIFY(readAll(log).endsWith(" after\n"));
        UiDebugLog::append("again");
        // Once recovered, the log keeps appending to that new file.
        QVERIFY(readAll(log).endsWith(" again\n"));
    }

    // With no variable naming a folder the log goes to a private folder in the runtime folder.
    // The folder is not worked out again for every line, yet one removed under the log comes
    // back private with the next line, and a variable set later is followed at once.
    void uiDebugLogInRuntimeFolder() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        // With all three variables gone, the log falls back to XDG_RUNTIME_DIR.
        for (const char* name : {"TEMP", "TMP", "TMPDIR"})
            env.unset(name);
        const QString runtime = dir.filePath("run");
        QVERIFY(QDir().mkpath(runtime));
        // Owner-only, the mode a runtime folder has under the XDG base directory rules.
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        env.set("XDG_RUNTIME_DIR", runtime);
        const QString folder = runtime + "/kestrova";
        const QString log = folder + "/ks_ui_debug.log";
        UiDebugLog::append("first");
        QVERIFY(readAll(log).endsWith(" first\n"));
        QVERIFY(QDir(folder).removeRecursively());
        UiDebugLog::append("second");
        // The removed folder and file are made again and hold only the new line.
        QCOMPARE(readAll(log).count(u'\n'), 1);
        QVERIFY(readAll(log).endsWith(" second\n"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The remade folder grants nothing to group or others.
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        env.set("TEMP", dir.path());
        UiDebugLog::append("third");
        QVERIFY(readAll(dir.filePath("ks_ui_debug.log")).endsWith(" third\n"));
        // The new TEMP wins at once, and the runtime log gets nothing more.
        QVERIFY(!readAll(log).contains("third"));
    }

    // The log's cheap clock writes what QDateTime writes for local time, around daylight-saving
    // changes and odd offsets too, whether it works a minute out anew or reuses it.
    void localClockTextIsTheIsoLocalTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("utc") << QByteArray("UTC0");
        // POSIX TZ strings give the offset west of UTC, so "NPT-5:45" is 5 h 45 min ahead and
        // "NST3:30" 3 h 30 min behind; the rule parts add daylight-saving changes.
        QTest::newRow("central europe") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("quarter hour") << QByteArray("NPT-5:45");
        QTest::newRow("west, half hour") << QByteArray("NST3:30NDT,M3.2.0,M11.1.0");
    }
    void localClockTextIsTheIsoLocalTime() {
        QFETCH(QByteArray, zone);
        test::ScopedEnv env;
        env.set("TZ", QString::fromLatin1(zone));
        // tzset makes the C library read the new TZ; without it the old zone would stay in use.
        tzset();
        // 2026-03-29 01:00 UTC: Europe moves its clocks on; the instants step over it.
        const qint64 change =
            QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
        // The list steps over second and minute edges (999, 59999, 60000), goes before the epoch
        // and back (−1 right after 0), and crosses the change by one millisecond. The last three
        // repeat a minute with +1 ms and then +60000 ms, so the reused clock meets both a cached
        // minute and a new one.
        const QList<qint64> instants{0,
                                     -1,
                                     999,
                                     59999,
                                     60000,
                                     change - 1,
                                     change,
                                     change + 1,
                                     change + 61234,
                                     1781234567890,
                                     1781234567891,
                                     1781234627890};
        // One object lives through the whole list to exercise reuse, while a fresh one per instant
        // works everything out anew.
        LocalClockText reused;
        for (qint64 ms : instants) {
            const QByteArray expected =
                QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs).toLatin1();
            QCOMPARE(reused.at(ms), expected);
            QCOMPARE(LocalClockText().at(ms), expected);
        }
        env.unset("TZ");
        // Puts the zone back for the tests that follow.
        tzset();
    }

    void trayFailureWritesOneRecordAndContinues() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("LOCALAPPDATA", dir.path());
        QObject owner;
        // No tray host exists offscreen: this is the "cannot be created" path.
        QCOMPARE(AppTray::setup(&owner, true), nullptr);
        const QString log = readAll(dir.filePath("Kestrova/kestrova_err.log"));
        // Exactly one record with this tag: the failure is logged once and setup still returns.
        QCOMPARE(log.count("TRAY_INIT_FAILED"), 1);
        // title and tooltip give a different fixed text for each value of the flag.
        QCOMPARE(AppTray::title(true), QString("青梭 Kestrova"));
        QCOMPARE(AppTray::title(false), QString("Kestrova"));
        QCOMPARE(AppTray::tooltip(true), QString("青梭 Kestrova - 本地智能工作台"));
        QCOMPARE(AppTray::tooltip(false), QString("Kestrova - Local Smart Workbench"));
    }

    void uiErrorHandlerIsReplacedAndDroppedWithItsOwner() {
        QStringList first, second;
        // A handler with no owner stays until the next install.
        UiErrorHub::install(nullptr, [&](const QString& t, const QString&) { first << t; });
        UiErrorHub::report("a");
        {
            QObject owner;
            // Installing again replaces the first handler, and this one is tied to owner.
            UiErrorHub::install(&owner, [&](const QString& t, const QString&) { second << t; });
            UiErrorHub::report("b");
        }
        UiErrorHub::report("c"); // owner gone: dropped, the old handler is not restored
        QCOMPARE(first, QStringList{"a"});
        // Each handler saw only the reports made while it was installed.
        QCOMPARE(second, QStringList{"b"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TstAppLogs t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app_logs.moc"
