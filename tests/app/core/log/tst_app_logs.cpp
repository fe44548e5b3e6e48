#include "app/core/log/error_log.h"
#include "app/core/log/ui_debug_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/tray.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
const QRegularExpression kIsoStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
} // namespace

class TstAppLogs : public QObject {
    Q_OBJECT
private slots:
    void errorRecordFormat() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("LOCALAPPDATA", dir.path());
        ErrorLog::appendRecord("UI_ERROR", "boom", "at main.qml:3");
        ErrorLog::appendRecord("UNCAUGHT_ERROR", "second");
        const QString path = dir.filePath("Kestrova/kestrova_err.log");
        QCOMPARE(ErrorLog::errLogFile(), path);
        const QStringList lines = readAll(path).split(u'\n');
        QCOMPARE(lines.size(), 6); // two records, trailing empty piece
        QVERIFY(kIsoStamp.match(lines[0]).hasMatch());
        QVERIFY(lines[0].endsWith(" UI_ERROR"));
        QCOMPARE(lines[1], QString("boom"));
        QCOMPARE(lines[2], QString("at main.qml:3"));
        QVERIFY(lines[3].endsWith(" UNCAUGHT_ERROR"));
        QCOMPARE(lines[4], QString("second"));
    }

    void errorLogFallsBackToTemporaryFolder() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.unset("LOCALAPPDATA");
        env.set("APPDATA", dir.filePath("roaming"));
        env.set("TMPDIR", dir.filePath("tmp"));
        QDir().mkpath(dir.filePath("tmp"));
        QCOMPARE(ErrorLog::errLogFile(),
                 QDir(QDir::tempPath()).filePath("Kestrova/kestrova_err.log"));
        ErrorLog::appendRecord("UI_ERROR", "x");
        QVERIFY(QFile::exists(dir.filePath("tmp/Kestrova/kestrova_err.log")));
    }

    void uiDebugLogLine() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("TEMP", dir.path());
        UiDebugLog::append("[MiniWindow] search q=abc");
        const QString text = readAll(dir.filePath("ks_ui_debug.log"));
        QVERIFY(kIsoStamp.match(text).hasMatch());
        QVERIFY(text.endsWith(" [MiniWindow] search q=abc\n"));
        // A folder that cannot exist (below a regular file): the line is dropped without a
        // file anywhere, and the log works again once the folder is good.
        const QString blocked = dir.filePath("ks_ui_debug.log") + "/below";
        env.set("TEMP", blocked);
        UiDebugLog::append("ignored");
        QVERIFY(!QFileInfo::exists(blocked));
        QVERIFY(!readAll(dir.filePath("ks_ui_debug.log")).contains("ignored"));
        env.set("TEMP", dir.path());
        UiDebugLog::append("back");
        const QString after = readAll(dir.filePath("ks_ui_debug.log"));
        QVERIFY(after.endsWith(" back\n"));
        QVERIFY(!after.contains("ignored"));
    }

    void trayFailureWritesOneRecordAndContinues() {
        QTemporaryDir dir;
        test::ScopedEnv env;
        env.set("LOCALAPPDATA", dir.path());
        QObject owner;
        // No tray host exists offscreen: this is the "cannot be created" path.
        QCOMPARE(AppTray::setup(&owner, true), nullptr);
        const QString log = readAll(dir.filePath("Kestrova/kestrova_err.log"));
        QCOMPARE(log.count("TRAY_INIT_FAILED"), 1);
        QCOMPARE(AppTray::title(true), QString("青梭 Kestrova"));
        QCOMPARE(AppTray::title(false), QString("Kestrova"));
        QCOMPARE(AppTray::tooltip(true), QString("青梭 Kestrova - 本地智能工作台"));
        QCOMPARE(AppTray::tooltip(false), QString("Kestrova - Local Smart Workbench"));
    }

    void uiErrorHandlerIsReplacedAndDroppedWithItsOwner() {
        QStringList first, second;
        UiErrorHub::install(nullptr, [&](const QString& t, const QString&) { first << t; });
        UiErrorHub::report("a");
        {
            QObject owner;
            UiErrorHub::install(&owner, [&](const QString& t, const QString&) { second << t; });
            UiErrorHub::report("b");
        }
        UiErrorHub::report("c"); // owner gone: dropped, the old handler is not restored
        QCOMPARE(first, QStringList{"a"});
        QCOMPARE(second, QStringList{"b"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TstAppLogs t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app_logs.moc"
