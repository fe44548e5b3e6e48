#include "app/core/clipboard/clipboard_history.h"
#include "app/core/clipboard/clipboard_watcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

// On a real X server: a text copied in another X client reaches the history through the
// clipboard's change signal, without a poll.
class TstClipboardX11 : public QObject {
    Q_OBJECT

private slots:
    void copyInAnotherClientIsRecorded() {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("xclip is not installed");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QTemporaryDir dir;
        ClipboardHistory history(dir.filePath(QStringLiteral("clipboard_history.json")));
        ClipboardWatcher::Options options = ClipboardWatcher::defaultOptions();
        options.recording = [] {
            return true;
        };
        QVERIFY(!options.poll);
        ClipboardWatcher watcher(history, QGuiApplication::clipboard(), options);
        watcher.start();

        // xclip keeps owning the selection until it is stopped.
        QProcess xclip;
        xclip.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted(5000));
        xclip.write("copied in xclip 青梭");
        xclip.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(!history.entries().isEmpty(), 10000);
        QCOMPARE(history.entries().first().text, QStringLiteral("copied in xclip 青梭"));
        xclip.kill();
        xclip.waitForFinished(3000);
    }
};

QTEST_MAIN(TstClipboardX11)
#include "tst_clipboard_x11.moc"
