// The workbench window with its real views, offscreen, against the fake backend: it opens
// at its remembered geometry, draws all six pages without a QML warning, keeps itself on
// Escape and on losing the focus, and closing ends the screen but not the window's memory.
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "app/viewmodel/chat_vm.h"
#include "backend_list_page.h"
#include "flash_tips.h"
#include "knowledge_dialog.h"
#include "platform/fake/fake_shell.h"
#include "settings_page.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "workbench_frame.h"
#include "workbench_geometry.h"
#include "workbench_window.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

// Registers the Kestrova QML module's types; it is defined outside this file and called once in
// initTestCase, before any engine loads the window's QML.
extern void qml_register_types_Kestrova();

using namespace ks;

// Each test gets a fresh backend rig, timer source, fake shell and QML engine from init, builds
// its window through make(), and lets cleanup tear the fixture down after the test's own windows
// are gone.
class TstWorkbenchWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Handed to every window as its timer source; nothing in these tests advances it.
    std::unique_ptr<test::ManualTimerSource> _clock;
    // The fake shell handed to every window in its deps.
    std::unique_ptr<platform::fake::FakeShell> _shell;
    // One engine per test, shared by every window that make() builds within it; its warnings are
    // gathered into _warnings.
    std::unique_ptr<QQmlEngine> _engine;
    // Exposed to QML as the "texts" context property; cleanup drops the engine before it, so no
    // live context still points at it.
    std::unique_ptr<SZh> _texts;
    // Every QML warning of the current test as text; the first and last tests require it to stay
    // empty and print it when it is not.
    QStringList _warnings;
    // Times the window's foldLauncher hook ran; opening once must fold the launcher once.
    int _folds = 0;
    // Times the quit hook ran, raised by the "quit" menu entry.
    int _quits = 0;

    // Builds a closed window whose hooks only count their calls, with its geometry file in the
    // rig's dir; calling it again within a test reads the same file, which is how the last test
    // sees a new run reopen where the previous one closed.
    std::unique_ptr<WorkbenchWindow> make() {
        WorkbenchWindow::Hooks hooks;
        hooks.foldLauncher = [this] {
            ++_folds;
        };
        hooks.quit = [this] {
            ++_quits;
        };
        return std::make_unique<WorkbenchWindow>(
            _engine.get(), WorkbenchDeps{_rig->client, *_clock, *_shell, nullptr}, std::move(hooks),
            _rig->dir.filePath("workbench.json"));
    }

private slots:
    // Type registration happens once for the whole run, not per test.
    void initTestCase() { qml_register_types_Kestrova(); }

    // Runs before each test: starts the rig, failing the test if the backend cannot start, and
    // stubs every list the six pages ask for so each page can load.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _engine = std::make_unique<QQmlEngine>();
        // The module's QML is looked up under the qrc:/qt/qml import path.
        _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        _texts = std::make_unique<SZh>();
        // Set on the root context before any window is built, so every page's QML can bind to it.
        _engine->rootContext()->setContextProperty("texts", _texts.get());
        _warnings.clear();
        connect(_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                _warnings << e.toString();
        });
        _folds = _quits = 0;
        // An empty settings map is enough for the settings page to load; the first test checks
        // that it is asked for exactly once.
        _rig->backend.respond("settings.get_all", {{"ok", true}, {"settings", QVariantMap{}}});
        // One atom, one pipeline and one skill, so those pages reach "filled" rather than "empty".
        _rig->backend.respond("atom.list",
                              {{"ok", true},
                               {"items", QVariantList{QVariantMap{{"atom_id", "word_count"},
                                                                  {"name", "字数统计"},
                                                                  {"category", "text"}}}}});
        _rig->backend.respond("auto_tool.list", {{"ok", true}, {"items", QVariantList{}}});
        _rig->backend.respond(
            "pipeline.list",
            {{"ok", true},
             {"items", QVariantList{QVariantMap{{"name", "整理"}, {"step_count", 3}}}}});
        _rig->backend.respond(
            "skill.list",
            {{"ok", true},
             {"items", QVariantList{QVariantMap{{"name", "翻译"}, {"enabled", true}}}}});
        // No devices but a reason, which the devices page shows as its note.
        _rig->backend.respond(
            "app.list_devices",
            {{"ok", true}, {"items", QVariantList{}}, {"reason", "设备联动不可用"}});
        // An empty list, so the knowledge dialog settles in its "empty" state.
        _rig->backend.respond("knowledge.list", {{"ok", true}, {"items", QVariantList{}}});
    }
    // Destroys the engine first, then the texts it refers to, then the window's deps, and the rig
    // last.
    void cleanup() {
        _engine.reset();
        _texts.reset();
        _shell.reset();
        _clock.reset();
        _rig.reset();
    }

    void opensDrawsEveryPageAndStaysOnEscape() {
        auto wb = make();
        QVERIFY(!wb->isOpen());
        wb->open();
        QVERIFY(wb->isOpen());
        // Opening folds the launcher exactly once.
        QCOMPARE(_folds, 1);
        QQuickWindow* window = wb->window();
        QVERIFY(window);
        // Frameless, but not a tool window.
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window->flags().testFlag(Qt::Tool));
        // About 1100 × 720, centred, smaller where the screen is smaller.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // With no saved geometry the window takes the placement WorkbenchGeometry::place computes
        // for the primary screen; on a screen 1000 wide, the width check below expects 1000 rather
        // than 1100.
        QCOMPARE(window->geometry(), WorkbenchGeometry::place({}, {area}));
        QCOMPARE(window->width(), std::min(1100, area.width()));
        WorkbenchFrame* frame = wb->frame();
        QVERIFY(frame);
        QVERIFY(wb->screen());
        // It opens on page 1, not the first page.
        QCOMPARE(frame->pageIndex(), 1);
        QTRY_COMPARE(_rig->backend.requestsFor("settings.get_all").size(), 1);

        // Visits every page once and ends back on page 1, giving each 60 ms to load and draw so
        // any QML warning it raises is caught.
        for (int page : {0, 2, 3, 4, 5, 1}) {
            frame->selectPage(page);
            QTest::qWait(60);
        }
        QTRY_COMPARE(frame->pipelines().state(), QString("filled"));
        QTRY_COMPARE(frame->skills().state(), QString("filled"));
        QTRY_COMPARE(frame->devices().note(), QString("设备联动不可用"));
        // The atoms list is asked for once across all the visits.
        QTRY_COMPARE(_rig->backend.requestsFor("atom.list").size(), 1);
        // Opens the knowledge dialog over the page; with the empty stub it settles in "empty".
        frame->openKnowledge();
        QTRY_COMPARE(frame->knowledge()->state(), QString("empty"));
        QTest::qWait(60);

        // Escape closes what lies over the page, never the window.
        window->requestActivate();
        // Key clicks go to the active window, so the test waits until it is active.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The first Escape closes the knowledge dialog.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!frame->knowledge());
        // The second finds nothing over the page and must leave the window open.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(wb->isOpen());
        // Losing the focus to another window does not hide it either.
        QQuickWindow other;
        // A plain second window takes the focus away for 50 ms.
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QTest::qWait(50);
        QVERIFY(wb->isOpen());
        QVERIFY2(_warnings.isEmpty(), qPrintable(_warnings.join('\n')));
    }

    // The settings page as drawn: a click on an action row opens its dialog, a click on the
    // dialog's highlighted button runs it, Escape closes a dialog and leaves the window.
    void settingsDialogsAnswerClicksAndEscape() {
        auto wb = make();
        wb->open();
        WorkbenchFrame* frame = wb->frame();
        QQuickWindow* window = wb->window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The items below appear asynchronously after the page switch, hence the QTRY checks.
        frame->selectPage(WorkbenchFrame::Settings);
        // By the item tree: what repeaters and loaders make hangs there.
        std::function<QQuickItem*(QQuickItem*, const QString&)> find =
            [&](QQuickItem* from, const QString& name) -> QQuickItem* {
            if (from->objectName() == name)
                return from;
            for (QQuickItem* child : from->childItems())
                if (QQuickItem* found = find(child, name))
                    return found;
            return nullptr;
        };
        auto item = [&](const QString& name) {
            return find(window->contentItem(), name);
        };
        // Clicks at the item's centre, mapped to scene coordinates, which for a window's items are
        // the window's own coordinates.
        auto click = [&](QQuickItem* target) {
            const QPointF centre =
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        };
        QTRY_VERIFY(item("settingsRow_about"));
        QTRY_VERIFY(item("settingsRow_about")->isVisible());
        // Rows further down are reached by scrolling; the first groups are on screen.
        frame->settings().runAction("clearHistory");
        QTRY_VERIFY(item("settingsDialogButton_confirm"));
        QTRY_VERIFY(item("settingsDialogButton_confirm")->isVisible());
        click(item("settingsDialogButton_confirm"));
        // Clicking confirm runs the action: the dialog closes and the flash tip reports the
        // cleared history.
        QTRY_VERIFY(frame->settings().dialog().isEmpty());
        QCOMPARE(frame->flash().text(), QString("对话历史已清除"));
        frame->settings().runAction("about");
        QTRY_VERIFY(!frame->settings().dialog().isEmpty());
        // Escape closes the about dialog and leaves the window open.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(frame->settings().dialog().isEmpty());
        QVERIFY(wb->isOpen());
        // A click on the test-connection row sends one bridge.ready request.
        click(item("settingsRow_testConnection"));
        QTRY_COMPARE(_rig->backend.requestsFor("bridge.ready").size(), 1);
    }

    void closingEndsTheScreenAndTheGeometryIsRemembered() {
        auto wb = make();
        wb->open();
        wb->frame()->selectPage(0);
        // A size and position unlike the centred placement, so restoring it cannot pass by chance.
        wb->window()->setGeometry(QRect(20, 30, 780, 560));
        QTRY_COMPARE(wb->window()->geometry(), QRect(20, 30, 780, 560));
        // Going back to the capsule closes the window, drops its frame and writes the geometry to
        // the file make() gave it.
        wb->frame()->backToCapsule();
        QVERIFY(!wb->isOpen());
        QVERIFY(!wb->frame());
        QCOMPARE(WorkbenchGeometry::load(_rig->dir.filePath("workbench.json")),
                 QRect(20, 30, 780, 560));
        // Reopening the same object starts on page 1 again, though page 0 was selected, and at the
        // saved geometry.
        wb->open();
        QCOMPARE(wb->frame()->pageIndex(), 1);
        QCOMPARE(wb->window()->geometry(), QRect(20, 30, 780, 560));
        // The quit menu entry calls the quit hook once.
        wb->frame()->runMenu("quit");
        QCOMPARE(_quits, 1);
        // A new run opens where the last one left.
        wb.reset();
        auto again = make();
        again->open();
        QCOMPARE(again->window()->geometry(), QRect(20, 30, 780, 560));
        // "记住窗口位置" off: the next run opens centred again.
        again.reset();
        // With remembering off, the saved file no longer decides the placement.
        KSSettings::setWindowRememberPosition(false);
        auto centred = make();
        centred->open();
        QCOMPARE(centred->window()->geometry(),
                 WorkbenchGeometry::place(
                     {}, {QGuiApplication::primaryScreen()->availableGeometry()}));
        QVERIFY2(_warnings.isEmpty(), qPrintable(_warnings.join('\n')));
    }
};

// Creates the application and runs each test slot in turn.
QTEST_MAIN(TstWorkbenchWindow)
#include "tst_workbench_window.moc"
