// The main-process capsule shell: hit region sync against a scripted host end of
// kestrova/window and kestrova/hitregion, and the real CapsuleShell view (launcher, splash,
// capsule mode) in an offscreen window at a device pixel ratio of 1.5.
#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/capsule_shell.h"
#include "app/capsule/main/smtc_service.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "channel/method_channel.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

extern void qml_register_types_Kestrova();

using namespace ks;

class TstCapsuleShell : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<test::ScopedEnv> _env;
    std::unique_ptr<test::OwnSettings> _own;
    std::unique_ptr<ChannelHub> _hub;
    std::unique_ptr<NativeWindow::Binding> _window;
    std::unique_ptr<SmtcService> _smtc;
    CapsuleShellServices _services;
    QStringList _calls;

    void installHost(const QString& channel) {
        _hub->setHandler(channel, ChannelSide::Host, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             QString line = call.method;
                             if (call.method == QLatin1String("set")) {
                                 const QVariantMap a = call.arguments.toMap();
                                 line = QStringLiteral("hit(%1,%2,%3,%4)")
                                            .arg(a.value("x").toDouble())
                                            .arg(a.value("y").toDouble())
                                            .arg(a.value("w").toDouble())
                                            .arg(a.value("h").toDouble());
                             }
                             _calls << line;
                             reply(MethodResult::success());
                         });
    }

    // Waits, without guessing a time, until the shell has no hit sync waiting for a frame and
    // everything it sent has reached this end: a marker call goes through the same queue
    // behind them. Repeated while the round trip brought new calls (a window event it let
    // through may have started another sync).
    bool settled(const CapsuleShellState& shell) {
        for (int round = 0; round < 20; ++round) {
            if (!QTest::qWaitFor([&] { return !shell.hitSyncPending(); }, 5000))
                return false;
            const qsizetype before = _calls.size();
            QFuture<QVariant> marker = NativeWindow::call(QStringLiteral("marker"));
            if (!QTest::qWaitFor([&] { return marker.isFinished(); }, 5000))
                return false;
            _calls.removeAll(QStringLiteral("marker"));
            if (_calls.size() == before && !shell.hitSyncPending())
                return true;
        }
        return false;
    }

    // The window-shape calls seen so far, in order, the rest left out.
    QStringList shapeCalls() {
        QStringList out;
        for (const QString& c : std::as_const(_calls))
            if (c == QLatin1String("setWindowRegion") || c.startsWith(QLatin1String("hit(")))
                out << c;
        return out;
    }

private slots:
    void initTestCase() { qml_register_types_Kestrova(); }

    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _env = std::make_unique<test::ScopedEnv>();
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _own = std::make_unique<test::OwnSettings>();
        _hub = std::make_unique<ChannelHub>();
        _window = std::make_unique<NativeWindow::Binding>(_hub.get());
        _smtc = std::make_unique<SmtcService>(_hub.get());
        _services.hub = _hub.get();
        _services.smtc = _smtc.get();
        for (const char* channel :
             {"kestrova/window", "kestrova/hitregion", "kestrova/hotkey", "kestrova/smtc"})
            installHost(channel);
        _calls.clear();
    }

    void cleanup() {
        _smtc.reset();
        _window.reset();
        _hub.reset();
        _own.reset();
        _env.reset();
    }

    void hitRegionIsTheContentInPhysicalPixels_data() {
        QTest::addColumn<QRectF>("content");
        QTest::addColumn<QString>("hit");
        QTest::newRow("launcher bar") << QRectF(0, 0, 720, 64) << "hit(0,0,1080,96)";
        QTest::newRow("offset card") << QRectF(10, 20, 720, 530) << "hit(15,30,1080,795)";
    }
    void hitRegionIsTheContentInPhysicalPixels() {
        QFETCH(QRectF, content);
        QFETCH(QString, hit);
        QQuickWindow window;
        window.resize(800, 600);
        QCOMPARE(window.effectiveDevicePixelRatio(), 1.5);
        QQuickItem item(window.contentItem());
        item.setPosition(content.topLeft());
        item.setSize(content.size());
        CapsuleShellState shell;
        shell.setServices(&_services);
        shell.setContent(&item);
        shell.start();
        QCOMPARE(CapsuleController::current(), shell.controller());
        QTRY_COMPARE(shapeCalls(), (QStringList{"setWindowRegion", hit}));
        // The first frame also brings the window forward as the launcher card.
        QVERIFY(_calls.contains("showFromIdle"));
        QVERIFY(_calls.indexOf("setClickThrough") < _calls.indexOf("showFromIdle"));
        // ... and registers the texts the facade falls back to.
        QCOMPARE(CapsuleAPI::defaultText("capsuleSuccess"), QString("已完成"));
    }

    void movesAndResizesSyncAgain() {
        QQuickWindow window;
        window.resize(720, 64);
        QQuickItem item(window.contentItem());
        item.setSize(QSizeF(720, 64));
        CapsuleShellState shell;
        shell.setServices(&_services);
        shell.setContent(&item);
        shell.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(shapeCalls().contains("hit(0,0,1080,96)"));
        QVERIFY(settled(shell));

        _calls.clear();
        item.setSize(QSizeF(720, 530));
        window.resize(720, 530);
        QVERIFY(settled(shell));
        QCOMPARE(shapeCalls(), (QStringList{"setWindowRegion", "hit(0,0,1080,795)"}));

        // In capsule mode with nothing on the pill only the whole-window region is sent.
        shell.controller()->goTo(CapsuleMode::Capsule);
        QTRY_VERIFY(_calls.contains("hideOffScreen"));
        QVERIFY(settled(shell));
        _calls.clear();
        window.setPosition(40, 40);
        QVERIFY(settled(shell));
        QCOMPARE(shapeCalls(), QStringList{"setWindowRegion"});
    }

    void capsuleTexts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("loading") << "capsuleLoading"
                                 << "执行中..."
                                 << "Processing...";
        QTest::newRow("success") << "capsuleSuccess"
                                 << "已完成"
                                 << "Completed";
        QTest::newRow("error") << "capsuleError"
                               << "出错了"
                               << "Error";
        QTest::newRow("new message") << "capsuleNewMessage"
                                     << "新消息"
                                     << "New Message";
        QTest::newRow("other") << "somethingElse"
                               << "somethingElse"
                               << "somethingElse";
    }
    void capsuleTexts() {
        QFETCH(QString, key);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QCOMPARE(CapsuleShellState::capsuleText(key, true), zh);
        QCOMPARE(CapsuleShellState::capsuleText(key, false), en);
    }

    // The real view: launcher under the splash, which goes by itself; capsule mode shows
    // nothing; the launcher comes back without the splash.
    void viewFollowsTheMode() {
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        SZh texts;
        engine.rootContext()->setContextProperty("texts", &texts);
        engine.rootContext()->setContextProperty(CapsuleShellServices::kContextName, &_services);
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                warnings << e.toString();
        });
        QQuickWindow window;
        window.resize(720, 530);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Kestrova/CapsuleShell.qml"));
        QObject* object = component.beginCreate(engine.rootContext());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* root = qobject_cast<QQuickItem*>(object);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(720, 530));
        component.completeCreate();
        std::unique_ptr<QObject> owner(object);

        auto* state = root->findChild<CapsuleShellState*>("capsuleShellState");
        auto* frame = root->findChild<QQuickItem*>("launcherFrame");
        auto* launcher = root->findChild<QObject*>("launcherLoader");
        auto* splash = root->findChild<QObject*>("splashLoader");
        QVERIFY(state && frame && launcher && splash);
        QElapsedTimer shown;
        window.show();
        shown.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(frame->isVisible());
        QVERIFY(launcher->property("item").value<QObject*>());
        QVERIFY(splash->property("active").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->property("active").toBool(), 4000);
        QVERIFY2(shown.elapsed() >= 1300, qPrintable(QString::number(shown.elapsed())));
        QVERIFY(frame->isVisible());
        // The frame is the hit region once laid out.
        QTRY_VERIFY(shapeCalls().contains("hit(0,0,1080,795)"));

        // The fold ends the launcher that was used; a fresh one is built hidden a moment
        // later, and the hotkey shows that one.
        QPointer<QObject> used = launcher->property("item").value<QObject*>();
        state->closeLauncher();
        QVERIFY(!state->launcherShown());
        QVERIFY(!frame->isVisible());
        QVERIFY(!launcher->property("item").value<QObject*>());
        QTRY_VERIFY(!used);
        QTRY_VERIFY(launcher->property("item").value<QObject*>());
        QPointer<QObject> standby = launcher->property("item").value<QObject*>();
        QVERIFY(!frame->isVisible());
        QVERIFY(!state->launcherShown());

        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod("toggle_capsule");
        QTRY_VERIFY(state->launcherShown());
        QVERIFY(frame->isVisible());
        QVERIFY(standby);
        QCOMPARE(launcher->property("item").value<QObject*>(), standby.data());
        QVERIFY(!splash->property("active").toBool());

        // Folded again before the next one is built, and shown at once: built on the spot.
        state->closeLauncher();
        QTRY_VERIFY(!standby);
        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod("toggle_capsule");
        QTRY_VERIFY(state->launcherShown());
        QVERIFY(launcher->property("item").value<QObject*>());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        owner.reset();
        QCOMPARE(CapsuleController::current(), nullptr);
    }
};

int main(int argc, char** argv) {
    // A 150 % screen: the hit region is sent in physical pixels.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QGuiApplication app(argc, argv);
    TstCapsuleShell test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_capsule_shell.moc"
