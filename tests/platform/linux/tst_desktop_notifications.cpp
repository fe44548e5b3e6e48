/*
 * Tests notifications over the session bus. With no notification service running, show() must
 * report "not shown" together with a reason. With a fake service started as a Python script, the
 * title and body must arrive unchanged, and the service prints what it received as one line.
 */
#include "platform/desktop_notifications.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <optional>

using namespace ks::platform;

// Notifications over the session bus: shown by a notification service when there is one,
// a clear "not shown" when there is none.
class TstDesktopNotifications : public QObject {
    Q_OBJECT

    static NotificationResult showAndWait(DesktopNotifications& n, const std::string& title,
                                          const std::string& body) {
        std::optional<NotificationResult> result;
        n.show(title, body, [&](const NotificationResult& r) { result = r; });
        // Spins the event loop for up to 10 s; a callback that never runs becomes a not-shown
        // result with its own error, so the test fails instead of waiting forever.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return {false, "no answer"};
        return *result;
    }

private slots:
    void withoutAServiceNothingIsShown() {
        auto n = createDesktopNotifications();
        const NotificationResult r = showAndWait(*n, "t", "b");
        QVERIFY(!r.shown);
        QVERIFY(!r.error.empty());
    }

    void aServiceShowsTitleAndBody() {
        QProcess service;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        service.setProcessEnvironment(env);
        service.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(KS_FAKE_NOTIFICATION_SERVICE)});
        QVERIFY(service.waitForStarted(5000));
        // The fake service prints "ready" once it can take requests, and nothing is shown before
        // that.
        QVERIFY(service.waitForReadyRead(10000));
        QCOMPARE(service.readLine().trimmed(), QByteArray("ready"));
        auto n = createDesktopNotifications();
        const NotificationResult r = showAndWait(*n, "开会", "三楼会议室（错过）");
        QVERIFY2(r.shown, r.error.c_str());
        QByteArray printed;
        // Output may arrive in pieces, so it is collected until a full line is there.
        QTRY_VERIFY((printed += service.readAllStandardOutput()).contains('\n'));
        QCOMPARE(QString::fromUtf8(printed.trimmed()),
                 QStringLiteral("青梭|开会|三楼会议室（错过）"));
        service.kill();
        service.waitForFinished(3000);
    }
};

QTEST_MAIN(TstDesktopNotifications)
#include "tst_desktop_notifications.moc"
