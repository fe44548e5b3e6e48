/*
 * Exercises the download, speed-test and address-lookup screens against HTTP servers on loopback.
 * Every test gets a fresh backend rig from init and drops it in cleanup, while one manual clock,
 * one fake shell and one loopback listener live for the whole test object and reach each screen
 * through context(). The listener accepts and drops connections so the latency phase has a host to
 * reach, and closedPort supplies a port that refuses them for the failure cases. Data-driven slots
 * check the static formatting and parsing functions on their own; the rest run a tool end to end
 * and wait for its finished signal.
 */
#include "app/core/net/download_service.h"
#include "file_download_tool.h"
#include "ip_query_tool.h"
#include "network_speed_tool.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/fake_http_server.h"
#include "support/manual_timer_source.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::FakeHttpServer;

namespace {

// A loopback port nobody listens on.
quint16 closedPort() {
    // Listening without a port lets the system pick a free one; closing the server frees it again,
    // so the port returned refuses connections. Each call may return a different port.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace

// The speed test and the address lookup against loopback servers.
class TstNetworkTools : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Timers the tools start through the context are stepped by advanceTo, so periods such as the
    // copied-address feedback end when a test moves this clock, not after real time.
    test::ManualTimerSource _clock;
    // Records what the screens ask the shell to open instead of doing it; the download test counts
    // its calls.
    platform::fake::FakeShell _shell;
    // Kept listening across all test functions, because init only starts it the first time.
    QTcpServer _latency;

    // Every screen in this file gets this context, so the download and lookup screens also carry
    // the speed-test screen's name strings.
    ToolScreenContext context() {
        return ToolScreenContext{
            _rig->client, _clock, _shell, "toolSpeedTest", "测速", "网络速度测试", {}, {}, {}};
    }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        // init runs before each test function; this guard keeps the one listener rather than
        // listening again on a new port.
        if (!_latency.isListening()) {
            QVERIFY(_latency.listen(QHostAddress::LocalHost));
            // Accepted connections are dropped at once: the latency phase is only expected to
            // reach the host, and nothing is ever read or written here.
            connect(&_latency, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket* s = _latency.nextPendingConnection())
                    s->deleteLater();
            });
        }
    }
    void cleanup() { _rig.reset(); }

    // The download screen works on the process's download service: what it starts goes on
    // after the screen is gone, and the next screen shows it.
    void downloadScreenUsesTheProcessService() {
        // 300,000 bytes paced at 600,000 bytes a second take about half a second, long enough that
        // the download is still running when the screen is destroyed below.
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.respondWith([](const FakeHttpServer::Request&) {
            FakeHttpServer::Answer a;
            a.body = QByteArray(300000, 'd');
            a.bytesPerSecond = 600000;
            return a;
        });
        // _shell outlives every test, so earlier calls are cleared to make the count of two below
        // refer only to open and reveal in this test.
        _shell.calls.clear();
        QTemporaryDir dir;
        DownloadService service;
        // The service is bound for this scope before any screen is built; the screens find it
        // rather than owning one, which is what lets a download outlive its screen.
        DownloadService::Use use(service);
        auto screen = std::make_unique<FileDownloadTool>(context());
        // Before setFolder the folder shows the temporary-directory label.
        QCOMPARE(screen->folderText(), QString("临时目录"));
        screen->setFolder(dir.path());
        // Surrounding spaces and a non-HTTP scheme are still accepted: the count becomes 1 and the
        // field empties.
        screen->setUrl("  ftp://example.org/a.bin ");
        screen->add();
        QCOMPARE(screen->url(), QString()); // the field is cleared
        QCOMPARE(service.count(), 1);
        // A URL ending in a slash yields no file name, so add refuses and leaves the text in the
        // field for editing.
        screen->setUrl(server.base() + "/dir/");
        screen->add();
        QCOMPARE(service.count(), 1); // no file name: nothing added, the field stays
        QCOMPARE(screen->url(), server.base() + "/dir/");
        // The query string is not part of the name; the file is saved as data.bin, checked below.
        screen->setUrl(server.base() + "/data.bin?x=1");
        screen->add();
        QCOMPARE(service.count(), 2);
        // Row 0 is this last download, not the ftp one added first, so the newest entry is listed
        // on top.
        const int id = service.data(service.index(0), DownloadService::IdRole).toInt();
        screen.reset(); // the screen goes; the download does not
        // QTRY keeps spinning the event loop, which the transfer needs to progress, for up to 10
        // s.
        QTRY_COMPARE_WITH_TIMEOUT(service.item(id)->status, QString("done"), 10000);
        QCOMPARE(service.item(id)->fileName, QString("data.bin"));
        // The hash can arrive after the status turns done, so it is polled on its own.
        QTRY_VERIFY(!service.item(id)->sha256.isEmpty());

        // A new screen over the same service lists both entries, the finished one included.
        FileDownloadTool again(context());
        QCOMPARE(again.items()->rowCount(), 2);
        again.copySha(id);
        QCOMPARE(QGuiApplication::clipboard()->text(), service.item(id)->sha256);
        QVERIFY(again.copied());
        // open and reveal each produce one shell call, and the first call's path is the saved
        // file.
        again.open(id);
        again.reveal(id);
        QCOMPARE(_shell.calls.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(_shell.calls[0].path), service.item(id)->savedPath);
    }

    // One value column feeds both formatters: -1 means not measured, -2 failed. Latency shows
    // whole milliseconds, so 0.8 becomes "1 ms"; speed keeps one decimal in Mbps, and below 1 Mbps
    // switches to Kbps, so 0.8 becomes 800 Kbps.
    void figuresAndColours_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("latency");
        QTest::addColumn<QString>("speed");
        QTest::newRow("not measured") << -1.0 << "--"
                                      << "--";
        QTest::newRow("failed") << -2.0 << "失败"
                                << "失败";
        QTest::newRow("20 Mbps") << 20.0 << "20 ms"
                                 << "20.0 Mbps";
        QTest::newRow("0.8 Mbps") << 0.8 << "1 ms"
                                  << "800 Kbps";
    }
    void figuresAndColours() {
        QFETCH(double, value);
        QFETCH(QString, latency);
        QFETCH(QString, speed);
        QCOMPARE(NetworkSpeedTool::latencyText(value), latency);
        QCOMPARE(NetworkSpeedTool::speedText(value), speed);
    }

    // The footer names the services the test really asks.
    void footerNamesTheServicesAsked() {
        // The latency part shows the host as given; the transfer part shows the service's name for
        // the usual download host and just the host name for any other URL.
        SpeedTest::Endpoints usual;
        usual.latencyHost = QStringLiteral("223.5.5.5");
        usual.download = QUrl(QStringLiteral("https://speed.cloudflare.com/__down?bytes=5000000"));
        QCOMPARE(
            NetworkSpeedTool::footerText(usual),
            QStringLiteral("延迟: 5次取中位数 → 223.5.5.5 · 下载/上传: Cloudflare Speed Test"));
        SpeedTest::Endpoints own;
        own.latencyHost = QStringLiteral("10.0.0.1");
        own.download = QUrl(QStringLiteral("http://speed.lan:8080/down"));
        QCOMPARE(NetworkSpeedTool::footerText(own),
                 QStringLiteral("延迟: 5次取中位数 → 10.0.0.1 · 下载/上传: speed.lan"));
    }

    // The server sends 6,000,000 bytes at 2,000,000 bytes a second (16 Mbps) and takes three
    // seconds over reading the 1,000,000-byte upload (8 / 3 Mbps); the figures are within 10 % of
    // that. Three seconds each keep the connection's own time small against the transfer.
    void measuresAThrottledServer() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // 2,000,000 bytes a second is 16 Mbps, so the 6,000,000-byte body takes three seconds.
        const qint64 rate = 2000000;
        server.respondWith([rate](const FakeHttpServer::Request& r) {
            FakeHttpServer::Answer a;
            // Only the exact download path gets the body; any other request is answered 404, so a
            // wrong URL shows up as a failed phase.
            if (r.line.startsWith("GET /__down?bytes=6000000")) {
                a.body = QByteArray(6000000, 'x');
                a.bytesPerSecond = rate;
            } else if (r.line.startsWith("POST /__up")) {
                a.body = QByteArray::number(r.body.size());
                // The delay scales with what was uploaded: 1,000,000 bytes give 3000 ms.
                a.delayMs = int(r.body.size() * 3000 / 1000000);
            } else {
                a.status = 404;
            }
            return a;
        });
        NetworkSpeedTool tool(context());
        QSignalSpy finished(&tool, &NetworkSpeedTool::finished);
        QStringList buttons;
        // Records each distinct button label in order, skipping repeats from changed signals that
        // left the label alone.
        connect(&tool, &NetworkSpeedTool::changed, this, [&] {
            if (buttons.isEmpty() || buttons.last() != tool.buttonText())
                buttons << tool.buttonText();
        });
        // Latency goes to the loopback listener; download and upload go to the paced server.
        tool.startWith({"127.0.0.1", _latency.serverPort(),
                        QUrl(server.base() + "/__down?bytes=6000000"),
                        QUrl(server.base() + "/__up")});
        QVERIFY(tool.running());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(tool.test().latencyMs() >= 0);
        const double down = tool.test().downloadMbps();
        const double up = tool.test().uploadMbps();
        // Against what the server really served: a loaded machine stretches its pacing.
        QCOMPARE(server.servedMs.size(), 2);
        // servedMs[0] is the download's serving time: 6,000,000 bytes are 48 megabits, and over
        // 3000 ms give 16 Mbps.
        const double served = 6000000 / 125000.0 / (double(server.servedMs[0]) / 1000);
        // 1,000,000 upload bytes are 8 megabits; over servedMs[1] of 3000 ms that is about 2.67
        // Mbps.
        const double taken = 8.0 / (double(server.servedMs[1]) / 1000);
        // Checks the pacing itself held, so a slow machine fails here rather than in the
        // comparisons below.
        QVERIFY2(served > 16 * 0.9, qPrintable(QString::number(served)));
        QVERIFY2(down > served * 0.9 && down < served * 1.1,
                 qPrintable(QString("%1 of %2").arg(down).arg(served)));
        QVERIFY2(up > taken * 0.9 && up < taken * 1.1,
                 qPrintable(QString("%1 of %2").arg(up).arg(taken)));
        QCOMPARE(tool.error(), QString());
        // The label names each phase in turn, then returns to the start label when finished.
        QCOMPARE(buttons, (QStringList{"测试中 (延迟)...", "测试中 (下载)...", "测试中 (上传)...",
                                       "开始测速"}));
        // One download and one upload request: the latency phase never reaches the HTTP server.
        QCOMPARE(server.requests.size(), 2);
    }

    // A latency host that refuses connections reads 失败, yet both transfers are still made against
    // the server that answers anything with 200.
    void failedLatencyStillRunsTheTransfers() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.answer(200, "ok");
        NetworkSpeedTool tool(context());
        QSignalSpy finished(&tool, &NetworkSpeedTool::finished);
        tool.startWith({"127.0.0.1", closedPort(), QUrl(server.base() + "/__down"),
                        QUrl(server.base() + "/__up")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(tool.latencyText(), QString("失败"));
        QVERIFY(tool.test().downloadMbps() >= 0);
        QVERIFY(tool.test().uploadMbps() >= 0);
        QCOMPARE(server.requests.size(), 2);
    }

    // Latency succeeds against the listener, but both transfers get 500, so each reads 失败 and the
    // tool reports one general failure.
    void failedTransferSaysNetworkTestFailed() {
        NetworkSpeedTool tool(context());
        QSignalSpy finished(&tool, &NetworkSpeedTool::finished);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.answer(500, "{}");
        tool.startWith({"127.0.0.1", _latency.serverPort(), QUrl(server.base() + "/__down"),
                        QUrl(server.base() + "/__up")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(tool.downloadText(), QString("失败"));
        QCOMPARE(tool.uploadText(), QString("失败"));
        QCOMPARE(tool.error(), QString("网络测试失败"));
    }

    // With latency and both transfers unreachable the figures stay at "--" instead of 失败, and a
    // single sentence explains the lack of network.
    void speedTestWithoutNetworkIsOneSentence() {
        const QString dead = QString("http://127.0.0.1:%1").arg(closedPort());
        NetworkSpeedTool tool(context());
        QSignalSpy finished(&tool, &NetworkSpeedTool::finished);
        tool.startWith({"127.0.0.1", closedPort(), QUrl(dead + "/__down"), QUrl(dead + "/__up")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(tool.latencyText(), QString("--"));
        QCOMPARE(tool.downloadText(), QString("--"));
        QCOMPARE(tool.uploadText(), QString("--"));
        QCOMPARE(tool.error(), QString("未连接网络：请检查网络连接后再试。"));
    }

    void leavingStopsTheTest() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // 1,000,000 bytes at 100,000 bytes a second take ten seconds, leaving time to leave
        // mid-download.
        server.respondWith([](const FakeHttpServer::Request&) {
            FakeHttpServer::Answer a;
            a.body = QByteArray(1000000, 'x');
            a.bytesPerSecond = 100000;
            return a;
        });
        NetworkSpeedTool tool(context());
        QSignalSpy finished(&tool, &NetworkSpeedTool::finished);
        tool.startWith({"127.0.0.1", _latency.serverPort(), QUrl(server.base() + "/__down"),
                        QUrl(server.base() + "/__up")});
        // The first request arriving marks the download phase as started.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 20000);
        QCOMPARE(tool.test().phase(), QString("下载"));
        tool.leave();
        QVERIFY(!tool.running());
        // 300 ms gives the event loop time to show that no finished signal and no upload request
        // follow the leave.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(server.requests.size(), 1);
    }

    // Only a bare dotted address is accepted, with surrounding whitespace trimmed; markup, JSON,
    // three parts, empty or binary bodies give an empty string.
    void echoAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << QByteArray("203.0.113.7") << "203.0.113.7";
        QTest::newRow("newline") << QByteArray("203.0.113.7\n") << "203.0.113.7";
        QTest::newRow("html") << QByteArray("<html><body>203.0.113.7</body></html>") << "";
        QTest::newRow("three parts") << QByteArray("203.0.113") << "";
        QTest::newRow("json") << QByteArray("{\"ip\":\"203.0.113.7\"}") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << "";
    }
    void echoAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QString, address);
        QCOMPARE(IpLookup::parseEcho(body), address);
    }

    // Values are taken only from an object whose status is success and whose fields are strings; a
    // fail answer yields nothing even if it carries a country.
    void geoAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("isp");
        QTest::newRow("success")
            << QByteArray(
                   R"({"status":"success","country":"中国","regionName":"浙江","city":"杭州","isp":"Example ISP"})")
            << "中国"
            << "Example ISP";
        QTest::newRow("fail") << QByteArray(
                                     R"({"status":"fail","message":"private range","country":"x"})")
                              << ""
                              << "";
        QTest::newRow("garbage") << QByteArray("<!doctype html>") << ""
                                 << "";
        QTest::newRow("array") << QByteArray("[1,2]") << ""
                               << "";
        QTest::newRow("wrong types")
            << QByteArray(R"({"status":"success","country":{},"isp":null})") << ""
            << "";
    }
    void geoAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QString, country);
        QFETCH(QString, isp);
        const IpLookup::Geo g = IpLookup::parseGeo(body);
        QCOMPARE(g.country, country);
        QCOMPARE(g.isp, isp);
    }

    void publicAddressWithItsPlace() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.respondWith([](const FakeHttpServer::Request& r) {
            FakeHttpServer::Answer a;
            if (r.line.startsWith("GET /echo"))
                a.body = "203.0.113.7";
            else if (r.line.startsWith("GET /json/203.0.113.7"))
                a.body =
                    R"({"status":"success","country":"中国","regionName":"浙江","city":"杭州","isp":"Example"})";
            else
                a.status = 404;
            return a;
        });
        // The third endpoint is a plain string prefix: the address found is appended to it as a
        // path, which the handler expects as /json/203.0.113.7.
        IpQueryTool tool(context(), {QUrl(server.base() + "/echo"), QUrl(server.base() + "/ip"),
                                     server.base() + "/json"});
        QSignalSpy finished(&tool, &IpQueryTool::finished);
        // Loading is already true right after construction, so the lookup starts in the
        // constructor.
        QVERIFY(tool.loading());
        QTRY_COMPARE(finished.size(), 1);
        const QVariantMap first = tool.entries().value(0).toMap();
        QCOMPARE(first["address"].toString(), QString("203.0.113.7"));
        QCOMPARE(first["label"].toString(), QString("公网IP"));
        QCOMPARE(first["city"].toString(), QString("杭州"));
        QCOMPARE(first["isp"].toString(), QString("Example"));
        // Loopback addresses are never listed among the entries.
        for (const QVariant& v : tool.entries())
            QVERIFY(!v.toMap()["address"].toString().startsWith("127"));
        QCOMPARE(tool.notice(), QString());

        tool.copy("203.0.113.7");
        QCOMPARE(tool.copiedAddress(), QString("203.0.113.7"));
        // The copied address stays until kCopiedMs have passed on the manual clock.
        _clock.advanceTo(_clock.now() + IpQueryTool::kCopiedMs);
        QCOMPARE(tool.copiedAddress(), QString());
    }

    // An echo server that answers, even with HTML, counts as reached: the fallback is not asked
    // (one request) and no entry is public.
    void htmlEchoMeansNoPublicAddressAndNoFallback() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.answer(200, "<html>blocked</html>");
        IpQueryTool tool(context(), {QUrl(server.base() + "/echo"), QUrl(server.base() + "/ip"),
                                     server.base() + "/json"});
        QSignalSpy finished(&tool, &IpQueryTool::finished);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(server.requests.size(), 1);
        for (const QVariant& v : tool.entries())
            QVERIFY(!v.toMap()["isPublic"].toBool());
    }

    // With the echo service unreachable the fallback's answer is trimmed and used; the place
    // lookup gets garbage, so the address stands without a country, after two requests.
    void unreachableEchoUsesTheFallback() {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.respondWith([](const FakeHttpServer::Request& r) {
            FakeHttpServer::Answer a;
            a.body = r.line.startsWith("GET /ip") ? " 198.51.100.9\n" : "garbage";
            return a;
        });
        const QString dead = QString("http://127.0.0.1:%1").arg(closedPort());
        IpQueryTool tool(context(), {QUrl(dead + "/echo"), QUrl(server.base() + "/ip"),
                                     server.base() + "/json"});
        QSignalSpy finished(&tool, &IpQueryTool::finished);
        QTRY_COMPARE(finished.size(), 1);
        const QVariantMap first = tool.entries().value(0).toMap();
        QCOMPARE(first["address"].toString(), QString("198.51.100.9"));
        QCOMPARE(first["country"].toString(), QString()); // the place answer was garbage
        QCOMPARE(server.requests.size(), 2);
    }

    // When every service is unreachable the lookup is offline and the notice says only local
    // addresses are shown.
    void lookupWithoutNetworkIsOneSentence() {
        const QString dead = QString("http://127.0.0.1:%1").arg(closedPort());
        IpQueryTool tool(context(), {QUrl(dead + "/echo"), QUrl(dead + "/ip"), dead + "/json"});
        QSignalSpy finished(&tool, &IpQueryTool::finished);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(tool.lookup().offline());
        QCOMPARE(tool.notice(), QString("未连接网络：只显示本机地址。"));
    }
};

// QTEST_MAIN provides the application object that the event loop, timers and clipboard calls need.
QTEST_MAIN(TstNetworkTools)
#include "tst_network_tools.moc"
