/*
 * Checks the launcher's tool catalogue in two layers. The first is `mini::buildDynamicCatalogue`,
 * which merges three optional backend listings (atom tools, generated tools, registered tools)
 * with the built-in tools. The second is the `MiniWindow` that fetches those listings over a
 * scripted backend and shows the result in its model, app panel and all-tools page. `init` builds
 * fresh dependencies for every test. Each test scripts the backend before `makeVm` and calls
 * `load` to wait for the asynchronous rebuild. `cleanup` deletes the window before the services
 * and dependencies it holds references to.
 */
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "mini_dynamic_tools.h"
#include "mini_tool_views.h"
#include "mini_window.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/launcher_support.h"
#include "support/manual_timer_source.h"
#include "support/test_env.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::FakeBackend;

namespace {

// Collects each record's `nameKey` in catalogue order, so a whole catalogue can be compared as a
// list of keys.
QStringList keysOf(const QList<mini::ToolRecord>& records) {
    QStringList out;
    for (const mini::ToolRecord& r : records)
        out.append(r.nameKey);
    return out;
}

// Reads one string field from each entry. An entry that is not a map, or lacks the field, yields
// an empty string, so the list keeps one item per entry and positions stay comparable.
QStringList field(const QVariantList& list, const char* name) {
    QStringList out;
    for (const QVariant& v : list)
        out.append(v.toMap().value(QLatin1String(name)).toString());
    return out;
}

// The chips expected when no listing adds a category: `catAll` first, then the built-in categories
// in ascending order. The other expectations keep that rule, with new categories sorted in among
// these.
const QStringList kBuiltInChips{"catAll", "catAI", "catDoc", "catImage", "catNetwork", "catSystem"};

// Shapes a successful listing answer. The items are taken as a `QVariant` so malformed rows can
// pass text, maps or null as the items.
QVariantMap listing(const QVariant& items) {
    return {{"ok", true}, {"items", items}};
}

} // namespace

// Each test gets its own backend rig, manual clock, shell, window operations and file search. The
// notifier and hotkey registry live as plain members for the whole run.
class TstMiniTools : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // These raw pointers are created in `init` and deleted in `cleanup`. They are handed to the
    // window by reference, so they must outlive it.
    test::ManualTimerSource* _clock = nullptr;
    platform::fake::FakeShell* _shell = nullptr;
    test::NullMiniWindowOps* _ops = nullptr;
    LocalFileIndex* _index = nullptr;
    EverythingSearch* _fallback = nullptr;
    // The settings page's announcements and the host's hotkeys, as the main process hands them
    // over.
    SettingsNotifier _notifier;
    HotkeyRegistry _hotkeys;
    // The window is built from a reference to these services, so they are reset only after the
    // window is deleted.
    std::unique_ptr<MiniWindowServices> _services;
    MiniWindow* _vm = nullptr;

    // Builds the services from the fixture's dependencies with no submit handler, then starts the
    // window. It is called only after `scriptBackendTools`, so any listing request the window
    // sends finds its answers already in place.
    void makeVm() {
        _services = std::make_unique<MiniWindowServices>(MiniWindowDeps{*_clock,
                                                                        _rig->client,
                                                                        *_index,
                                                                        *_fallback,
                                                                        *_shell,
                                                                        *_ops,
                                                                        _notifier,
                                                                        _hotkeys,
                                                                        {},
                                                                        false});
        _vm = new MiniWindow(*_services, nullptr);
        _vm->start();
    }
    // Scripts one answer per listing call with deliberate overlaps. `dir_list` appears both as an
    // atom and as a registered tool, and `toolOcr` repeats a built-in key. The atom descriptions
    // come once under `desc` and once under `description`. Loading yields 20 built-ins plus 4 new
    // rows: the repeated `toolOcr` adds none and the second `dir_list` adds no row.
    void scriptBackendTools() {
        _rig->backend.respond(
            "atom.list",
            listing(QVariantList{
                QVariantMap{{"name", "dir_list"}, {"category", "catFile"}, {"desc", "列出目录"}},
                QVariantMap{{"name", "toolOcr"}, {"desc", "duplicate of a built-in"}},
                QVariantMap{{"name", "zip_extract"}, {"description", "解压"}}}));
        _rig->backend.respond("auto_tool.list",
                              listing(QVariantList{QVariantMap{{"name", "我的工具"}}}));
        _rig->backend.respond(
            "tool.list",
            listing(QVariantList{
                QVariantMap{{"name", "dir_list"},
                            {"parameters_schema", QVariantMap{{"type", "object"}}}},
                QVariantMap{
                    {"name", "csv_merge"}, {"category", "catData"}, {"description", "合并表格"}}}));
    }
    // The spy is attached before the load starts so a quickly emitted signal is not missed. The
    // five-second wait covers the round trips to the rig's backend.
    void load() {
        QSignalSpy loaded(_vm, &MiniWindow::dynamicToolsLoaded);
        _vm->_loadDynamicTools();
        QVERIFY(loaded.wait(5000));
    }

private slots:
    // A failing rig start aborts the test before any dependency is created, so `cleanup` then
    // deletes null pointers only.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = new test::ManualTimerSource;
        _shell = new platform::fake::FakeShell;
        _ops = new test::NullMiniWindowOps;
        // Nothing is searched here: an empty folder for the file search.
        const QString nowhere = _rig->dir.filePath("empty");
        // The root is created so the index and the fallback search get an existing, empty folder.
        QDir().mkpath(nowhere);
        LocalFileIndex::Config ic;
        ic.indexFile = _rig->dir.filePath("file_index.json");
        ic.roots = {nowhere};
        _index = new LocalFileIndex(ic);
        _fallback = new EverythingSearch({{nowhere}, 1, 50}, EverythingSystem::create());
    }
    // Deletes in reverse order of use: the window first, then the services it references, then the
    // dependencies the services were built from, and the rig last because the client belongs to
    // it.
    void cleanup() {
        delete _vm;
        _vm = nullptr;
        _services.reset();
        delete _fallback;
        delete _index;
        delete _ops;
        delete _shell;
        delete _clock;
        _rig.reset();
    }

    // ---- the rebuild itself ---------------------------------------------------------------

    void garbageListingsLeaveTheBuiltInCatalogue_data() {
        QTest::addColumn<QVariant>("response"); // invalid: the call failed
        QTest::newRow("no answer") << QVariant();
        QTest::newRow("no items") << QVariant(QVariantMap{{"ok", true}});
        QTest::newRow("items is text") << QVariant(QVariantMap{{"items", "dir_list"}});
        QTest::newRow("items is a map")
            << QVariant(QVariantMap{{"items", QVariantMap{{"name", "x"}}}});
        QTest::newRow("items is null")
            << QVariant(QVariantMap{{"items", QVariant::fromValue(nullptr)}});
        QTest::newRow("items not maps") << QVariant(
            listing(QVariantList{"a", 5, QVariantList{"b"}, QVariant::fromValue(nullptr)}));
        QTest::newRow("names missing or not text")
            << QVariant(listing(QVariantList{QVariantMap{{"desc", "x"}}, QVariantMap{{"name", ""}},
                                             QVariantMap{{"name", QVariantMap{{"a", 1}}}},
                                             QVariantMap{{"name", QVariantList{"x"}}}}));
        // A built-in name is ignored entirely, so its odd category `catOdd` must not show up among
        // the chips either.
        QTest::newRow("only built-in names") << QVariant(
            listing(QVariantList{QVariantMap{{"name", "toolJsonFmt"}, {"category", "catOdd"}}}));
    }
    // Every bad answer is tried in each of the three listing positions in turn, with the other two
    // absent, so each source must reject it on its own.
    void garbageListingsLeaveTheBuiltInCatalogue() {
        QFETCH(QVariant, response);
        std::optional<QVariantMap> r;
        if (response.isValid())
            r = response.toMap();
        for (int which = 0; which < 3; ++which) {
            const mini::DynamicCatalogue c = mini::buildDynamicCatalogue(
                which == 0 ? r : std::nullopt, which == 1 ? r : std::nullopt,
                which == 2 ? r : std::nullopt);
            QCOMPARE(c.records, mini::builtInCatalogue());
            QCOMPARE(c.categories, kBuiltInChips);
        }
    }

    // Feeds one listing of each kind with repeats inside and across them, to check the order of
    // appended rows, the defaults each source fills in, and which repeat wins.
    void listingsAppendInOrderWithTheirDefaults() {
        const mini::DynamicCatalogue c = mini::buildDynamicCatalogue(
            listing(QVariantList{
                QVariantMap{{"name", "dir_list"}, {"category", "catFile"}, {"desc", "列出目录"}},
                QVariantMap{{"name", "x"}, {"description", "D"}},
                QVariantMap{{"name", "y"}, {"desc", ""}},
                QVariantMap{{"name", "x"}, {"desc", "second x"}}}),
            listing(QVariantList{QVariantMap{{"name", "gen1"}, {"category", "ignored"}},
                                 QVariantMap{{"name", "y"}}}),
            listing(QVariantList{
                QVariantMap{{"name", "dir_list"}, {"title", "列目录"}},
                QVariantMap{{"name", "t2"}, {"category", "catNet2"}, {"description", "d2"}},
                QVariantMap{{"name", "t3"}}}));
        // The built-in catalogue holds 20 records, so new rows start at index 20.
        const QList<mini::ToolRecord> added = c.records.mid(20);
        QCOMPARE(c.records.mid(0, 20), mini::builtInCatalogue());
        // Atom rows and generated rows default to `catAI` with colour 4, and registered tools to
        // `catSystem` with colour 1. A generated row's category is ignored (`gen1` keeps `catAI`),
        // and its description becomes `toolAiWrite`. An empty `desc`, as for `y`, is replaced by
        // the category key. The second `x` and the generated `y` are dropped because their names
        // were already listed, and the registered `dir_list` adds no row.
        const QList<mini::ToolRecord> expected{
            {"catFile", 4, "列出目录", "dir_list", "folder_open"},
            {"catAI", 4, "D", "x", "build"},
            {"catAI", 4, "catAI", "y", "build"},
            {"catAI", 4, "toolAiWrite", "gen1", "build"},
            {"catNet2", 1, "d2", "t2", "build"},
            {"catSystem", 1, "", "t3", "build"},
        };
        QCOMPARE(added, expected);
        // `catAll` stays first and the rest are sorted. `catFile` and `catNet2` come from the
        // listings, while `ignored` never appears because generated rows keep `catAI`.
        QCOMPARE(c.categories, (QStringList{"catAll", "catAI", "catDoc", "catFile", "catImage",
                                            "catNet2", "catNetwork", "catSystem"}));
        // Every registered tool keeps its whole item, also when its name was already listed.
        QCOMPARE(c.details.keys(), (QStringList{"dir_list", "t2", "t3"}));
        // The whole item is kept, including fields the record itself does not carry, such as
        // `title`.
        QCOMPARE(c.details.value("dir_list").toMap().value("title").toString(), QString("列目录"));
    }

    // ---- through the launcher and the backend ---------------------------------------------

    void loadingRebuildsTheCatalogueFromTheBackend() {
        scriptBackendTools();
        makeVm();
        ToolCatalogue* model = _vm->toolCatalogue();
        // The tester checks the model's consistency on every change the rebuild makes and fails
        // the test through QtTest.
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(model, &ToolCatalogue::countChanged);
        QCOMPARE(model->rowCount(), 20);
        load();
        // The whole rebuild announces a count change once, not once per added row.
        QCOMPARE(counted.size(), 1);
        QCOMPARE(model->rowCount(), 24);
        // The rows as the panel, the menu and the all-tools page read them.
        const QModelIndex first = model->index(0), atom = model->index(20);
        QCOMPARE(model->data(first, ToolCatalogue::NameRole).toString(), QString("图片压缩"));
        QCOMPARE(model->data(first, ToolCatalogue::IconRole).toString(), QString("compress"));
        QCOMPARE(model->data(atom, ToolCatalogue::KeyRole).toString(), QString("dir_list"));
        QCOMPARE(model->data(atom, ToolCatalogue::IconRole).toString(), QString("folder_open"));
        // The same atom row gives `folder_open` as its icon but the generic `build` for the panel.
        QCOMPARE(model->data(atom, ToolCatalogue::PanelIconRole).toString(), QString("build"));
        QCOMPARE(model->data(atom, ToolCatalogue::CategoryRole).toString(), QString("catFile"));
        QCOMPARE(model->roleNames().value(ToolCatalogue::TintRole), QByteArray("tint"));
        QCOMPARE(keysOf(_vm->catalogue()).mid(20),
                 (QStringList{"dir_list", "zip_extract", "我的工具", "csv_merge"}));
        QCOMPARE(_vm->categories(), (QStringList{"catAll", "catAI", "catData", "catDoc", "catFile",
                                                 "catImage", "catNetwork", "catSystem"}));
        // Positions 20 and 21 are the first two atom rows: `dir_list` and `zip_extract` each carry
        // their own menu icon.
        QCOMPARE(field(_vm->menuTools(), "icon").mid(20, 2),
                 (QStringList{"folder_open", "unarchive_outlined"}));
        // The tool body for each kind of key: a built-in tool its own screen, a generated tool
        // its page on the backend, an atom the backend lists without an id (so without a page)
        // the AI page.
        const QList<QPair<QString, QString>> views{
            {"toolWebshot", "builtIn"}, {"entryGenTool", "builtIn"},
            {"dir_list", "runner"},     {"我的工具", "toolPage"},
            {"zip_extract", "aiTool"},  {"entryAllTools", "allTools"},
            {"__browser__", "browser"}, {"entryWorkflow", "workflow"},
            {"not_yet", "placeholder"}};
        // Each key is opened in turn and the view the window picked for its body is compared. The
        // last key, `not_yet`, is in no catalogue and gets the placeholder.
        for (const auto& [key, view] : views) {
            _vm->_openTool(key);
            QCOMPARE(_vm->toolView(), view);
        }
        // With no record for `not_yet`, the title falls back to the key itself.
        QCOMPARE(_vm->activeTitle(), QString("not_yet"));
    }

    // A key the catalogue lacks may name a tool generated since the last load, so opening one
    // fetches the listings again. Keys that are already known, built-in or loaded, do not.
    void anUnknownToolKeyReloadsTheCatalogue() {
        scriptBackendTools();
        makeVm();
        load();
        QCOMPARE(_rig->backend.requestsFor("atom.list").size(), 1);
        _vm->_openTool("toolOcr");
        _vm->_openTool("csv_merge");
        // The short wait gives any stray reload time to reach the backend before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(_rig->backend.requestsFor("atom.list").size(), 1);
        QSignalSpy loaded(_vm, &MiniWindow::dynamicToolsLoaded);
        _vm->_openTool("just_generated");
        QVERIFY(loaded.wait(5000));
        QCOMPARE(_rig->backend.requestsFor("atom.list").size(), 2);
        // A reload fetches every listing again, not only the atom listing.
        QCOMPARE(_rig->backend.requestsFor("tool.list").size(), 2);
    }

    // With the backend stopped every listing call fails. `load` still returns because the window
    // announces the end of loading anyway, and it keeps the built-in catalogue.
    void aBackendThatIsDownKeepsTheBuiltInCatalogue() {
        _rig->backend.stop();
        makeVm();
        load();
        QCOMPARE(_vm->catalogue(), mini::builtInCatalogue());
        QCOMPARE(_vm->categories(), kBuiltInChips);
    }

    // Three kinds of bad answer: an error object, items given as text, and a list under `result`
    // instead of `items`. Each is rejected, and no details are stored.
    void aBackendAnsweringGarbageKeepsTheBuiltInCatalogue() {
        _rig->backend.respond("atom.list", {{"error", QVariantMap{{"message", "boom"}}}});
        _rig->backend.respond("auto_tool.list", {{"ok", true}, {"items", "nonsense"}});
        _rig->backend.respond("tool.list", {{"result", QVariantList{1, 2}}});
        makeVm();
        load();
        QCOMPARE(_vm->catalogue(), mini::builtInCatalogue());
        QCOMPARE(_vm->categories(), kBuiltInChips);
        QVERIFY(_vm->dynamicToolDetails().isEmpty());
    }

    // ---- app panel and all-tools page -----------------------------------------------------

    void panelViewsListTheirTools() {
        scriptBackendTools();
        makeVm();
        load();
        _vm->toggleAppPanel();
        QVERIFY(_vm->appPanelOpen());
        QCOMPARE(_vm->panelView(), QString("all"));
        QCOMPARE(_vm->panelTitle(), QString("全部工具"));
        QCOMPARE(_vm->panelTools().size(), _vm->catalogue().size());
        QCOMPARE(_vm->panelCountText(), QString("24 个工具"));
        // The panel knows only the built-in icons.
        QCOMPARE(field(_vm->panelTools(), "icon").first(), QString("compress"));
        QCOMPARE(field(_vm->panelTools(), "icon").at(20), QString("build"));
        QCOMPARE(field(_vm->panelViews(), "title"),
                 (QStringList{"全部工具", "最近使用", "最近使用工具"}));
        QCOMPARE(field(_vm->panelActions(), "act"),
                 (QStringList{"gen", "genpipe", "workflow", "func:automation", "func:pipeline",
                              "func:skills", "settings", "chat"}));

        // The pinned view lists exactly `mini::pinnedTools()`, six keys here. An unknown view name
        // is ignored and the current view is kept.
        _vm->setPanelView("pinned");
        QCOMPARE(_vm->panelTitle(), QString("最近使用工具"));
        QCOMPARE(field(_vm->panelTools(), "key"), mini::pinnedTools());
        QCOMPARE(_vm->panelCountText(), QString("6 个工具"));
        _vm->setPanelView("bogus");
        QCOMPARE(_vm->panelView(), QString("pinned"));

        // A card opens its tool and closes the panel; the recent view starts with it.
        _vm->_openTool("csv_merge");
        QVERIFY(!_vm->appPanelOpen());
        _vm->_openTool("gone_tool");
        _vm->toggleAppPanel();
        // Reopening the panel starts again on the all-tools view, whichever view was shown before.
        QCOMPARE(_vm->panelView(), QString("all"));
        _vm->setPanelView("recent");
        QCOMPARE(_vm->panelTitle(), QString("最近使用"));
        // Newest first: the two keys opened here, then the three recent tools that were listed
        // before either was opened.
        QCOMPARE(field(_vm->panelTools(), "key"),
                 (QStringList{"gone_tool", "csv_merge", "toolAiTranslate", "toolJsonFmt",
                              "toolSpeedTest"}));
        // A key the catalogue does not know shows as an AI tool.
        const QVariantMap unknown = _vm->panelTools().first().toMap();
        QCOMPARE(unknown.value("name").toString(), QString("gone_tool"));
        QCOMPARE(unknown.value("desc").toString(), QString("AI"));
        QCOMPARE(unknown.value("cat").toString(), QString("catAI"));
        QCOMPARE(unknown.value("color").toInt(), 4);
        // The second recent row, `csv_merge`, carries the description from its registered listing.
        QCOMPARE(field(_vm->panelTools(), "desc").at(1), QString("合并表格"));
    }

    // Opening the panel alone takes the window out of its compact bar. Running an action closes
    // the panel before acting on it.
    void panelActionsCloseThePanelAndDispatch() {
        makeVm();
        _vm->toggleAppPanel();
        QVERIFY(!_vm->compact());
        _vm->runPanelAction("func:skills");
        QVERIFY(!_vm->appPanelOpen());
        QCOMPARE(_vm->view(), WView::func);
        QCOMPARE(_vm->activeKey(), QString("entrySkills"));
        _vm->toggleAppPanel();
        _vm->runPanelAction("settings");
        QCOMPARE(_vm->activeTitle(), QString("设置"));
        // The skills tab stays open beside the settings tab, so two tabs remain.
        QCOMPARE(_vm->tabs().size(), 2);
    }

    // The page starts on `catAll`, showing every catalogue row. A loaded category without a label
    // of its own shows its raw key, as `catData` does next to the labelled first two chips.
    void allToolsPageFiltersByCategory() {
        scriptBackendTools();
        makeVm();
        load();
        _vm->_openTool("entryAllTools");
        QCOMPARE(_vm->toolView(), QString("allTools"));
        QCOMPARE(_vm->categoryTools().size(), _vm->catalogue().size());
        QCOMPARE(field(_vm->categoryChips(), "label").mid(0, 3),
                 (QStringList{"全部", "AI", "catData"}));
        _vm->setAllToolsCategory("catDoc");
        QCOMPARE(field(_vm->categoryTools(), "key"),
                 (QStringList{"toolPdf2word", "toolDocSummary", "toolExcel", "toolJsonFmt"}));
        // Exactly one chip is selected. A boolean `true` reads back as the text "true" through
        // `field`.
        QCOMPARE(field(_vm->categoryChips(), "selected").count("true"), 1);
        // A category that has no chip is ignored and the selection stays on `catDoc`.
        _vm->setAllToolsCategory("catNowhere");
        QCOMPARE(_vm->allToolsCategory(), QString("catDoc"));
        _vm->setAllToolsCategory("catData");
        QCOMPARE(field(_vm->categoryTools(), "key"), QStringList{"csv_merge"});
        // A reload whose categories no longer hold the selected one falls back to every tool.
        _rig->backend.respond("tool.list", listing(QVariantList{}));
        load();
        QCOMPARE(_vm->allToolsCategory(), QString("catAll"));
    }
};

// Runs every private slot of the fixture, each between `init` and `cleanup`.
QTEST_MAIN(TstMiniTools)
#include "tst_mini_tools.moc"
