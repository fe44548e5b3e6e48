// The weather provider against a local HTTP server, with the host's kestrova/window end
// scripted on a real channel hub and time moved by hand.
#include "app/capsule/main/capsule_data_provider.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/startup_steps.h"
#include "channel/method_channel.h"
#include "support/fake_http_server.h"
#include "support/manual_timer_source.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

const char* kQuery = "?latitude=39.9042&longitude=116.4074"
                     "&current=temperature_2m,relative_humidity_2m,weather_code"
                     "&daily=temperature_2m_max,temperature_2m_min&timezone=auto";

} // namespace

class TstCapsuleDataProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::OwnSettings> _own;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<NativeWindow::Binding> _window;
    std::unique_ptr<test::FakeHttpServer> _http;
    QList<QVariantMap> _sent; // decoded sendCapsuleCommand texts
    MethodResult _sendAnswer = MethodResult::success();

    QVariantMap fetch(CapsuleDataProvider& provider) {
        QVariantMap result;
        bool done = false;
        provider.fetchWeather([&](const QVariantMap& weather) {
            result = weather;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("weather fetch did not complete");
        return result;
    }

private slots:
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _env = std::make_unique<test::ScopedEnv>();
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _own = std::make_unique<test::OwnSettings>();
        _http = std::make_unique<test::FakeHttpServer>();
        QVERIFY(_http->listen());
        KSSettings::setSvcWeatherUrl(_http->base() + "/v1/forecast");
        _hub = std::make_unique<ChannelHub>();
        _window = std::make_unique<NativeWindow::Binding>(_hub.get());
        _sent.clear();
        _sendAnswer = MethodResult::success();
        _hub->setHandler("kestrova/window", ChannelSide::Host, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             if (call.method == QLatin1String("sendCapsuleCommand"))
                                 _sent << QJsonDocument::fromJson(
                                              call.arg("json").toString().toUtf8())
                                              .toVariant()
                                              .toMap();
                             reply(_sendAnswer);
                         });
    }

    void cleanup() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        _hub.reset();
        _http.reset();
        _own.reset();
        _env.reset();
    }

    void weatherAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("desc");
        QTest::newRow("normal") << 200 << QByteArray(R"({"current":{"temperature_2m":21.6,
                                   "relative_humidity_2m":40,"weather_code":61},
                                   "daily":{"temperature_2m_max":[25],"temperature_2m_min":[12]}})")
                                << "22"
                                << "小雨";
        // What the answer leaves out is shown as unknown, not made up.
        QTest::newRow("no weather_code")
            << 200 << QByteArray(R"({"current":{"temperature_2m":18.2}})") << "18"
            << "";
        QTest::newRow("no temperature")
            << 200 << QByteArray(R"({"current":{"weather_code":3}})") << "--"
            << "阴";
        QTest::newRow("no current") << 200 << QByteArray("{}") << "--"
                                    << "";
        QTest::newRow("unlisted code")
            << 200 << QByteArray(R"({"current":{"temperature_2m":5,"weather_code":77}})") << "5"
            << "晴";
        QTest::newRow("hail") << 200
                              << QByteArray(
                                     R"({"current":{"temperature_2m":30.4,"weather_code":99}})")
                              << "30"
                              << "雷阵雨伴冰雹";
        QTest::newRow("half below zero")
            << 200 << QByteArray(R"({"current":{"temperature_2m":-2.5,"weather_code":73}})") << "-3"
            << "中雪";
        // A failure is shown as no weather, never as an invented one.
        QTest::newRow("http 500") << 500 << QByteArray(R"({"current":{"temperature_2m":1}})")
                                  << "--"
                                  << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>") << "--"
                                  << "";
        QTest::newRow("json array") << 200 << QByteArray("[1,2]") << "--"
                                    << "";
        QTest::newRow("bad utf-8")
            << 200 << QByteArray("{\"current\":{\"x\":\"\xff\xfe\"},\"t\":1}") << "--"
            << "";
        QTest::newRow("current not an object") << 200 << QByteArray(R"({"current":[3]})") << "--"
                                               << "";
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"current":{"temperature_2m":9,"weather_code":"3"}})") << "--"
            << "";
    }
    void weatherAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, temp);
        QFETCH(QString, desc);
        _http->answer(status, body);
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        const QVariantMap weather = fetch(provider);
        QCOMPARE(weather.value("temp").toString(), temp);
        QCOMPARE(weather.value("desc").toString(), desc);
        QCOMPARE(_http->requests, QStringList{QString("GET /v1/forecast%1 HTTP/1.1").arg(kQuery)});
    }

    void noServerGivesNoWeather() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        KSSettings::setSvcWeatherUrl(QString("http://127.0.0.1:%1/v1/forecast").arg(port));
        CapsuleDataProvider provider;
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "--"}, {"desc", ""}}));
    }

    void notHttpGivesNoWeather() {
        KSSettings::setSvcWeatherUrl("file:///etc/hostname");
        CapsuleDataProvider provider;
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "--"}, {"desc", ""}}));
    }

    void requestsGoDirectWhateverTheProxy() {
        // A proxy that answers nothing: the request succeeds only when it bypasses it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
        _http->answer(200, R"({"current":{"temperature_2m":3,"weather_code":45}})");
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "3"}, {"desc", "雾"}}));
    }

    void withoutTranslatorTheTextsAreEnglish() {
        _http->answer(200, R"({"current":{"temperature_2m":3,"weather_code":95}})");
        CapsuleDataProvider provider;
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "3"}, {"desc", "Clear"}}));
        QCOMPARE(CapsuleDataProvider::updateCommand("x", {}).value("cmd").toString(), "render");
    }

    // The weather texts are the provider's own from its start, not the launcher's to
    // register: whether the launcher was ever opened or has closed since, the capsule gets
    // the described weather (the whole program: tst_main_app).
    void startUpGivesTheWeatherTextsForTheWholeRun() {
        QObject context;
        bool firstRefreshDone = false;
        _http->answer(200, R"({"current":{"temperature_2m":21.6,"weather_code":61}})");
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        StartupSteps::startCapsuleDataProvider(provider, &context,
                                               [&] { firstRefreshDone = true; });
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "22"}, {"desc", "小雨"}}));
        QTRY_VERIFY_WITH_TIMEOUT(firstRefreshDone, 15000);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed[0][0].toMap().value("weather").toMap().value("desc").toString(),
                 QString("小雨"));
        QCOMPARE(refreshed[0][0].toMap().value("city").toString(), QString("北京"));
    }

    void startRefreshesAfterTwoSecondsThenEveryFiveMinutes() {
        _http->answer(200, R"({"current":{"temperature_2m":12.4,"weather_code":2}})");
        test::ManualTimerSource clock;
        CapsuleDataProvider provider(StartupSteps::weatherTexts(), &clock);
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        int firstDone = 0;
        provider.start([&] { ++firstDone; });
        provider.start(); // once per process
        clock.advanceTo(1999);
        QTest::qWait(50);
        QCOMPARE(_http->requests.size(), 0);
        clock.advanceTo(2000);
        QTRY_COMPARE(firstDone, 1);
        const QVariantMap expected{{"cmd", "render"},
                                   {"type", "update"},
                                   {"city", "北京"},
                                   {"weather", QVariantMap{{"temp", "12"}, {"desc", "多云"}}}};
        QCOMPARE(_sent, QList<QVariantMap>{expected});

        clock.advanceTo(2000 + 299999);
        QTest::qWait(50);
        QCOMPARE(refreshed.size(), 1);
        // The service fails from now on; the cycle goes on, sending no weather.
        _http->answer(503, "");
        clock.advanceTo(2000 + 300000);
        QTRY_COMPARE(refreshed.size(), 2);
        clock.advanceTo(2000 + 600000);
        QTRY_COMPARE(refreshed.size(), 3);
        QCOMPARE(_sent.size(), 3);
        QCOMPARE(_sent.last().value("weather").toMap(),
                 (QVariantMap{{"temp", "--"}, {"desc", ""}}));
        QCOMPARE(_sent.last().value("city").toString(), QString("北京"));
        QCOMPARE(_http->requests.size(), 3);
        QCOMPARE(firstDone, 1);
    }

    void aFailedSendIsLoggedAndStartUpGoesOn() {
        _sendAnswer = MethodResult::error("NO_PIPE", "capsule not connected");
        _http->answer(200, R"({"current":{"temperature_2m":1}})");
        test::ManualTimerSource clock;
        CapsuleDataProvider provider(StartupSteps::weatherTexts(), &clock);
        bool done = false;
        provider.start([&] { done = true; });
        clock.advanceTo(2000);
        QTRY_VERIFY(done);
        QCOMPARE(_sent.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstCapsuleDataProvider)
#include "tst_capsule_data_provider.moc"
