#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "mini_window.h"
#include "support/fake_backend.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

extern void qml_register_types_Kestrova();

using namespace ks;

// The launcher view in a real offscreen window: what the user clicks and types reaches the
// view model, and the window follows the view model's height.
class TstLauncherView : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    test::ScopedEnv* _env = nullptr;
    test::FakeBackend* _backend = nullptr;
    std::unique_ptr<test::OwnSettings> _own;
    QQmlEngine* _engine = nullptr;
    QQuickWindow* _window = nullptr;
    QQuickItem* _launcher = nullptr;
    MiniWindow* _vm = nullptr;

    QQuickItem* item(const char* name) const {
        auto* found = _launcher->findChild<QQuickItem*>(QLatin1String(name));
        if (!found)
            qWarning("no item %s", name);
        return found;
    }
    void click(QQuickItem* target) {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible() && target->opacity() > 0.99);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // As a user does: the pointer rests on it (its tool tip shows), then clicks.
        QTest::mouseMove(_window, centre.toPoint());
        QTest::qWait(150);
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void typeText(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(_window, *c);
    }

private slots:
    void initTestCase() { qml_register_types_Kestrova(); }
    void init() {
        _env = new test::ScopedEnv;
        _env->set("TEMP", _dir.filePath("tmp"));
        _env->set("LOCALAPPDATA", _dir.filePath("local"));
        // The launcher meets no backend, yet the port it would find is the test's own: a
        // backend that turns every caller away, not whatever Kestrova runs on this machine.
        _backend = new test::FakeBackend;
        QVERIFY(_backend->start());
        connect(_backend, &test::FakeBackend::clientConnected, _backend,
                &test::FakeBackend::abortClients);
        _env->set("KESTROVA_BRIDGE_DIR", _backend->bridgeDir());
        _own = std::make_unique<test::OwnSettings>();
        _engine = new QQmlEngine;
        _engine->addImportPath("qrc:/qt/qml");
        // The launcher's texts, as the root screen provides them.
        _engine->rootContext()->setContextProperty("texts", SDelegate::load("zh", _engine));
        _window = new QQuickWindow;
        _window->resize(MiniWindow::kWidth, MiniWindow::kCompactHeight);
        QQmlComponent component(_engine, QUrl("qrc:/qt/qml/Kestrova/Launcher.qml"));
        QObject* object = component.create();
        QVERIFY2(object, qPrintable(component.errorString()));
        _launcher = qobject_cast<QQuickItem*>(object);
        _launcher->setParentItem(_window->contentItem());
        _launcher->setSize(_window->size());
        _vm = _launcher->findChild<MiniWindow*>("miniWindow");
        QVERIFY(_vm);
        // The window follows the launcher's height as the host's window does: a 64 px bar
        // leaves no room above or below the controls.
        connect(_vm, &MiniWindow::windowHeightChanged, _window, [this] {
            _window->resize(MiniWindow::kWidth, qRound(_vm->windowHeight()));
            _launcher->setSize(_window->size());
        });
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        QTRY_VERIFY(_vm->ready());
    }
    void cleanup() {
        delete _launcher;
        _launcher = nullptr;
        delete _window;
        delete _engine;
        delete _backend;
        _backend = nullptr;
        delete _env;
        _own.reset();
    }

    void theFieldHasFocusAndTypingReachesTheModel() {
        auto* field = item("searchField");
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText("json");
        QCOMPARE(_vm->text(), QString("json"));
        QCOMPARE(_vm->view(), WView::search);
        QVERIFY(!_vm->compact());
    }

    void theRoundButtonsAndPanelCardsAnswerClicks() {
        click(item("appsButton"));
        QVERIFY(_vm->appPanelOpen());
        auto* grid = item("panelGrid");
        QVERIFY(grid);
        QTRY_VERIFY(grid->isVisible());
        QTRY_VERIFY(grid->property("count").toInt() == 20);
        QTRY_COMPARE(_window->height(), MiniWindow::kExpandedHeight);
        // The first card opens its tool as a tab with the placeholder page.
        const QPointF firstCard = grid->mapToScene(QPointF(40, 30));
        QTest::mouseClick(_window, Qt::LeftButton, {}, firstCard.toPoint());
        QVERIFY(!_vm->appPanelOpen());
        QCOMPARE(_vm->activeKey(), QString("toolImgCompress"));
        QTRY_VERIFY(item("toolPlaceholder")->isVisible());
        QCOMPARE(item("toolPlaceholderTitle")->property("text").toString(), QString("图片压缩"));
    }

    void theToolMenuButtonAnswersClicks() {
        click(item("toolMenuButton"));
        QVERIFY(_vm->toolMenuOpen());
        // With no backend the recognition fails soon after it starts, possibly before the
        // click returns: what counts is that listening began.
        bool listened = false;
        const QMetaObject::Connection watch = connect(
            _vm, &MiniWindow::changed, this, [&] { listened = listened || _vm->voiceListening(); });
        click(item("voiceButton"));
        disconnect(watch);
        QVERIFY(listened);
    }

    void enterOnASentenceReturnsTheWindowToTheBar() {
        QSignalSpy submitted(_vm, &MiniWindow::submitRequested);
        typeText("hello world");
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        QTest::keyClick(_window, Qt::Key_Return);
        QTRY_COMPARE(submitted.size(), 1);
        QCOMPARE(item("searchField")->property("text").toString(), QString());
        QVERIFY(!item("resultList")->isVisible());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kCompactHeight));
    }
};

QTEST_MAIN(TstLauncherView)
#include "tst_launcher_view.moc"
