/*
 * Loads the real launcher QML into an offscreen window against a backend rig that lists three
 * atoms, one generated tool and two registered tools, and checks how the launcher's MiniWindow
 * opens tool screens. init builds the file index, search fallback, fake shell, chat view model and
 * services, all on an empty folder so file search finds nothing, and collects every QML warning;
 * cleanup deletes them. Most tests first load the dynamic catalogue, then open keys through
 * MiniWindow's private entry points and inspect the host's screen, its QML source and the named
 * items that the launcher shows or hides.
 */
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings_notifier.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "app/viewmodel/chat_vm.h"
#include "mini_window.h"
#include "mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/launcher_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

// Registers the Kestrova QML module's types; it is defined elsewhere in the build and called once
// in initTestCase.
extern void qml_register_types_Kestrova();

using namespace ks;

namespace {

// Wraps items in the ok/items reply shape that every list call here returns.
QVariantMap listing(const QVariantList& items) {
    return {{"ok", true}, {"items", items}};
}

} // namespace

// The launcher view with its tool screens, in an offscreen window, against a fake backend
// that lists atoms, a generated tool and registered tools: every key of the catalogue opens
// a screen or the placeholder page within a second, and nothing the screens draw warns.
class TstToolScreensView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Raw pointers created in init and deleted in cleanup.
    LocalFileIndex* _index = nullptr;
    EverythingSearch* _fallback = nullptr;
    platform::fake::FakeShell* _shell = nullptr;
    test::NullMiniWindowOps* _ops = nullptr;
    // The settings page's announcements and the host's hotkeys, as the main process hands them
    // over.
    SettingsNotifier _notifier;
    HotkeyRegistry _hotkeys;
    // Owns the chat view model and the services through QObject parenting, so deleting it releases
    // both.
    QQmlEngine* _engine = nullptr;
    QQuickWindow* _window = nullptr;
    QQuickItem* _launcher = nullptr;
    MiniWindow* _vm = nullptr;
    ChatVm* _chat = nullptr;
    // Every QML warning the engine reports during a test; the catalogue test requires it to stay
    // empty.
    QStringList _warnings;

    // Looks an item up by objectName anywhere under the launcher; null when no such item exists.
    QQuickItem* item(const char* name) const {
        return _launcher->findChild<QQuickItem*>(QLatin1String(name));
    }
    // A screen counts as shown only while the toolScreen item is visible; the loader's item may
    // exist while it is hidden.
    QQuickItem* shownScreen() const {
        auto* loader = item("toolScreenLoader");
        if (!loader || !item("toolScreen")->isVisible())
            return nullptr;
        return loader->property("item").value<QQuickItem*>();
    }

private slots:
    void initTestCase() { qml_register_types_Kestrova(); }
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _rig->backend.setHttpPort(18999);
        // Three atoms: word_count and translate have registered tools as well, dir_stats has none.
        _rig->backend.respond(
            "atom.list",
            listing({QVariantMap{{"atom_id", "word_count"},
                                 {"name", "字数统计"},
                                 {"description", "统计字数"},
                                 {"category", "text"}},
                     QVariantMap{
                         {"atom_id", "translate"}, {"name", "文本翻译"}, {"category", "translate"}},
                     QVariantMap{
                         {"atom_id", "dir_stats"}, {"name", "目录统计"}, {"category", "file"}}}));
        _rig->backend.respond("auto_tool.list", listing({QVariantMap{{"name", "batch_rename"}}}));
        // Only word_count has a schema, so its runner has a field to fill.
        _rig->backend.respond(
            "tool.list",
            listing(
                {QVariantMap{{"name", "word_count"},
                             {"title", "字数统计"},
                             {"parameters_schema",
                              QVariantMap{{"properties",
                                           QVariantMap{{"text", QVariantMap{{"type", "string"}}}}},
                                          {"required", QVariantList{"text"}}}}},
                 QVariantMap{{"name", "translate"}, {"title", "文本翻译"}}}));
        _rig->backend.respond("ai.chat", {{"ok", true}, {"result", QVariantMap{{"text", "好的"}}}});
        // An existing empty folder as the only root keeps file search from returning anything.
        const QString nowhere = _rig->dir.filePath("empty");
        QDir().mkpath(nowhere);
        LocalFileIndex::Config ic;
        ic.indexFile = _rig->dir.filePath("file_index.json");
        ic.roots = {nowhere};
        _index = new LocalFileIndex(ic);
        _fallback = new EverythingSearch({{nowhere}, 1, 50}, EverythingSystem::create());
        _shell = new platform::fake::FakeShell;
        _ops = new test::NullMiniWindowOps;
        _engine = new QQmlEngine;
        _warnings.clear();
        // Collected for the whole test and checked after every catalogue key has been opened.
        connect(_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors)
                _warnings << e.toString();
        });
        // Requests sent from the launcher go through the chat view model, whose intent
        // routing opens tools in the launcher.
        _chat = new ChatVm(_rig->client, TimerSource::system(), _engine);
        // Launcher text sent to chat goes to the chat view model, whose intent routing can open a
        // tool.
        MiniWindowDeps deps{*TimerSource::system(),
                            _rig->client,
                            *_index,
                            *_fallback,
                            *_shell,
                            *_ops,
                            _notifier,
                            _hotkeys,
                            [this](const QString& text, const QStringList&) { _chat->send(text); },
                            false};
        deps.chat = _chat;
        auto* services = new MiniWindowServices(deps, _engine);
        _engine->addImportPath("qrc:/qt/qml");
        // QML reads its strings through texts, loaded here for zh, matching the Chinese strings
        // the tests compare.
        _engine->rootContext()->setContextProperty("texts", SDelegate::load("zh", _engine));
        _engine->rootContext()->setContextProperty(MiniWindowServices::kContextName, services);
        _window = new QQuickWindow;
        // Sized to the expanded launcher so that tool screens have room to lay out.
        _window->resize(MiniWindow::kWidth, MiniWindow::kExpandedHeight);
        QQmlComponent component(_engine, QUrl("qrc:/qt/qml/Kestrova/Launcher.qml"));
        QObject* object = component.create();
        // On failure the component's errors become the failure message.
        QVERIFY2(object, qPrintable(component.errorString()));
        _launcher = qobject_cast<QQuickItem*>(object);
        _launcher->setParentItem(_window->contentItem());
        _launcher->setSize(_window->size());
        // The view model is found by objectName inside the launcher QML.
        _vm = _launcher->findChild<MiniWindow*>("miniWindow");
        QVERIFY(_vm);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }
    // The launcher goes before the window it is parented into and the engine that created it.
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
    }

    // Each key must show a loader item within a second, and that item's model must be the host's
    // current screen object, not a placeholder.
    void everyCatalogueKeyShowsAScreenWithinOneSecond() {
        QSignalSpy loaded(_vm, &MiniWindow::dynamicToolsLoaded);
        _vm->_loadDynamicTools();
        QVERIFY(loaded.wait(5000));
        QStringList keys;
        for (const mini::ToolRecord& r : _vm->catalogue())
            keys << r.nameKey;
        // Twenty built-in tools, the two atoms without a built-in twin and the generated tool.
        QCOMPARE(keys.size(), 23);
        // The generators are not catalogue entries but open like any key.
        keys << "entryGenTool"
             << "entryGenPipe";
        for (const QString& key : std::as_const(keys)) {
            _vm->_openTool(key);
            QElapsedTimer clock;
            clock.start();
            QQuickItem* screen = nullptr;
            // Polls every 10 ms for up to a second after opening the key.
            while (!(screen = shownScreen()) && clock.elapsed() < 1000)
                QTest::qWait(10);
            QVERIFY2(screen, qPrintable(key + " shows no screen (" + _vm->toolView() + ")"));
            // The QML screen's model must be the host's screen object itself.
            QVERIFY2(screen->property("model").value<QObject*>() == _vm->toolHost()->screen(),
                     qPrintable(key));
            QVERIFY(!item("toolPlaceholder")->isVisible());
        }
        // All warnings are reported at once, joined by newlines.
        QVERIFY2(_warnings.isEmpty(), qPrintable(_warnings.join('\n')));
    }

    // Files dropped on the launcher start the tool of their kind with them: both pictures are
    // in the compressor's list, not only the tool opened empty.
    void droppedFilesAreTheToolsInput() {
        // Two 8 by 8 PNG files are written into a temporary folder so the drop has real pictures.
        QTemporaryDir dir;
        QStringList paths;
        for (const char* name : {"a.png", "b.png"}) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            paths << dir.filePath(name);
            QVERIFY(picture.save(paths.last()));
        }
        // Dropped pictures choose the image compressor, which receives both files.
        _vm->dropFiles({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        QCOMPARE(_vm->activeKey(), QString("toolImgCompress"));
        QTRY_VERIFY(_vm->toolHost()->screen());
        // count is read from the screen object through its property once it has taken the files.
        QTRY_COMPARE(_vm->toolHost()->screen()->property("count").toInt(), 2);
    }

    // Built-in keys get their own QML, atoms with a schema the runner, atoms without a registered
    // tool and generated tools the browser, and the translate atom the AI text screen.
    void eachKindOfKeyGetsItsScreen() {
        QSignalSpy loaded(_vm, &MiniWindow::dynamicToolsLoaded);
        _vm->_loadDynamicTools();
        QVERIFY(loaded.wait(5000));
        const QList<QPair<QString, QString>> expected{{"entryGenTool", "GenerateToolScreen.qml"},
                                                      {"toolWebshot", "WebScreenshotScreen.qml"},
                                                      {"toolOcr", "OcrScreen.qml"},
                                                      {"toolPdf2word", "PdfToWordScreen.qml"},
                                                      {"word_count", "CraftToolRunScreen.qml"},
                                                      {"dir_stats", "BrowserScreen.qml"},
                                                      {"batch_rename", "BrowserScreen.qml"},
                                                      {"translate", "AiTextToolScreen.qml"}};
        for (const auto& [key, qml] : expected) {
            _vm->_openTool(key);
            QVERIFY2(_vm->toolHost()->source().toString().endsWith(qml), qPrintable(key));
        }
        // The catalogue shows the atoms under their names, the translate atom not at all.
        QStringList names;
        for (const mini::ToolRecord& r : _vm->catalogue())
            names << mini::toolName(r);
        QVERIFY(names.contains("字数统计") && names.contains("目录统计"));
        QVERIFY(!names.contains("文本翻译") && !names.contains("translate") &&
                !names.contains("word_count"));
        // Tabs and the runner show a backend tool by its name, never its id.
        _vm->_openTool("word_count");
        QCOMPARE(_vm->activeTitle(), QString("字数统计"));
        QStringList labels;
        for (const QVariant& tab : _vm->tabs())
            labels << tab.toMap().value("label").toString();
        QVERIFY(labels.contains("字数统计") && !labels.contains("word_count"));
        QCOMPARE(_vm->toolHost()->screen()->property("title").toString(), QString("字数统计"));
        // The backend's pages are served on its HTTP port.
        _vm->_openTool("dir_stats");
        QCOMPARE(_vm->toolHost()->screen()->property("currentAddress").toString(),
                 QString("http://127.0.0.1:18999/builtin/dir_stats"));
        _vm->_openTool("batch_rename");
        QCOMPARE(_vm->toolHost()->screen()->property("currentAddress").toString(),
                 QString("http://127.0.0.1:18999/tool/batch_rename"));
        // Offscreen there is no web view to be had: the page says so and offers the browser.
        QQuickItem* fallback = nullptr;
        // The fallback item appears only once the browser screen has loaded, hence the wait.
        QTRY_VERIFY((fallback = _launcher->findChild<QQuickItem*>("browserFallback")) &&
                    fallback->isVisible());
        // Called by name as QML would call it; it opens the page's current address through the
        // shell.
        QMetaObject::invokeMethod(_vm->toolHost()->screen(), "openInSystemBrowser");
        QCOMPARE(_shell->calls.back().kind, std::string("open"));
        QCOMPARE(_shell->calls.back().path,
                 std::string("http://127.0.0.1:18999/tool/batch_rename"));
    }

    // Before the catalogue loads, an unknown key shows its key as the title with a loading text;
    // once loading ends it turns to not found and no screen is shown.
    void anUnknownKeySpinsOnlyUntilTheCatalogueHasLoaded() {
        _vm->_openTool("no_such_tool");
        QVERIFY(item("toolPlaceholder")->isVisible());
        QCOMPARE(item("toolPlaceholderTitle")->property("text").toString(),
                 QString("no_such_tool"));
        QCOMPARE(item("toolPlaceholderText")->property("text").toString(),
                 QString("正在加载工具..."));
        QTRY_COMPARE(item("toolPlaceholderText")->property("text").toString(),
                     QString("未找到该工具"));
        QVERIFY(_vm->toolMissing());
        QVERIFY(!shownScreen());
    }

    // The function pages draw their own screens; one the launcher has no screen for never
    // spins: it says so at once.
    void aFunctionPageWithoutItsScreenSaysSoAtOnce() {
        // These pages are drawn by the launcher's list page, so the placeholder stays hidden.
        for (const char* page : {"skills", "pipeline", "automation"}) {
            _vm->_openFunc(page);
            QVERIFY2(item("listPage")->isVisible(), page);
            QVERIFY(!item("toolPlaceholder")->isVisible());
        }
        _vm->_openFunc("settings");
        QVERIFY(item("settingsPage")->isVisible());
        QVERIFY(!item("toolPlaceholder")->isVisible());
        // An unknown page shows the placeholder with its final text at once, without a loading
        // phase.
        _vm->_openFunc("nosuchpage");
        QVERIFY(item("toolPlaceholder")->isVisible());
        QCOMPARE(item("toolPlaceholderText")->property("text").toString(),
                 QString("此页面在本版本中尚未提供"));
    }

    // At confidence 0.7 or above the atom hint opens a tab; at 0.69 the request becomes a chat
    // turn. A hint maps to a built-in key where one exists (translate, json_format), else to the
    // atom itself.
    void aConfidentlyRoutedRequestOpensItsToolAsATab_data() {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("atom");
        QTest::addColumn<QString>("tab"); // empty: no tab, a chat turn instead
        QTest::newRow("translate atom") << 0.9 << "translate"
                                        << "toolAiTranslate";
        QTest::newRow("just sure enough") << 0.7 << "json_format"
                                          << "toolJsonFmt";
        QTest::newRow("atom with a runner") << 0.85 << "word_count"
                                            << "word_count";
        QTest::newRow("not sure") << 0.69 << "translate"
                                  << "";
    }
    void aConfidentlyRoutedRequestOpensItsToolAsATab() {
        QFETCH(double, confidence);
        QFETCH(QString, atom);
        QFETCH(QString, tab);
        // The catalogue must be loaded before routing, so the hint can be matched to a key.
        QSignalSpy loaded(_vm, &MiniWindow::dynamicToolsLoaded);
        _vm->_loadDynamicTools();
        QVERIFY(loaded.wait(5000));
        _rig->backend.respond("intent.route", {{"ok", true},
                                               {"intent", "文本翻译"},
                                               {"confidence", confidence},
                                               {"atom_hint", atom}});
        _rig->backend.respond("chat.send", {{"ok", true}, {"reply", "好的"}});
        // Input is typed first and then submitted, as in the launcher.
        _vm->_onInput("请帮我翻译一下这段文字");
        _vm->_submit("请帮我翻译一下这段文字");
        // Below the threshold the text is sent as chat and no tab opens.
        if (tab.isEmpty()) {
            QTRY_VERIFY(!_rig->backend.requestsFor("chat.send").isEmpty());
            QVERIFY(_vm->tabs().isEmpty());
            return;
        }
        QTRY_COMPARE(_vm->activeKey(), tab);
        QCOMPARE(_vm->view(), WView::tool);
        QVERIFY(_vm->toolHost()->screen());
        // Opening the tool clears the pending intent match and adds a chat message naming the
        // intent.
        QVERIFY(!_chat->intentMatch().has_value());
        QCOMPARE(_chat->messages().last().text, QString("已为您打开工具：文本翻译"));
    }

    // Enter on a search hit opens the tool locally; intent routing is never asked.
    void enterOnAToolsNameOpensItsTab() {
        _vm->_onInput("json");
        QTRY_VERIFY(!_vm->searching());
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QTRY_COMPARE(_vm->activeKey(), QString("toolJsonFmt"));
        QVERIFY(_rig->backend.requestsFor("intent.route").isEmpty());
        // A click on a tool row opens it the same way.
        _vm->_onInput("Ocr");
        QTRY_VERIFY(!_vm->searching());
        // Rows are searched by key, since their order is not fixed here.
        const QVariantList rows = _vm->results()->rows();
        int ocrRow = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).toMap().value("key").toString() == "toolOcr")
                ocrRow = i;
        QVERIFY(ocrRow >= 0);
        _vm->activateRow(ocrRow);
        QCOMPARE(_vm->activeKey(), QString("toolOcr"));
        QVERIFY(_vm->toolHost()->screen());
    }

    // What one screen hands to another tool reaches it also when that tool's tab is already
    // the one shown: each handing-over makes its screen anew; opening it plainly keeps it.
    void handedInputReachesAnOpenTab() {
        // Each hand-over with input builds a new screen in the same single tab.
        _vm->_openToolWith("toolAiTranslate", {{"text", "第一"}});
        QObject* first = _vm->toolHost()->screen();
        QVERIFY(first);
        _vm->_openToolWith("toolAiTranslate", {{"text", "第二"}});
        QObject* second = _vm->toolHost()->screen();
        QVERIFY(second && second != first);
        QCOMPARE(_vm->tabs().size(), 1);
        // A plain open after a hand-over still builds a new screen, without the handed text; a
        // second plain open keeps it.
        _vm->_openTool("toolAiTranslate");
        QObject* plain = _vm->toolHost()->screen();
        QVERIFY(plain != second);
        _vm->_openTool("toolAiTranslate");
        QCOMPARE(_vm->toolHost()->screen(), plain);
    }

    // Drives the generator through its QML items: typing into the description field updates the
    // screen's description, and the button sends the request.
    void theGeneratorRunsFromItsFieldAndButton() {
        _rig->backend.respond("auto_tool.generate", {{"ok", true}, {"status", "accepted"}});
        _vm->_openTool("entryGenTool");
        QQuickItem* screen = nullptr;
        QTRY_VERIFY((screen = shownScreen()) != nullptr);
        // Scene coordinates of an item's centre, where the window-level mouse clicks land.
        auto centre = [](QQuickItem* i) {
            return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        };
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = _launcher->findChild<QQuickItem*>("genDescription")) != nullptr);
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre(field));
        // Offscreen, a click does not move the keyboard focus into the field: ask for it.
        auto* area = field->childItems().value(0);
        QVERIFY(area);
        area->forceActiveFocus();
        QTRY_VERIFY(area->hasActiveFocus());
        // One key click per character of the description.
        for (const char c : QByteArray("batch rename files"))
            QTest::keyClick(_window, c);
        QCOMPARE(_vm->toolHost()->screen()->property("description").toString(),
                 QString("batch rename files"));
        QQuickItem* button = _launcher->findChild<QQuickItem*>("genButton");
        QVERIFY(button);
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre(button));
        QTRY_COMPARE(_rig->backend.requestsFor("auto_tool.generate").size(), 1);
        // The accepted reply puts the screen into its waiting state.
        QTRY_VERIFY(_vm->toolHost()->screen()->property("waiting").toBool());
    }

    // Typing in the launcher drops the tool screen; opening the tool again builds a new one with
    // an empty description.
    void typingLeavesTheScreenAndReturningMakesItAfresh() {
        _vm->_openTool("entryGenTool");
        QObject* first = _vm->toolHost()->screen();
        QVERIFY(first);
        first->setProperty("description", "批量重命名");
        _vm->_onInput("x");
        QVERIFY(!_vm->toolHost()->screen());
        _vm->_onInput("");
        _vm->_openTool("entryGenTool");
        QObject* second = _vm->toolHost()->screen();
        QVERIFY(second);
        QCOMPARE(second->property("description").toString(), QString());
    }
};

// Provides main() for this test object.
QTEST_MAIN(TstToolScreensView)
#include "tst_tool_screens_view.moc"
