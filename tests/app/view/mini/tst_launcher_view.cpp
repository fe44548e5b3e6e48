#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "mini_window.h"
#include "mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/launcher_support.h"
#include "support/own_settings.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

extern void qml_register_types_Kestrova();

using namespace ks;

// The launcher view in a real offscreen window, with the launcher's services as the start-up
// code hands them over (a fake backend on its own port, a file index over a folder of the
// test's own): what the user clicks and types reaches the view model, the window follows the
// view model's height, and the result list keeps its row items while the pointer moves.
class TstLauncherView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    LocalFileIndex* _index = nullptr;
    EverythingSearch* _fallback = nullptr;
    platform::fake::FakeShell* _shell = nullptr;
    test::NullMiniWindowOps* _ops = nullptr;
    // The settings page's announcements and the host's hotkeys, as the main process hands them
    // over.
    SettingsNotifier _notifier;
    HotkeyRegistry _hotkeys;
    MiniWindowServices* _services = nullptr;
    std::unique_ptr<test::OwnSettings> _own;
    QQmlEngine* _engine = nullptr;
    QQuickWindow* _window = nullptr;
    QQuickItem* _launcher = nullptr;
    MiniWindow* _vm = nullptr;
    QMetaObject::Connection _followHeight;

    QString docs() const { return _rig->dir.filePath("home/docs"); }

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

    // The pointer moves onto the middle of the item, as a real mouse reports it.
    void pointerTo(QQuickItem* target) {
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QMouseEvent move(QEvent::MouseMove, at, _window->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_window, &move);
    }

    // The row items the result list has made, by the row they show.
    QMap<int, QQuickItem*> rowItems() const {
        QMap<int, QQuickItem*> out;
        auto* list = item("resultList");
        auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            const QVariant entry = child->property("entry");
            if (entry.isValid())
                out.insert(child->property("y").toInt(), child);
        }
        return out;
    }

private slots:
    void initTestCase() { qml_register_types_Kestrova(); }
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _rig->backend.respond("app.search", {{"ok", true}, {"apps", QVariantList{}}});
        _rig->backend.respond("ai.chat", {{"ok", true}, {"result", QVariantMap{{"text", ""}}}});
        QDir().mkpath(docs());
        for (int i = 0; i < 50; ++i) {
            QFile f(
                QDir(docs()).filePath(QStringLiteral("report_%1.txt").arg(i, 2, 10, QChar('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        _own = std::make_unique<test::OwnSettings>();
        LocalFileIndex::Config ic;
        ic.indexFile = _rig->dir.filePath("local/file_index.json");
        ic.roots = {docs()};
        _index = new LocalFileIndex(ic);
        QSignalSpy built(_index, &LocalFileIndex::buildFinished);
        _index->build();
        QVERIFY(built.wait(10000));
        _fallback = new EverythingSearch({{docs()}, 4, 50}, EverythingSystem::create());
        _shell = new platform::fake::FakeShell;
        _ops = new test::NullMiniWindowOps;
        _engine = new QQmlEngine;
        _services = new MiniWindowServices({*TimerSource::system(),
                                            _rig->client,
                                            *_index,
                                            *_fallback,
                                            *_shell,
                                            *_ops,
                                            _notifier,
                                            _hotkeys,
                                            {},
                                            false},
                                           _engine);
        _engine->addImportPath("qrc:/qt/qml");
        // The launcher's texts and services, as the start-up code provides them.
        _engine->rootContext()->setContextProperty("texts", SDelegate::load("zh", _engine));
        _engine->rootContext()->setContextProperty(MiniWindowServices::kContextName, _services);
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
        _followHeight = connect(_vm, &MiniWindow::windowHeightChanged, _window, [this] {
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
        delete _ops;
        delete _shell;
        delete _fallback;
        delete _index;
        _rig.reset();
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
        // The first card opens its tool as a tab: the image compressor's own screen.
        const QPointF firstCard = grid->mapToScene(QPointF(40, 30));
        QTest::mouseClick(_window, Qt::LeftButton, {}, firstCard.toPoint());
        QVERIFY(!_vm->appPanelOpen());
        QCOMPARE(_vm->activeKey(), QString("toolImgCompress"));
        QTRY_VERIFY(item("toolScreen")->isVisible());
        QVERIFY(!item("toolPlaceholder")->isVisible());
        QCOMPARE(_vm->toolHost()->source().fileName(), QString("ImageCompressScreen.qml"));
    }

    void theToolMenuButtonAnswersClicks() {
        click(item("toolMenuButton"));
        QVERIFY(_vm->toolMenuOpen());
        // The fake backend has no answer for the recognition and fails it soon after it
        // starts, possibly before the click returns: what counts is that listening began.
        bool listened = false;
        const QMetaObject::Connection watch =
            connect(_vm, &MiniWindow::voiceListeningChanged, this,
                    [&] { listened = listened || _vm->voiceListening(); });
        click(item("voiceButton"));
        disconnect(watch);
        QVERIFY(listened);
    }

    // Keyboard only: Tab visits visible controls (each with a name a screen reader reads)
    // up to the apps button, Enter opens the panel, arrows and Enter open a tool, Escape
    // steps back to the field.
    void theKeyboardReachesEveryControl() {
        QTRY_VERIFY(item("searchField")->hasActiveFocus());
        QStringList visited;
        // The field's focus request of the first frame has run.
        QTest::qWait(50);
        for (int i = 0; i < 8 && !item("appsButton")->hasActiveFocus(); ++i) {
            QTest::keyClick(_window, Qt::Key_Tab);
            QQuickItem* focused = _window->activeFocusItem();
            QVERIFY(focused);
            QVERIFY2(focused->isVisible(), qPrintable(focused->objectName()));
            // What a screen reader says for it.
            const QString spoken =
                QQmlProperty(focused, "Accessible.name", qmlContext(focused)).read().toString();
            QVERIFY2(!spoken.isEmpty(), qPrintable(focused->objectName()));
            visited.append(focused->objectName());
        }
        QCOMPARE(visited, (QStringList{"toolMenuButton", "voiceButton", "appsButton"}));
        QTest::keyClick(_window, Qt::Key_Return);
        QVERIFY(_vm->appPanelOpen());
        auto* grid = item("panelGrid");
        QTRY_VERIFY(grid->hasActiveFocus());
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QTest::keyClick(_window, Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        const QString second = _vm->panelTools().at(1).toMap().value("key").toString();
        QTest::keyClick(_window, Qt::Key_Return);
        QCOMPARE(_vm->activeKey(), second);
        QVERIFY(!_vm->appPanelOpen());
        // Back: the tab closes, then the field has the keyboard again.
        QTest::keyClick(_window, Qt::Key_Escape);
        QCOMPARE(_vm->view(), WView::home);
        // The tool menu: opened with Enter on its button, walked with arrows, left with Escape.
        item("toolMenuButton")->forceActiveFocus();
        QTest::keyClick(_window, Qt::Key_Return);
        QVERIFY(_vm->toolMenuOpen());
        QTRY_VERIFY(item("toolMenuList")->hasActiveFocus());
        QTest::keyClick(_window, Qt::Key_Escape);
        QVERIFY(!_vm->toolMenuOpen());
        QTRY_VERIFY(item("searchField")->hasActiveFocus());
    }

    // Typing while the panel has the keyboard searches.
    void typingInThePanelSearches() {
        click(item("appsButton"));
        QTRY_VERIFY(item("panelGrid")->hasActiveFocus());
        typeText("json");
        QCOMPARE(_vm->text(), QString("json"));
        QVERIFY(!_vm->appPanelOpen());
        QTRY_VERIFY(item("searchField")->hasActiveFocus());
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

    // The pointer moving down fifty file results highlights each in turn; the list keeps
    // every row item it made, and the model says only which rows' highlight changed.
    void hoveringFiftyResultsKeepsTheRowItems() {
        typeText("report");
        QTRY_COMPARE(_vm->fileResults().size(), 50);
        QTRY_VERIFY(!_vm->searching());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        // A window tall enough for every row, so that no row item is made by scrolling.
        disconnect(_followHeight);
        _window->resize(MiniWindow::kWidth, 4400);
        _launcher->setSize(_window->size());
        LauncherResultsModel* model = _vm->results();
        QTRY_COMPARE(rowItems().size(), model->count());
        const QMap<int, QQuickItem*> before = rowItems();
        int destroyed = 0;
        for (QQuickItem* row : before)
            connect(row, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        int moves = 0;
        for (int r = 0; r < model->count(); ++r) {
            const QVariantMap row = model->rowAt(r);
            if (row.value("type") != "file")
                continue;
            const int file = row.value("index").toInt();
            QQuickItem* rowItem = nullptr;
            for (QQuickItem* candidate : before)
                if (candidate->property("entry").toMap().value("path") == row.value("path"))
                    rowItem = candidate;
            QVERIFY(rowItem);
            if (file != _vm->fileSelection())
                ++moves;
            pointerTo(rowItem);
            QTRY_COMPARE(_vm->fileSelection(), file);
            QVERIFY(rowItem->property("selected").toBool());
        }
        QCOMPARE(moves, 49);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(layouts.size(), 0);
        QCOMPARE(destroyed, 0);
        QCOMPARE(rowItems(), before);
        // Each move: the row that loses the highlight and the one that gains it.
        QCOMPARE(changes.size(), 2 * moves);
        for (const QList<QVariant>& change : changes)
            QCOMPARE(change.at(2).value<QList<int>>(),
                     QList<int>{LauncherResultsModel::SelectedRole});
    }
};

QTEST_MAIN(TstLauncherView)
#include "tst_launcher_view.moc"
