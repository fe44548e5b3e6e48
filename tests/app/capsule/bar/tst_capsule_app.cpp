// The capsule process's owner in a real engine and window: it builds the bar, hands the model
// to the root screen, places and shows the window through the host's window channel (played
// here), connects the link to a server played here too, and takes everything down in reverse
// order. What the view draws follows the commands that arrive over the link.
#include "app/capsule_app.h"
#include "app/core/native_window.h"
#include "channel/app_context.h"
#include "channel/capsule_frame.h"
#include "channel/method_channel.h"
#include "support/test_env.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

extern void qml_register_types_Kestrova();

using namespace ks;

namespace {

QQuickItem* itemNamed(QQuickItem* root, const char* name) {
    return root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

// Whether some visible item of `root` shows `text`.
bool showsText(QQuickItem* root, const QString& text) {
    if (!root)
        return false;
    const auto items = root->findChildren<QQuickItem*>();
    return std::any_of(items.begin(), items.end(), [&](QQuickItem* item) {
        return item->isVisible() && item->property("text").toString() == text;
    });
}

} // namespace

class TstCapsuleApp : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;
    ChannelHub _hub;
    std::unique_ptr<NativeWindow::Binding> _window;
    QStringList _windowCalls;

    // The frames the capsule sent so far.
    static QList<QByteArray> framesFrom(QLocalSocket* socket, CapsuleFrameReader& reader) {
        reader.append(socket->readAll());
        QList<QByteArray> out;
        while (auto body = reader.next())
            out << *body;
        return out;
    }

private slots:
    void initTestCase() {
        // The link's socket goes into a runtime folder of the test's own.
        _env.set("XDG_RUNTIME_DIR", _tmp.path());
        qml_register_types_Kestrova();
        _window = std::make_unique<NativeWindow::Binding>(&_hub);
        _hub.setHandler(QStringLiteral("kestrova/window"), ChannelSide::Host, this,
                        [this](const MethodCall& call, const Reply& reply) {
                            const QVariantMap a = call.arguments.toMap();
                            QString line = call.method;
                            if (call.method == QLatin1String("setWindowSize"))
                                line += QStringLiteral(" %1x%2")
                                            .arg(a.value("w").toDouble())
                                            .arg(a.value("h").toDouble());
                            if (call.method == QLatin1String("setWindowBounds"))
                                line += QStringLiteral(" %1,%2 %3x%4")
                                            .arg(a.value("x").toDouble())
                                            .arg(a.value("y").toDouble())
                                            .arg(a.value("w").toDouble())
                                            .arg(a.value("h").toDouble());
                            _windowCalls << line;
                            if (call.method == QLatin1String("setDesktopBounds"))
                                reply(MethodResult::success(QVariantMap{
                                    {"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1040}}));
                            else
                                reply(MethodResult::success());
                        });
    }
    void cleanupTestCase() { _window.reset(); }

    void theBarComesUpTakesCommandsAndGoesDown() {
        QLocalServer server;
        QVERIFY(server.listen(capsuleLinkName()));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                warnings << e.toString();
        });
        QQuickWindow window;
        AppContext context;
        context.engine = &engine;
        context.window = &window;
        context.contentItem = window.contentItem();
        context.channels = &_hub;

        auto app = std::make_unique<CapsuleApp>(context);
        QVERIFY(!app->root());
        app->start();

        // A frameless window above the others, off the taskbar.
        const Qt::WindowFlags flags = window.flags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::Tool));
        // The root screen draws the owner's model.
        QPointer<QQuickItem> root = app->root();
        QVERIFY(root);
        QCOMPARE(static_cast<const QObject*>(root->property("shell").value<QObject*>()),
                 static_cast<const QObject*>(&app->model()));

        // The link: connected, "ready" first.
        QTRY_VERIFY(server.hasPendingConnections());
        QLocalSocket* host = server.nextPendingConnection();
        CapsuleFrameReader reader;
        QList<QByteArray> sent;
        QTRY_VERIFY((sent += framesFrom(host, reader)).size() >= 1);
        QCOMPARE(sent.first(), QByteArray(R"({"cmd":"ready"})"));

        // The window: sized as the line, put at the top centre, shown.
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(_windowCalls, (QStringList{"setLayered", "setWindowSize 138x23", "setTopCenter",
                                            "setDesktopBounds"}));
        QVERIFY(itemNamed(root, "capsuleLine")->isVisible());
        QVERIFY(!itemNamed(root, "capsulePill")->isVisible());

        // A command over the link grows the window around the same centre and shows the pill.
        host->write(CapsuleFrame::encode(
            R"({"cmd":"render","type":"music","title":"晴天","progress":0.5,"playing":true})"));
        host->flush();
        QTRY_VERIFY(itemNamed(root, "capsulePill")->isVisible());
        QVERIFY(!itemNamed(root, "capsuleLine")->isVisible());
        QCOMPARE(_windowCalls.last(), QStringLiteral("setWindowBounds 790,0 340x56"));
        QTRY_VERIFY(showsText(root, QStringLiteral("晴天")));

        // A recording: the voice pill with the level and the stop button, over the music.
        host->write(CapsuleFrame::encode(
            R"({"cmd":"render","type":"voice","text":"正在聆听...","listening":true})"));
        host->write(CapsuleFrame::encode(R"({"cmd":"update_voice","level":0.8})"));
        host->flush();
        QTRY_VERIFY(showsText(root, QStringLiteral("正在聆听...")));
        QTRY_COMPARE(app->model().content()->voiceLevel(), 0.8);
        QPointer<QQuickItem> stop = itemNamed(root, "capsuleVoiceStop");
        QVERIFY(stop && stop->isVisible());
        QVERIFY(itemNamed(root, "capsuleVoiceMeter")->isVisible());
        // Its press asks the main process to end the recording, once; the button goes.
        window.resize(420, 520);
        const QPoint centre =
            stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        QTRY_VERIFY((sent += framesFrom(host, reader))
                        .contains(QByteArray(R"({"cmd":"button_click","id":"voice_stop"})")));
        // Without the recording the music is what the pill shows again.
        QTRY_VERIFY(!stop || !stop->isVisible());
        QTRY_VERIFY(showsText(root, QStringLiteral("晴天")));
        QVERIFY(itemNamed(root, "capsulePill")->isVisible());
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        QTest::qWait(100);
        sent += framesFrom(host, reader);
        QCOMPARE(sent.count(QByteArray(R"({"cmd":"button_click","id":"voice_stop"})")), 1);

        // A desktop recording: its live text and a stop button that is pressed once.
        host->write(CapsuleFrame::encode(
            R"({"cmd":"render","type":"recording","text":"录制中 · 3 步","recording":true})"));
        host->flush();
        QTRY_VERIFY(showsText(root, QStringLiteral("录制中 · 3 步")));
        QPointer<QQuickItem> recordStop = itemNamed(root, "capsuleRecordStop");
        QTRY_VERIFY(recordStop && recordStop->isVisible());
        const QPoint recordCentre =
            recordStop->mapToScene(QPointF(recordStop->width() / 2, recordStop->height() / 2))
                .toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, recordCentre);
        QTRY_VERIFY((sent += framesFrom(host, reader))
                        .contains(QByteArray(R"({"cmd":"button_click","id":"record_stop"})")));
        QTRY_VERIFY(!recordStop || !recordStop->isVisible());
        QTest::mouseClick(&window, Qt::LeftButton, {}, recordCentre);
        QTest::qWait(100);
        sent += framesFrom(host, reader);
        QCOMPARE(sent.count(QByteArray(R"({"cmd":"button_click","id":"record_stop"})")), 1);
        host->write(
            CapsuleFrame::encode(R"({"cmd":"render","type":"recording","recording":false})"));
        host->flush();
        QTRY_VERIFY(!showsText(root, QStringLiteral("录制中 · 3 步")));

        // Each content of the pill, and the card, draws what its command carries.
        const QList<std::pair<QByteArray, QString>> shown{
            {R"({"cmd":"render","type":"status","text":"已完成","success":true})", "已完成"},
            {R"({"cmd":"render","type":"executing","text":"整理中"})", "整理中"},
            {R"({"cmd":"render","type":"error","text":"连接失败"})", "连接失败"},
            {R"({"cmd":"render","type":"answer","id":"a1","question":"2+2","text":"2 + 2 = 4"})",
             "2 + 2 = 4"},
            {R"({"cmd":"render","type":"confirm","id":"c1","command":"ls -l","description":"列出"})",
             "ls -l"},
        };
        for (const auto& [frame, text] : shown) {
            host->write(CapsuleFrame::encode(frame));
            host->flush();
            QTRY_VERIFY2(showsText(root, text), frame.constData());
        }

        // Going away: the root screen first, the link with it.
        app.reset();
        QVERIFY(!root);
        QTRY_COMPARE(host->state(), QLocalSocket::UnconnectedState);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TstCapsuleApp)
#include "tst_capsule_app.moc"
