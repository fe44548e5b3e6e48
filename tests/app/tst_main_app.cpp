// The main process's owner in a real engine and window, against a played host end of the
// method channels, the fake agent backend and a local weather service: it starts in order
// (root screen with the launcher, first weather refresh, then the window), the weather keeps
// its described form whether or not a launcher was ever opened, and everything it set up goes
// away with it.
#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/capsule_shell.h"
#include "app/core/backend/backend_client.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/main_app.h"
#include "app/view/mini/mini_window.h"
#include "app/viewmodel/chat_vm.h"
#include "channel/app_context.h"
#include "channel/method_channel.h"
#include "support/fake_backend.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

extern void qml_register_types_Kestrova();

using namespace ks;

class TstMainApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::FakeBackend> _backend;
    std::unique_ptr<test::FakeHttpServer> _weather;
    std::unique_ptr<ChannelHub> _hub;
    QStringList _hostCalls;      // "channel method", in arrival order
    QList<QVariantMap> _updates; // the capsule commands sent through the host
    QList<QSizeF> _sizes;        // the window sizes asked for

    // The host's end of every channel the main process talks on: each call is noted and
    // answered with success, as the host does.
    void playHost() {
        for (const char* name :
             {"kestrova/window", "kestrova/hitregion", "kestrova/hotkey", "kestrova/smtc"}) {
            const QString channel = QString::fromLatin1(name);
            _hub->setHandler(
                channel, ChannelSide::Host, this,
                [this, channel](const MethodCall& call, const Reply& reply) {
                    _hostCalls << channel + u' ' + call.method;
                    if (call.method == QLatin1String("setWindowSize"))
                        _sizes << QSizeF(call.arg("w").toDouble(), call.arg("h").toDouble());
                    if (call.method == QLatin1String("sendCapsuleCommand"))
                        _updates << QJsonDocument::fromJson(call.arg("json").toString().toUtf8())
                                        .toVariant()
                                        .toMap();
                    reply(MethodResult::success());
                });
        }
    }

    // The geocoding service places the city; the forecast answers with `body`.
    void answerWeather(const QByteArray& body) {
        _weather->respondWith([body](const test::FakeHttpServer::Request& r) {
            if (r.line.startsWith("GET /v1/search"))
                return test::FakeHttpServer::Answer{
                    200, R"({"results":[{"name":"Beijing","latitude":39.9,"longitude":116.4}]})",
                    0};
            return test::FakeHttpServer::Answer{200, body, 0};
        });
    }

    // The weather descriptions the capsule was sent, in order.
    QStringList sentDescriptions() const {
        QStringList out;
        for (const QVariantMap& update : _updates)
            out << update.value("city").toString() + u' ' +
                       update.value("weather").toMap().value("desc").toString();
        return out;
    }

    void writeSettings(const QByteArray& json) {
        QDir().mkpath(QFileInfo(KSSettings::filePath()).absolutePath());
        QFile file(KSSettings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

private slots:
    void initTestCase() { qml_register_types_Kestrova(); }

    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _env = std::make_unique<test::ScopedEnv>();
        // The per-user folders a Kestrova run on this machine uses are never touched.
        for (const char* name : {"TEMP", "TMPDIR", "LOCALAPPDATA", "XDG_RUNTIME_DIR"})
            _env->set(name, _dir->path());
        _env->set("HOME", _dir->filePath("home"));
        _env->unset("APPDATA");
        _backend = std::make_unique<test::FakeBackend>();
        QVERIFY(_backend->start());
        _env->set("KESTROVA_BRIDGE_DIR", _backend->bridgeDir());
        _backend->respond("settings.get_all", {{"ok", true}, {"auto_start", false}});
        _weather = std::make_unique<test::FakeHttpServer>();
        QVERIFY(_weather->listen());
        answerWeather(R"({"current":{"temperature_2m":21.6,"weather_code":61}})");
        writeSettings(
            QStringLiteral(
                R"({"svc_weather_url":"%1/v1/forecast","svc_geocode_url":"%1/v1/search","weather_city":"北京"})")
                .arg(_weather->base())
                .toUtf8());
        _hub = std::make_unique<ChannelHub>();
        _hostCalls.clear();
        _updates.clear();
        playHost();
    }

    void cleanup() {
        _hub.reset();
        _weather.reset();
        _backend.reset();
        _env.reset();
        _dir.reset();
    }

    void startsInOrderAndTearsDownCleanly() {
        QQmlEngine engine;
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                warnings << e.toString();
        });
        QQuickWindow window;
        window.resize(720, 530);
        AppContext context{&engine, &window, window.contentItem(), _hub.get(), {}};
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

        auto app = std::make_unique<MainApp>(context);
        QVERIFY(!app->root());
        app->start();

        // The root screen holds the capsule shell, which made the controller and shows the
        // launcher first; the shell reaches the host through the services handed to it.
        QPointer<QQuickItem> root = app->root();
        QVERIFY(root);
        CapsuleShellState* shell = app->shell();
        QVERIFY(shell);
        QVERIFY(shell->launcherShown());
        QCOMPARE(CapsuleController::current(), shell->controller());
        QTRY_VERIFY(_hostCalls.contains("kestrova/hotkey set_card_expanded"));
        QVERIFY(_hub->hasHandler("kestrova/hotkey", ChannelSide::App));
        QVERIFY(_hub->hasHandler("kestrova/smtc", ChannelSide::App));
        QVERIFY(app->media().isStarted());
        // Screens that QML makes find the owner's services in the root context.
        QQmlContext* rootContext = engine.rootContext();
        QCOMPARE(rootContext->contextProperty(BackendClient::kContextName).value<QObject*>(),
                 static_cast<QObject*>(&app->backend()));
        QCOMPARE(rootContext->contextProperty(ChatVm::kContextName).value<QObject*>(),
                 static_cast<QObject*>(&app->chat()));

        // The window waits for the first weather refresh, and comes forward after it.
        QVERIFY(!window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(app->isShown(), 20000);
        QVERIFY(window.isVisible());
        QVERIFY(window.flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.flags().testFlag(Qt::Tool));
        QCOMPARE(sentDescriptions(), QStringList{"北京 小雨"});
        // The host hears the window's calls after the weather update, in start-up order.
        const auto afterUpdate = [this](const QString& call) {
            const qsizetype update = _hostCalls.indexOf("kestrova/window sendCapsuleCommand");
            return update >= 0 ? _hostCalls.indexOf("kestrova/window " + call, update) : -1;
        };
        QTRY_VERIFY(afterUpdate("setBlurHide") >= 0);
        QVERIFY(afterUpdate("hideOffScreen") >= 0);
        QVERIFY(afterUpdate("hideOffScreen") < afterUpdate("showFromIdle"));
        QVERIFY(afterUpdate("showFromIdle") < afterUpdate("setBlurHide"));
        // No tray host offscreen: start-up went on without an icon.
        QCOMPARE(app->tray(), nullptr);
        // The log-in start preference is asked of the backend.
        const auto askedForPreferences = [this] {
            const QList<test::FakeBackend::Request> requests = _backend->requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const test::FakeBackend::Request& r) {
                                   return r.method == QLatin1String("settings.get_all");
                               });
        };
        QTRY_VERIFY(askedForPreferences());
        // The chat view model talks through the owner's connection.
        bool answered = false;
        _backend->respond("test.ping", {{"ok", true}});
        app->backend().callRpc(
            "test.ping", {}, std::nullopt, nullptr,
            [&](const std::optional<QVariantMap>& r) { answered = r.has_value(); });
        QTRY_VERIFY(answered);

        app.reset();
        QVERIFY(!root);
        QCOMPARE(CapsuleController::current(), nullptr);
        QVERIFY(!_hub->hasHandler("kestrova/hotkey", ChannelSide::App));
        QVERIFY(!_hub->hasHandler("kestrova/smtc", ChannelSide::App));
        QCOMPARE(rootContext->contextProperty(ChatVm::kContextName).value<QObject*>(), nullptr);
        QCOMPARE(rootContext->contextProperty(CapsuleShellServices::kContextName).value<QObject*>(),
                 nullptr);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The tray's "打开青梭" and show_main open the workbench window beside the launcher, which
    // folds; closing it leaves the capsule.
    void trayAndShowMainOpenTheWorkbench() {
        QQmlEngine engine;
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                warnings << e.toString();
        });
        QQuickWindow window;
        window.resize(720, 530);
        AppContext context{&engine, &window, window.contentItem(), _hub.get(), {}};
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto app = std::make_unique<MainApp>(context);
        app->start();
        QTRY_VERIFY_WITH_TIMEOUT(app->isShown(), 20000);
        QCOMPARE(
            engine.rootContext()->contextProperty(WorkbenchWindow::kContextName).value<QObject*>(),
            static_cast<QObject*>(&app->workbench()));
        QVERIFY(app->shell()->launcherShown());
        QVERIFY(!app->workbench().isOpen());

        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod("tray_show_main", 0);
        QTRY_VERIFY(app->workbench().isOpen());
        QTRY_VERIFY(!app->shell()->launcherShown());
        QVERIFY(app->workbench().screen());
        app->workbench().close();
        QVERIFY(!app->workbench().isOpen());
        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host).invokeMethod("show_main");
        QTRY_VERIFY(app->workbench().isOpen());
        // The hotkey still brings the launcher; the workbench stays open beside it.
        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod("toggle_capsule");
        QTRY_VERIFY(app->shell()->launcherShown());
        QVERIFY(app->workbench().isOpen());
        app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The settings page's further hotkeys, as the host sends them with the launcher folded:
    // each brings the launcher up and starts its feature there.
    void furtherHotkeysStartTheirFeatures() {
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(720, 530);
        AppContext context{&engine, &window, window.contentItem(), _hub.get(), {}};
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        _backend->respond("voice.recognize", {{"result", QVariantMap{{"ok", false}}}}, 12000);
        auto app = std::make_unique<MainApp>(context);
        app->start();
        QTRY_VERIFY_WITH_TIMEOUT(app->isShown(), 20000);
        MethodChannel hotkeys(_hub.get(), "kestrova/hotkey", ChannelSide::Host);
        auto launcher = [&]() -> MiniWindow* {
            return window.findChild<MiniWindow*>("miniWindow");
        };
        auto fold = [&] {
            hotkeys.invokeMethod("esc_collapse");
            QTRY_VERIFY(!app->shell()->launcherShown());
        };

        // Voice input: listening, as after the microphone button.
        fold();
        hotkeys.invokeMethod("voice_input");
        QTRY_VERIFY(app->shell()->launcherShown());
        QTRY_VERIFY(launcher() && launcher()->voiceListening());
        QTRY_COMPARE(_backend->requestsFor("voice.recognize").size(), 1);

        // Screenshot OCR: the OCR tool, already on its region drag (or saying why it cannot
        // take the screen).
        fold();
        hotkeys.invokeMethod("screenshot_ocr");
        QTRY_VERIFY(app->shell()->launcherShown());
        QTRY_COMPARE(launcher() ? launcher()->activeKey() : QString(), QString("toolOcr"));
        QTRY_VERIFY(launcher()->toolHost()->screen());
        QObject* ocr = launcher()->toolHost()->screen();
        QTRY_VERIFY(ocr->property("selecting").toBool() ||
                    !ocr->property("errorText").toString().isEmpty());

        // AI chat: the text typed next goes to the assistant, even one that names a tool.
        QPointer<MiniWindow> previous = launcher();
        fold();
        QTRY_VERIFY(!previous);
        hotkeys.invokeMethod("ai_chat");
        QTRY_VERIFY(app->shell()->launcherShown());
        QTRY_VERIFY(launcher());
        MiniWindow* vm = launcher();
        // The request reaches the new launcher once its set-up has returned.
        QCoreApplication::processEvents();
        QSignalSpy sent(vm, &MiniWindow::submitRequested);
        vm->_onInput(QStringLiteral("OCR"));
        QVERIFY(vm->handleKey(Qt::Key_Return));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toString(), QString("OCR"));
        QVERIFY(vm->activeKey() != QLatin1String("toolOcr"));

        // A launcher built while folded takes the request that brings it up.
        // It parks the window at the bar's size, which the hotkey then shows.
        QPointer<MiniWindow> used = vm;
        vm->_onInput(QStringLiteral("a longer text for the sheet"));
        QTRY_COMPARE(vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        _sizes.clear();
        fold();
        QTRY_VERIFY(!used);
        QTRY_VERIFY(launcher());
        QVERIFY(!app->shell()->launcherShown());
        QTRY_VERIFY(_sizes.contains(QSizeF(MiniWindow::kWidth, MiniWindow::kCompactHeight)));
        QPointer<MiniWindow> standby = launcher();
        hotkeys.invokeMethod("voice_input");
        QTRY_VERIFY(app->shell()->launcherShown());
        QCOMPARE(launcher(), standby.data());
        QTRY_VERIFY(standby->voiceListening());
        app.reset();
    }

    // The weather texts are the provider's from the start: the capsule's overview is
    // described in Chinese after a refresh with no launcher ever opened (no root screen at
    // all), and after the launcher has come and gone.
    void weatherKeepsItsDescriptionWithoutALauncher() {
        QQmlEngine engine;
        QQuickWindow window;
        AppContext context{&engine, &window, window.contentItem(), _hub.get(), {}};
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        {
            MainApp app(context);
            QSignalSpy refreshed(&app.weather(), &CapsuleDataProvider::refreshed);
            app.weather().refresh();
            QTRY_COMPARE(refreshed.size(), 1);
            QCOMPARE(sentDescriptions(), QStringList{"北京 小雨"});
        }
        _updates.clear();
        MainApp app(context);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.isShown(), 20000);
        app.shell()->closeLauncher();
        QVERIFY(!app.shell()->launcherShown());
        answerWeather(R"({"current":{"temperature_2m":-3,"weather_code":75}})");
        QSignalSpy refreshed(&app.weather(), &CapsuleDataProvider::refreshed);
        app.weather().refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(sentDescriptions(), (QStringList{"北京 小雨", "北京 大雪"}));
    }
};

int main(int argc, char** argv) {
    // The tray icon needs the widgets application.
    QApplication app(argc, argv);
    TstMainApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_app.moc"
