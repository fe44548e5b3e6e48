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

// Where the geocoding service below places the configured city.
const char* kPlace = R"({"results":[{"name":"Hangzhou","latitude":30.25,"longitude":120.125}]})";
// The geocoding request line expected for the city set in init(); tests that keep that city
// compare the server's log against it.
const char* kPlaceRequest = "GET /v1/search?name=%E6%9D%AD%E5%B7%9E&count=1&format=json HTTP/1.1";
const char* kQuery = "?latitude=30.2500&longitude=120.1250"
                     "&current=temperature_2m,relative_humidity_2m,weather_code"
                     "&daily=temperature_2m_max,temperature_2m_min&timezone=auto";

} // namespace

// Each test runs with its own temporary LOCALAPPDATA, a fake HTTP server for both the geocoding
// and forecast services, and a scripted host end of kestrova/window that records every capsule
// command the provider sends.
class TstCapsuleDataProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // Sets environment variables for one test only; cleanup() drops it after the settings.
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::OwnSettings> _own;
    std::unique_ptr<ChannelHub> _hub;
    // Routes NativeWindow calls through _hub, so they reach the host handler installed in init().
    std::unique_ptr<NativeWindow::Binding> _window;
    std::unique_ptr<test::FakeHttpServer> _http;
    // Appended in call order, so _sent.last() is the newest update.
    QList<QVariantMap> _sent; // decoded sendCapsuleCommand texts
    // The reply given to every host call on kestrova/window; a test sets an error here to make
    // sends fail.
    MethodResult _sendAnswer = MethodResult::success();
    // Read each time a request arrives, so changing it mid-test takes effect without calling
    // answerWeather() again.
    test::FakeHttpServer::Answer _placeAnswer{200, kPlace, 0};

    // The forecast answers with `status` and `body`; the geocoding service with _placeAnswer.
    void answerWeather(int status, const QByteArray& body) {
        // The handler picks its answer from the request line: the search path gets _placeAnswer
        // and every other path gets the forecast answer, so one server plays both services.
        _http->respondWith([this, status, body](const test::FakeHttpServer::Request& r) {
            if (r.line.startsWith("GET /v1/search"))
                return _placeAnswer;
            return test::FakeHttpServer::Answer{status, body, 0};
        });
    }
    QString forecastRequest() const { return QString("GET /v1/forecast%1 HTTP/1.1").arg(kQuery); }

    // Runs the event loop until the callback fires or ten seconds pass; on a timeout it warns and
    // returns an empty map, so the test fails on its comparisons instead of hanging.
    QVariantMap fetch(CapsuleDataProvider& provider) {
        QVariantMap result;
        bool done = false;
        // The lambda captures locals by reference; this is only sound because fetch() waits here
        // for the callback.
        provider.fetchWeather([&](const QVariantMap& weather) {
            result = weather;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("weather fetch did not complete");
        return result;
    }

private slots:
    // LOCALAPPDATA is pointed into the fresh temporary directory before OwnSettings is created;
    // keep that order.
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _env = std::make_unique<test::ScopedEnv>();
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _own = std::make_unique<test::OwnSettings>();
        _http = std::make_unique<test::FakeHttpServer>();
        QVERIFY(_http->listen());
        // Both service URLs point at the fake server's base, so every request lands in
        // _http->requests.
        KSSettings::setSvcWeatherUrl(_http->base() + "/v1/forecast");
        KSSettings::setSvcGeocodeUrl(_http->base() + "/v1/search");
        KSSettings::setWeatherCity("杭州");
        _placeAnswer = {200, kPlace, 0};
        // Until a test scripts an answer, the forecast is an empty object, which gives no weather.
        answerWeather(200, "{}");
        _hub = std::make_unique<ChannelHub>();
        _window = std::make_unique<NativeWindow::Binding>(_hub.get());
        _sent.clear();
        _sendAnswer = MethodResult::success();
        // The host side records decoded sendCapsuleCommand JSON and answers every method with
        // _sendAnswer.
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
        // The proxy is process-wide; resetting it here keeps requestsGoDirectWhateverTheProxy from
        // leaking into later tests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The hub goes before the server and settings it depends on.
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
        // Temperatures are rounded to whole degrees: 21.6 gives "22", and in the "half below zero"
        // row -2.5 gives "-3".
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
        // Weather code 77 is not in the list, and the row expects "晴".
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
        // The bytes 0xff 0xfe are not valid UTF-8, and the whole answer is rejected even though
        // the JSON has the right shape.
        QTest::newRow("bad utf-8")
            << 200 << QByteArray("{\"current\":{\"x\":\"\xff\xfe\"},\"t\":1}") << "--"
            << "";
        QTest::newRow("current not an object") << 200 << QByteArray(R"({"current":[3]})") << "--"
                                               << "";
        // A weather code given as a string spoils the whole answer: the temperature of 9 is
        // dropped too, giving "--".
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"current":{"temperature_2m":9,"weather_code":"3"}})") << "--"
            << "";
    }
    void weatherAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, temp);
        QFETCH(QString, desc);
        answerWeather(status, body);
        // Built with the translated texts from StartupSteps, which is why the rows expect Chinese
        // descriptions.
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        const QVariantMap weather = fetch(provider);
        QCOMPARE(weather.value("temp").toString(), temp);
        QCOMPARE(weather.value("desc").toString(), desc);
        // Whatever the forecast answer, each row expects exactly one lookup followed by one
        // forecast request.
        QCOMPARE(_http->requests, (QStringList{kPlaceRequest, forecastRequest()}));
    }

    // Listening and then closing a socket yields a local port where nothing is listening, so the
    // connection is refused.
    void noServerGivesNoWeather() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        KSSettings::setSvcWeatherUrl(QString("http://127.0.0.1:%1/v1/forecast").arg(port));
        // Without the weather texts the provider still gives the same no-weather map.
        CapsuleDataProvider provider;
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "--"}, {"desc", ""}}));
    }

    void notHttpGivesNoWeather() {
        // A non-HTTP scheme is not fetched; it yields the same empty result as a network failure.
        KSSettings::setSvcWeatherUrl("file:///etc/hostname");
        CapsuleDataProvider provider;
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "--"}, {"desc", ""}}));
    }

    // Port 1 on localhost stands in for a dead proxy; the weather arriving proves the provider
    // does not use the application proxy.
    void requestsGoDirectWhateverTheProxy() {
        // A proxy that answers nothing: the request succeeds only when it bypasses it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
        answerWeather(200, R"({"current":{"temperature_2m":3,"weather_code":45}})");
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "3"}, {"desc", "雾"}}));
    }

    void withoutTranslatorTheTextsAreEnglish() {
        answerWeather(200, R"({"current":{"temperature_2m":3,"weather_code":95}})");
        CapsuleDataProvider provider;
        // Without a translator, code 95 is expected as "Clear".
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "3"}, {"desc", "Clear"}}));
        // updateCommand() tags its map with cmd "render", even for an empty weather map.
        QCOMPARE(CapsuleDataProvider::updateCommand("x", {}).value("cmd").toString(), "render");
    }

    // The weather texts are the provider's own from its start, not the launcher's to
    // register: whether the launcher was ever opened or has closed since, the capsule gets
    // the described weather (the whole program: tst_main_app).
    void startUpGivesTheWeatherTextsForTheWholeRun() {
        // Gives startCapsuleDataProvider an object to tie its connections to for the length of
        // this test.
        QObject context;
        bool firstRefreshDone = false;
        answerWeather(200, R"({"current":{"temperature_2m":21.6,"weather_code":61}})");
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        // Startup runs on real timers here, hence the 15-second wait for the first refresh below.
        StartupSteps::startCapsuleDataProvider(provider, &context,
                                               [&] { firstRefreshDone = true; });
        QCOMPARE(fetch(provider), (QVariantMap{{"temp", "22"}, {"desc", "小雨"}}));
        QTRY_VERIFY_WITH_TIMEOUT(firstRefreshDone, 15000);
        // Only the startup refresh emits refreshed; the direct fetch() above does not.
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed[0][0].toMap().value("weather").toMap().value("desc").toString(),
                 QString("小雨"));
        // The refreshed payload carries both the city and the nested weather map.
        QCOMPARE(refreshed[0][0].toMap().value("city").toString(), QString("杭州"));
    }

    // The update names the city the user set, looked up by its name as one query value
    // whatever it holds; a new city is looked up anew, the same one only once.
    void theConfiguredCityIsLookedUpAndShown() {
        // Leading and trailing blanks are trimmed for display, while the space, ampersand and
        // equals sign must stay inside one query value.
        KSSettings::setWeatherCity("  São Paulo & Co=1 ");
        // The lookup result has no name field; the city shown comes from settings, not from the
        // service.
        _placeAnswer = {200, R"({"results":[{"latitude":-23.5,"longitude":-46.625}]})", 0};
        answerWeather(200, R"({"current":{"temperature_2m":24,"weather_code":1}})");
        CapsuleDataProvider provider(StartupSteps::weatherTexts());
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        provider.refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(_sent.last().value("city").toString(), QString("São Paulo & Co=1"));
        QCOMPARE(_sent.last().value("weather").toMap(),
                 (QVariantMap{{"temp", "24"}, {"desc", "多云"}}));
        // Coordinates -23.5 and -46.625 are written as -23.5000 and -46.6250.
        const QString forecast =
            "GET /v1/forecast?latitude=-23.5000&longitude=-46.6250"
            "&current=temperature_2m,relative_humidity_2m,weather_code"
            "&daily=temperature_2m_max,temperature_2m_min&timezone=auto HTTP/1.1";
        // Percent-encoding keeps the city in one value: the space becomes %20, the ampersand %26
        // and the equals sign %3D.
        QCOMPARE(_http->requests,
                 (QStringList{"GET /v1/search?name=S%C3%A3o%20Paulo%20%26%20Co%3D1&count=1"
                              "&format=json HTTP/1.1",
                              forecast}));

        // The same city again: only the forecast is requested, so the coordinates are kept between
        // refreshes.
        provider.refresh();
        QTRY_COMPARE(refreshed.size(), 2);
        QCOMPARE(_http->requests.size(), 3);
        QCOMPARE(_http->requests.last(), forecast);

        // A changed city in settings is noticed at the next refresh and looked up anew.
        KSSettings::setWeatherCity("杭州");
        _placeAnswer = {200, kPlace, 0};
        provider.refresh();
        QTRY_COMPARE(refreshed.size(), 3);
        QCOMPARE(_sent.last().value("city").toString(), QString("杭州"));
        // mid(3) skips the three requests made for the first city.
        QCOMPARE(_http->requests.mid(3), (QStringList{kPlaceRequest, forecastRequest()}));
    }

    // Without a city, or when the city cannot be placed, the update carries no weather and the
    // forecast is not asked for; a failed lookup is tried again at the next refresh.
    void noPlaceGivesNoWeather_data() {
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty or blank city sends no lookup at all.
        QTest::newRow("no city set") << "" << 200 << QByteArray(kPlace);
        QTest::newRow("only blanks") << "   " << 200 << QByteArray(kPlace);
        QTest::newRow("lookup fails") << "杭州" << 500 << QByteArray(kPlace);
        QTest::newRow("no such city") << "杭州" << 200 << QByteArray(R"({"generationtime_ms":1})");
        QTest::newRow("empty results") << "杭州" << 200 << QByteArray(R"({"results":[]})");
        QTest::newRow("no coordinates")
            << "杭州" << 200 << QByteArray(R"({"results":[{"name":"Hangzhou"}]})");
        QTest::newRow("coordinates as text")
            << "杭州" << 200
            << QByteArray(R"({"results":[{"latitude":"30.2","longitude":"120.1"}]})");
        // Latitude 91 is outside the range of -90 to 90 and is treated as no place.
        QTest::newRow("latitude beyond the pole")
            << "杭州" << 200 << QByteArray(R"({"results":[{"latitude":91,"longitude":120}]})");
        QTest::newRow("not json") << "杭州" << 200 << QByteArray("<html>busy</html>");
    }
    void noPlaceGivesNoWeather() {
        QFETCH(QString, city);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        KSSettings::setWeatherCity(city);
        _placeAnswer = {status, body, 0};
        answerWeather(200, R"({"current":{"temperature_2m":24,"weather_code":1}})");
        CapsuleDataProvider provider;
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        // Two rounds show that a failed lookup is not cached: each refresh tries it again.
        for (int round = 1; round <= 2; ++round) {
            provider.refresh();
            QTRY_COMPARE(refreshed.size(), round);
            // The update still names the trimmed city even though no weather is sent.
            QCOMPARE(_sent.last().value("city").toString(), city.trimmed());
            QCOMPARE(_sent.last().value("weather").toMap(),
                     (QVariantMap{{"temp", "--"}, {"desc", ""}}));
        }
        // No forecast request in any case; the lookup count is two per looked-up city and zero for
        // a blank one.
        const QStringList lookups =
            city.trimmed().isEmpty() ? QStringList{} : QStringList{kPlaceRequest, kPlaceRequest};
        QCOMPARE(_http->requests, lookups);
    }

    void startRefreshesAfterTwoSecondsThenEveryFiveMinutes() {
        answerWeather(200, R"({"current":{"temperature_2m":12.4,"weather_code":2}})");
        // Timers are driven by hand through clock, so times below are exact milliseconds since
        // start.
        test::ManualTimerSource clock;
        CapsuleDataProvider provider(StartupSteps::weatherTexts(), &clock);
        QSignalSpy refreshed(&provider, &CapsuleDataProvider::refreshed);
        int firstDone = 0;
        provider.start([&] { ++firstDone; });
        // A second start() must not schedule another cycle or call the first callback again;
        // firstDone stays at 1.
        provider.start(); // once per process
        // One millisecond before the two-second delay nothing has been requested; qWait gives any
        // stray request time to show.
        clock.advanceTo(1999);
        QTest::qWait(50);
        QCOMPARE(_http->requests.size(), 0);
        clock.advanceTo(2000);
        QTRY_COMPARE(firstDone, 1);
        const QVariantMap expected{{"cmd", "render"},
                                   {"type", "update"},
                                   {"city", "杭州"},
                                   {"weather", QVariantMap{{"temp", "12"}, {"desc", "多云"}}}};
        QCOMPARE(_sent, QList<QVariantMap>{expected});

        // One millisecond short of five minutes (300000 ms) after the first refresh, no second
        // refresh has happened.
        clock.advanceTo(2000 + 299999);
        QTest::qWait(50);
        QCOMPARE(refreshed.size(), 1);
        // The service fails from now on; the cycle goes on, sending no weather.
        answerWeather(503, "");
        // Exactly at 302000 ms the second refresh runs, and the next one at 602000 ms.
        clock.advanceTo(2000 + 300000);
        QTRY_COMPARE(refreshed.size(), 2);
        clock.advanceTo(2000 + 600000);
        QTRY_COMPARE(refreshed.size(), 3);
        QCOMPARE(_sent.size(), 3);
        QCOMPARE(_sent.last().value("weather").toMap(),
                 (QVariantMap{{"temp", "--"}, {"desc", ""}}));
        QCOMPARE(_sent.last().value("city").toString(), QString("杭州"));
        // The city was looked up once; the weather asked for at every refresh.
        QCOMPARE(_http->requests, (QStringList{kPlaceRequest, forecastRequest(), forecastRequest(),
                                               forecastRequest()}));
        QCOMPARE(firstDone, 1);
    }

    // A send answered with an error is still counted as the first refresh, so the start callback
    // fires.
    void aFailedSendIsLoggedAndStartUpGoesOn() {
        _sendAnswer = MethodResult::error("NO_PIPE", "capsule not connected");
        answerWeather(200, R"({"current":{"temperature_2m":1}})");
        test::ManualTimerSource clock;
        CapsuleDataProvider provider(StartupSteps::weatherTexts(), &clock);
        bool done = false;
        provider.start([&] { done = true; });
        clock.advanceTo(2000);
        QTRY_VERIFY(done);
        // The failed send is attempted once and not retried before the next cycle.
        QCOMPARE(_sent.size(), 1);
    }
};

// The test needs an event loop for sockets and timers but no GUI.
QTEST_GUILESS_MAIN(TstCapsuleDataProvider)
#include "tst_capsule_data_provider.moc"
