// The workbench's view models against the fake backend, with time moved by hand: the frame
// (pages, sidebar, maximise, menu, flash tips, preferences loaded once, tool pages from intent
// routing and the HTTP port file), the toolbox, the knowledge dialog and the list pages in
// their loading, empty, error and filled states.
#include "app/viewmodel/chat_vm.h"
#include "backend_list_page.h"
#include "browser_page.h"
#include "flash_tips.h"
#include "knowledge_dialog.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "toolbox_page.h"
#include "workbench_frame.h"
#include "workbench_geometry.h"

#include <QFile>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

// Reads one key from each map in the list as a string, so booleans compare as "true"/"false" and
// missing keys as empty strings.
QStringList field(const QVariantList& list, const char* key) {
    QStringList out;
    for (const QVariant& v : list)
        out << v.toMap().value(QLatin1String(key)).toString();
    return out;
}

} // namespace

// Each test gets a fresh rig, clock and fake shell. The window is simulated: geometry lives in
// `_geometry`, and every window action is logged to `_windowCalls`.
class TstWorkbench : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    // Notices delivered through the callback that `flash()` returns.
    QStringList _flashes;
    // The window actions performed, in order, so menu tests can check exactly which ones ran.
    QStringList _windowCalls;
    // The window's current rectangle. `init` resets it, so restore tests can expect these exact
    // numbers back.
    QRect _geometry{100, 100, 1100, 720};
    // Read through `acceptsIntents` each time it is asked; the intent test flips it to decide
    // whether the frame may take a match.
    bool _acceptIntents = true;

    // Builds the frame's dependencies. Window callbacks read and write the test's state, and
    // `chat` may be null when no test needs it.
    WorkbenchDeps deps(ChatVm* chat = nullptr) {
        WorkbenchDeps d{_rig->client, *_clock, *_shell, chat};
        d.window.geometry = [this] {
            return _geometry;
        };
        d.window.setGeometry = [this](const QRect& r) {
            _geometry = r;
            _windowCalls << QStringLiteral("setGeometry");
        };
        // A fixed work area, which is the rectangle a maximise must produce.
        d.window.workArea = [] {
            return QRect(0, 30, 1920, 1050);
        };
        d.window.minimize = [this] {
            _windowCalls << QStringLiteral("minimize");
        };
        d.window.backToCapsule = [this] {
            _windowCalls << QStringLiteral("capsule");
        };
        d.window.quit = [this] {
            _windowCalls << QStringLiteral("quit");
        };
        d.acceptsIntents = [this] {
            return _acceptIntents;
        };
        return d;
    }
    // Returns a callback that appends each notice to `_flashes`.
    BackendListPage::Flash flash() {
        return [this](const QString& t) {
            _flashes << t;
        };
    }
    QString lastFlash() const { return _flashes.isEmpty() ? QString() : _flashes.last(); }
    int calls(const QString& method) const { return int(_rig->backend.requestsFor(method).size()); }

private slots:
    // Resets every field, since the same object runs all the tests.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _flashes.clear();
        _windowCalls.clear();
        _geometry = QRect(100, 100, 1100, 720);
        _acceptIntents = true;
    }
    // Releases the shell, clock and rig in reverse order of creation.
    void cleanup() {
        _shell.reset();
        _clock.reset();
        _rig.reset();
    }

    // ---- frame -----------------------------------------------------------------------------

    void opensOnAutomationAndSwitchesPages() {
        // A new frame starts on index 1, the automation page.
        WorkbenchFrame frame(deps());
        QCOMPARE(frame.pageIndex(), 1);
        QCOMPARE(frame.pageLabel(), QString("自动化"));
        QVERIFY(!frame.sidebarCollapsed());
        QCOMPARE(field(frame.navEntries(), "label"),
                 (QStringList{"工具箱", "自动化", "流水线", "技能", "设备联动", "设置"}));
        const QStringList titles{"工具箱", "自动化", "流水线", "技能", "设备联动", "设置"};
        // Visits every page and ends on index 1, so the next check shows that the invalid
        // selections that follow change nothing.
        for (int i : {0, 2, 3, 4, 5, 1}) {
            frame.selectPage(i);
            QCOMPARE(frame.pageIndex(), i);
            QCOMPARE(frame.pageLabel(), titles.at(i));
        }
        // Out-of-range indexes are ignored, and the index stays at 1.
        frame.selectPage(6);
        frame.selectPage(-1);
        QCOMPARE(frame.pageIndex(), 1);
        // Every page of the sidebar is in this version.
        QCOMPARE(frame.pageAvailable(1), true);
        QCOMPARE(frame.pageAvailable(5), true);
        // Any index past the last sidebar entry is unavailable.
        QCOMPARE(frame.pageAvailable(6), false);
        QVERIFY(frame.pageAvailable(0) && frame.pageAvailable(2) && frame.pageAvailable(4));
        frame.toggleSidebar();
        QVERIFY(frame.sidebarCollapsed());
        frame.toggleSidebar();
        QVERIFY(!frame.sidebarCollapsed());
    }

    void maximiseRestoresTheSavedGeometryAndTheMenuFollows() {
        WorkbenchFrame frame(deps());
        // The empty label is the separator between the window entries and quit.
        QCOMPARE(field(frame.menuEntries(), "label"),
                 (QStringList{"最小化", "最大化", "回到胶囊", "", "退出青梭"}));
        // Maximising saves the current geometry, takes the work area, and relabels the menu's
        // second entry as "还原".
        frame.runMenu("max");
        QVERIFY(frame.maximised());
        QCOMPARE(_geometry, QRect(0, 30, 1920, 1050));
        QCOMPARE(field(frame.menuEntries(), "label").at(1), QString("还原"));
        // Restoring puts back the geometry saved before maximising.
        frame.toggleMaximize();
        QVERIFY(!frame.maximised());
        QCOMPARE(_geometry, QRect(100, 100, 1100, 720));
        // Maximised by the system on a fresh screen: restoring has no saved geometry, so it
        // only clears the flag.
        WorkbenchFrame fresh(deps());
        fresh.setMaximisedBySystem(true);
        _windowCalls.clear();
        fresh.toggleMaximize();
        QVERIFY(!fresh.maximised());
        // With no saved geometry, restoring makes no window call at all.
        QCOMPARE(_windowCalls, QStringList());
        // Only "min", "capsule" and "quit" reach the window; empty and unknown values are ignored.
        for (const char* value : {"min", "capsule", "quit", "", "bogus"})
            fresh.runMenu(value);
        QCOMPARE(_windowCalls, (QStringList{"minimize", "capsule", "quit"}));
        // English: the menu speaks English, page labels stay Chinese.
        WorkbenchFrame english(deps(), false);
        QCOMPARE(field(english.menuEntries(), "label").at(2), QString("Back to Capsule"));
        QCOMPARE(english.pageLabel(), QString("自动化"));
        QCOMPARE(english.text("localBadge"), QString("Local Execution"));
    }

    void flashTipsReplaceEachOtherAndFadeAfterTheirTime() {
        FlashTips tips(*_clock);
        QVERIFY(!tips.visible());
        // Each show restarts the timer. The second notice, shown at 500, hides at 1700, so a
        // notice lasts 1200 ms, and the first one's earlier deadline at 1200 is ignored.
        tips.show("第一条");
        _clock->advanceTo(500);
        tips.show("第二条");
        QCOMPARE(tips.text(), QString("第二条"));
        QVERIFY(tips.visible());
        // The first notice's time is up, but the spot is the second's now.
        _clock->advanceTo(1200);
        QVERIFY(tips.visible());
        _clock->advanceTo(1699);
        QVERIFY(tips.visible());
        _clock->advanceTo(1700);
        QVERIFY(!tips.visible());
        tips.show("第二条");
        QVERIFY(tips.visible());
        // `serial` counts every show, including a repeat of the same text, so three shows give 3.
        QCOMPARE(tips.serial(), 3);
    }

    void preferencesAreLoadedOnceAndStopAtAWrongType() {
        _rig->backend.respond("settings.get_all",
                              {{"ok", true},
                               {"settings", QVariantMap{{"local_mode", false},
                                                        {"theme", "深色"},
                                                        {"security_level", "严格"},
                                                        {"font_size", 3},
                                                        {"lang", "English"}}}});
        WorkbenchFrame frame(deps());
        frame.start();
        // A second `start` neither sends a second `settings.get_all` nor counts as another load.
        frame.start();
        QTRY_COMPARE(frame.preferences().value("local_mode"), QVariant(false));
        QCOMPARE(calls("settings.get_all"), 1);
        QCOMPARE(frame.preferenceLoads(), 1);
        const QVariantMap p = frame.preferences();
        // The frame reads its keys in an order of its own and stops at the first value of the
        // wrong type. local_mode and security_level were taken; font_size, lang and theme were
        // not.
        QCOMPARE(p.value("security_level"), QVariant("严格"));
        // font_size has the wrong type: it and everything after it keep their defaults.
        QCOMPARE(p.value("font_size"), QVariant("中"));
        QCOMPARE(p.value("lang"), QVariant("简体中文"));
        QCOMPARE(p.value("theme"), QVariant("浅色"));
        QCOMPARE(p.value("auto_start"), QVariant(false));
        // The result always holds the frame's full set of twelve keys, whatever the answer
        // contained. auto_start, absent from the answer, keeps its default.
        QCOMPARE(p.size(), 12);
    }

    void preferencesKeepTheirDefaultsWithoutABackend() {
        // With the backend stopped, the load still ends and counts as one. The defaults stay in
        // place, and no notice is shown.
        _rig->backend.stop();
        WorkbenchFrame frame(deps());
        frame.start();
        QTRY_COMPARE(frame.preferenceLoads(), 1);
        QTest::qWait(50);
        QCOMPARE(frame.preferences(), WorkbenchFrame::defaultPreferences());
        QVERIFY(_flashes.isEmpty());
    }

    void intentRoutingOpensTheToolPageOnlyWhenTheWorkbenchMayTakeIt() {
        // Writes the port file the client reads. The intent answer's `atom_hint` becomes the
        // built-in tool id, and its `intent` becomes the page title.
        _rig->backend.setHttpPort(18321);
        _rig->backend.respond(
            "intent.route",
            {{"intent", "压缩图片"}, {"confidence", 0.9}, {"atom_hint", "img_compress"}});
        ChatVm chat(_rig->client, _clock.get());
        WorkbenchFrame frame(deps(&chat));
        frame.start();
        _acceptIntents = false;
        // While the workbench may not take intents, the match stays on the chat and no page opens.
        chat.send("帮我压缩图片");
        QTRY_VERIFY(chat.intentMatch().has_value());
        QVERIFY(!frame.toolPage());
        // The launcher did not take it; once the workbench may, the next match opens.
        chat.clearIntentMatch();
        _acceptIntents = true;
        chat.send("帮我压缩图片");
        QTRY_VERIFY(frame.toolPage());
        // Opening the page consumes the match, so the chat no longer holds it.
        QVERIFY(!chat.intentMatch().has_value());
        QCOMPARE(frame.toolPageTitle(), QString("压缩图片"));
        QCOMPARE(frame.toolPage()->currentAddress(),
                 QString("http://127.0.0.1:18321/builtin/img_compress"));
        QCOMPARE(frame.httpPort(), 18321);
        frame.closeToolPage();
        QVERIFY(!frame.toolPage());
    }

    void theHttpPortIsRememberedOnceRead() {
        _rig->backend.setHttpPort(18400);
        WorkbenchFrame frame(deps());
        // The address is the local server on the port read from the file, followed by the path
        // given here.
        frame.openToolPage("gen_tool", "我的工具", "/tool/gen_tool", "/tool/");
        QVERIFY(frame.toolPage());
        QCOMPARE(frame.toolPage()->currentAddress(),
                 QString("http://127.0.0.1:18400/tool/gen_tool"));
        // A port file that does not parse counts as 0: no page, and the notice.
        QFile bad(_rig->backend.bridgeDir() + "/http_port.txt");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a port");
        bad.close();
        // This frame has never read a port, so the unparsable file leaves it with 0. It refuses to
        // open the page and shows its own notice.
        WorkbenchFrame other(deps());
        other.openBuiltinTool("x", "y");
        QVERIFY(!other.toolPage());
        QCOMPARE(other.flash().text(), QString("后端HTTP未启动"));
        // Without any port file the port read before stays.
        QVERIFY(QFile::remove(_rig->backend.bridgeDir() + "/http_port.txt"));
        // If the client still finds a port file somewhere, the no-file case cannot be set up, so
        // the test is skipped.
        if (!_rig->client._findHttpPortFile().isEmpty())
            QSKIP("a Kestrova run left a port file above the test's folder");
        // The first frame still holds 18400 from its earlier read, so the page opens without any
        // file.
        frame.openBuiltinTool("a b/../c", "标题");
        // The id cannot leave its route.
        QCOMPARE(QUrl(frame.toolPage()->currentAddress()).toString(QUrl::FullyEncoded),
                 QString("http://127.0.0.1:18400/builtin/a%20b%2F..%2Fc"));
        QCOMPARE(frame.toolPageTitle(), QString("标题"));
        QVERIFY(_flashes.isEmpty());
    }

    void labelTranslatorAnswersKnownKeysAndEchoesTheRest() {
        WorkbenchFrame zh(deps());
        // Known keys fill their placeholders with the arguments in order; an unknown key is
        // returned as given.
        QCOMPARE(zh.translateLabel("vmConnectionFailedWithError", {"超时"}),
                 QString("连接失败：超时"));
        QCOMPARE(zh.translateLabel("vmConfirmTimeoutAutoCancel", {"60"}),
                 QString("确认超时 60 秒，已自动取消"));
        QCOMPARE(zh.translateLabel("noSuchLabel"), QString("noSuchLabel"));
        WorkbenchFrame en(deps(), false);
        QCOMPARE(en.translateLabel("vmConnectionFailedWithError", {"x"}),
                 QString("Connection failed: x"));
    }

    // ---- toolbox ---------------------------------------------------------------------------

    void toolboxGroupsAtomsAndDeduplicatesGeneratedTools() {
        // A "pdf" category becomes the "PDF工具" tab, and an atom without a category goes under
        // "系统能力". An unknown category is used as its own tab name, and the non-map item is
        // ignored.
        _rig->backend.respond(
            "atom.list",
            {{"items",
              QVariantList{
                  QVariantMap{{"atom_id", "pdf_merge"},
                              {"name", "合并 PDF"},
                              {"description", "把多个PDF合成一个"},
                              {"category", "pdf"}},
                  QVariantMap{
                      {"atom_id", "sysinfo"}, {"name", "系统信息"}, {"description", "查看本机"}},
                  QVariantMap{{"atom_id", "odd"}, {"name", "怪工具"}, {"category", "weird"}},
                  QVariantMap{{"atom_id", "pdf_split"},
                              {"name", "拆分"},
                              {"description", "拆开 pdf 文件"},
                              {"category", "pdf"}},
                  "not a map"}}});
        // t1 has a page path and is clickable. t2 repeats t1's title and is dropped. The nameless
        // item falls back to its description and cannot be opened. t4 falls back to its name.
        _rig->backend.respond(
            "auto_tool.list",
            {{"items",
              QVariantList{
                  QVariantMap{{"name", "t1"}, {"title", "计时器"}, {"html_path", "/tool/t1"}},
                  QVariantMap{{"name", "t2"}, {"title", "计时器"}},
                  QVariantMap{{"name", ""}, {"description", "无名"}},
                  QVariantMap{{"name", "t4"}}}}});
        ToolboxPage::Actions actions;
        QStringList opened;
        actions.openPage = [&](const QString& id, const QString& title, const QString& path,
                               const QString& prefix) {
            opened << id + '|' + title + '|' + path + '|' + prefix;
        };
        int knowledge = 0;
        actions.openKnowledge = [&] {
            ++knowledge;
        };
        ToolboxPage page(_rig->client, *_clock, WorkbenchTexts(), actions);
        // Before loading, only the AI tab exists, holding its two fixed cards.
        QCOMPARE(page.tabs(), QStringList{"AI工具"});
        QCOMPARE(field(page.cards(), "name"), (QStringList{"一句话生成工具", "知识库"}));
        page.ensureLoaded();
        // After loading, the atom tabs come before "AI工具".
        QTRY_COMPARE(page.tabs(), (QStringList{"PDF工具", "系统能力", "weird", "AI工具"}));
        QTRY_COMPARE(field(page.cards(), "kind").size(), 3);
        // The generate card leads the tab ahead of its atoms.
        QCOMPARE(field(page.cards(), "name"), (QStringList{"一句话生成工具", "合并 PDF", "拆分"}));
        // A pdf atom gets the "pdf" icon, while the unknown category's atom gets "build".
        QCOMPARE(field(page.cards(), "icon").at(1), QString("pdf"));
        page.setTabIndex(2);
        QCOMPARE(field(page.cards(), "icon").at(1), QString("build"));
        page.setTabIndex(3);
        QTRY_COMPARE(field(page.cards(), "name"),
                     (QStringList{"一句话生成工具", "知识库", "计时器", "无名", "t4"}));
        QCOMPARE(field(page.cards(), "clickable"),
                 (QStringList{"true", "true", "true", "false", "true"}));
        page.activate(3); // no id: not clickable
        // Index 2 is t1, which opens with the "/tool/" prefix. Index 1 is the knowledge card,
        // which calls `openKnowledge` instead.
        page.activate(2);
        page.activate(1);
        QCOMPARE(opened, QStringList{"t1|计时器|/tool/t1|/tool/"});
        QCOMPARE(knowledge, 1);
        page.setTabIndex(0);
        // The search matches name or description regardless of case: "拆分" matches through "pdf" in
        // its description. The search also hides the generate card.
        page.setSearch("PDF");
        QCOMPARE(field(page.cards(), "name"), (QStringList{"合并 PDF", "拆分"}));
        page.activate(1);
        // A built-in atom opens with an empty path and the "/builtin/" prefix.
        QCOMPARE(opened.last(), QString("pdf_split|拆分||/builtin/"));
        page.clearSearch();
        // An out-of-range tab shows no cards.
        page.setTabIndex(9);
        QVERIFY(page.cards().isEmpty());
    }

    // The page's own clock, in ms, throttles reloads. At +2999 the call is skipped, and at +3000
    // it reloads, so each list is requested twice.
    void toolboxReloadsAtMostEveryThreeSeconds() {
        qint64 now = 1000000;
        ToolboxPage page(_rig->client, *_clock, WorkbenchTexts(), {});
        page.setClock([&now] { return now; });
        page.ensureLoaded();
        now += 2999;
        page.ensureLoaded();
        now += 1;
        page.ensureLoaded();
        QTRY_COMPARE(calls("atom.list"), 2);
        QCOMPARE(calls("auto_tool.list"), 2);
    }

    void toolboxColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The count never drops below 2: 300 and 500 give 2, 990 gives 5, and 1400 gives 6.
        QTest::newRow("narrow") << 300.0 << 2;
        QTest::newRow("500") << 500.0 << 2;
        QTest::newRow("990") << 990.0 << 5;
        QTest::newRow("1400") << 1400.0 << 6;
    }
    void toolboxColumns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(ToolboxPage::columns(width), columns);
    }

    void generationPollsUntilTheToolOrAnErrorAppears() {
        // The page clock is in ms and error `ts` values are in seconds. Against 1700000000 s,
        // 1699999930 is 70 s back and 1699999941 is 59 s back.
        qint64 now = 1700000000000;
        ToolboxPage::Actions actions;
        actions.flash = [this](const QString& t) {
            _flashes << t;
        };
        ToolboxPage page(_rig->client, *_clock, WorkbenchTexts(), actions);
        page.setClock([&now] { return now; });
        // A description that is only spaces is refused before any request is sent.
        QVERIFY(!page.generate("   "));
        _rig->backend.respond("auto_tool.generate",
                              {{"ok", true}, {"status", "generating"}, {"safe_name", "timer_x"}});
        _rig->backend.respond(
            "auto_tool.last_errors",
            {{"ok", true},
             {"result", QVariantMap{{"errors", QVariantList{QVariantMap{{"ts", 1699999930.0},
                                                                        {"reason", "旧的"}}}}}}});
        _rig->backend.respond("auto_tool.list", {{"ok", true}, {"items", QVariantList{}}});
        QVERIFY(page.generate("  做一个计时器 "));
        QTRY_VERIFY(page.polling());
        QCOMPARE(_flashes, QStringList{"工具生成中，完成后自动刷新…"});
        // The description is sent trimmed, with an empty name.
        QCOMPARE(_rig->backend.requestsFor("auto_tool.generate").first().params,
                 (QVariantMap{{"description", "做一个计时器"}, {"name", ""}}));
        // An error 70 s old does not count; the tool is not there yet.
        _clock->advanceTo(5000);
        // Polls run on the manual clock every 5000 ms. Each poll checks the recent errors and then
        // looks for `safe_name` in the tool list.
        QTRY_COMPARE(calls("auto_tool.list"), 1);
        QVERIFY(page.polling());
        // Now it is.
        _rig->backend.respond(
            "auto_tool.list",
            {{"ok", true}, {"items", QVariantList{QVariantMap{{"name", "timer_x"}}}}});
        _clock->advanceTo(10000);
        QTRY_VERIFY(!page.polling());
        QCOMPARE(lastFlash(), QString("工具「做一个计时器」生成完成"));

        // A recent error (59 s back) ends it as a failure with the reason and the suggestion.
        _rig->backend.respond(
            "auto_tool.last_errors",
            {{"ok", true},
             {"result",
              QVariantMap{{"errors", QVariantList{QVariantMap{{"ts", 1699999941.0},
                                                              {"reason", "模型超时"},
                                                              {"suggestion", "换个说法"}}}}}}});
        // The list still contains timer_x, yet the recent error ends this generation as a failure,
        // so the error outweighs the listing.
        QVERIFY(page.generate("再做一个"));
        QTRY_VERIFY(page.polling());
        _clock->advanceTo(15000);
        QTRY_VERIFY(!page.polling());
        QCOMPARE(lastFlash(), QString("生成失败：模型超时\n建议：换个说法"));
    }

    void generationGivesUpAfterItsLastTick() {
        ToolboxPage::Actions actions;
        actions.flash = [this](const QString& t) {
            _flashes << t;
        };
        ToolboxPage page(_rig->client, *_clock, WorkbenchTexts(), actions);
        _rig->backend.respond("auto_tool.generate",
                              {{"ok", true}, {"status", "generating"}, {"safe_name", "never"}});
        _rig->backend.respond("auto_tool.last_errors", {{"ok", true}, {"result", QVariantMap{}}});
        _rig->backend.respond("auto_tool.list", {{"ok", true}, {"items", QVariantList{}}});
        page.generate("不会完成");
        QTRY_VERIFY(page.polling());
        // 35 ticks of 5000 ms still leave it polling. The 36th tick gives up with the timeout
        // notice and leaves no timers pending.
        for (int tick = 1; tick <= 35; ++tick) {
            _clock->advanceTo(tick * 5000);
            QVERIFY(page.polling());
        }
        _clock->advanceTo(36 * 5000);
        QVERIFY(!page.polling());
        QCOMPARE(lastFlash(), QString("工具生成超时，请稍后手动刷新"));
        QCOMPARE(_clock->pendingCount(), 0);
    }

    void generationFailuresAreExplained() {
        ToolboxPage::Actions actions;
        actions.flash = [this](const QString& t) {
            _flashes << t;
        };
        ToolboxPage page(_rig->client, *_clock, WorkbenchTexts(), actions);
        // A refusal that carries a suggestion opens the capability panel instead of a notice, with
        // "未知错误" standing in for the missing error.
        _rig->backend.respond("auto_tool.generate",
                              {{"ok", false}, {"suggestion", "试试图片压缩"}});
        page.generate("造火箭");
        QTRY_COMPARE(page.capability().value("suggestion"), QVariant("试试图片压缩"));
        QCOMPARE(page.capability().value("error"), QVariant("未知错误"));
        page.closeCapability();
        QVERIFY(page.capability().isEmpty());
        // Without a suggestion, the refusal becomes a notice: the error if given, otherwise
        // "未知错误".
        _rig->backend.respond("auto_tool.generate", {{"ok", false}});
        page.generate("造火箭");
        QTRY_COMPARE(lastFlash(), QString("生成失败：未知错误"));
        _rig->backend.respond("auto_tool.generate", {{"ok", false}, {"error", "描述太短"}});
        page.generate("x");
        QTRY_COMPARE(lastFlash(), QString("生成失败：描述太短"));
    }

    // ---- knowledge dialog ------------------------------------------------------------------

    void knowledgeDialogLoadsAndShowsItsStates() {
        // The backend keeps the request unanswered until `reply`, so the loading state can be
        // observed.
        _rig->backend.hold("knowledge.list");
        KnowledgeDialog dialog(_rig->client, WorkbenchTexts(), flash());
        dialog.load();
        QCOMPARE(dialog.state(), QString("loading"));
        QTRY_COMPARE(calls("knowledge.list"), 1);
        // The title comes from `title`, then `name`, then "(无标题)". The non-map 42 is dropped.
        _rig->backend.reply(_rig->backend.requestsFor("knowledge.list").first(),
                            {{"ok", true},
                             {"items", QVariantList{QVariantMap{{"id", "1"}, {"title", "产品规格"}},
                                                    QVariantMap{{"id", "2"}, {"name", "只有名字"}},
                                                    QVariantMap{{"id", "3"}}, 42}}});
        QTRY_COMPARE(dialog.state(), QString("filled"));
        QCOMPARE(field(dialog.entries(), "title"),
                 (QStringList{"产品规格", "只有名字", "(无标题)"}));

        // A protocol error object shows its message, and the old entries stay.
        _rig->backend.respond(
            "knowledge.list",
            {{"error", QVariantMap{{"code", -32601}, {"message", "Method not found"}}}});
        dialog.load();
        QTRY_COMPARE(dialog.state(), QString("error"));
        QCOMPARE(dialog.error(), QString("Method not found"));
        QCOMPARE(dialog.entries().size(), 3); // the old list stays

        // An ok answer without items gives the empty state.
        _rig->backend.respond("knowledge.list", {{"ok", true}});
        dialog.load();
        QTRY_COMPARE(dialog.state(), QString("empty"));
    }

    void knowledgeAddChecksInputsAndReloads() {
        _rig->backend.respond("knowledge.list", {{"ok", true}, {"items", QVariantList{}}});
        KnowledgeDialog dialog(_rig->client, WorkbenchTexts(), flash());
        // A title of only spaces counts as empty, so a notice is shown and nothing is sent.
        dialog.setTitle("   ");
        dialog.setContent("内容");
        dialog.add();
        QCOMPARE(_flashes, QStringList{"标题和内容不能为空"});
        QTest::qWait(20);
        QCOMPARE(calls("knowledge.add"), 0);

        _rig->backend.respond("knowledge.add", {{"ok", false}});
        dialog.setTitle(" 规格 ");
        dialog.add();
        // A refusal with no error text leaves the notice ending after the colon.
        QTRY_COMPARE(lastFlash(), QString("添加失败："));
        // A failed add leaves the field exactly as typed, although the request carried the trimmed
        // title.
        QCOMPARE(dialog.title(), QString(" 规格 "));
        QCOMPARE(_rig->backend.requestsFor("knowledge.add").last().params,
                 (QVariantMap{{"title", "规格"}, {"content", "内容"}}));

        _rig->backend.respond("knowledge.add", {{"ok", false}, {"error", "已达上限"}});
        dialog.add();
        QTRY_COMPARE(lastFlash(), QString("添加失败：已达上限"));

        _rig->backend.respond("knowledge.add", {{"ok", true}});
        const int lists = calls("knowledge.list");
        dialog.add();
        QTRY_COMPARE(lastFlash(), QString("已添加知识条目"));
        // A successful add clears both fields and reloads the list.
        QVERIFY(dialog.title().isEmpty() && dialog.content().isEmpty());
        QTRY_COMPARE(calls("knowledge.list"), lists + 1);

        // A file is added by its path alone, as the fourth add request.
        dialog.addFile("/home/u/报告.docx");
        QTRY_COMPARE(calls("knowledge.add"), 4);
        QCOMPARE(_rig->backend.requestsFor("knowledge.add").last().params,
                 (QVariantMap{{"path", "/home/u/报告.docx"}}));
    }

    void knowledgeDeleteRemovesByIdAndReloads() {
        _rig->backend.respond(
            "knowledge.list",
            {{"ok", true},
             {"items", QVariantList{QVariantMap{{"id", "k9"}, {"title", "旧条目"}}}}});
        _rig->backend.respond("knowledge.delete", {{"ok", true}});
        KnowledgeDialog dialog(_rig->client, WorkbenchTexts(), flash());
        dialog.load();
        QTRY_COMPARE(dialog.state(), QString("filled"));
        // An index past the list is ignored. Index 0 deletes by the entry's id, shows a notice and
        // reloads.
        dialog.remove(5);
        dialog.remove(0);
        QTRY_COMPARE(lastFlash(), QString("已删除知识条目"));
        QCOMPARE(_rig->backend.requestsFor("knowledge.delete").size(), 1);
        QCOMPARE(_rig->backend.requestsFor("knowledge.delete").first().params,
                 (QVariantMap{{"id", "k9"}}));
        QTRY_COMPARE(calls("knowledge.list"), 2);
    }

    void knowledgeAnswersAfterClosingChangeNothing() {
        _rig->backend.hold("knowledge.list");
        auto dialog = std::make_unique<KnowledgeDialog>(_rig->client, WorkbenchTexts(), flash());
        dialog->load();
        QTRY_COMPARE(calls("knowledge.list"), 1);
        // The dialog is gone before the answer arrives, so the late answer must produce no notice.
        dialog.reset();
        _rig->backend.reply(_rig->backend.requestsFor("knowledge.list").first(), {{"ok", true}});
        QTest::qWait(50);
        QVERIFY(_flashes.isEmpty());
    }

    // ---- list pages ------------------------------------------------------------------------

    void listPagesShowCardsFromTheirItems() {
        _rig->backend.hold("pipeline.list");
        BackendListPage pipelines(BackendListPage::Kind::Pipelines, _rig->client, WorkbenchTexts(),
                                  flash());
        // Before any load, the page is "empty", not "loading".
        QCOMPARE(pipelines.state(), QString("empty"));
        pipelines.ensureLoaded();
        QCOMPARE(pipelines.state(), QString("loading"));
        QTRY_COMPARE(calls("pipeline.list"), 1);
        // The name falls back to the id, then to empty. A present `step_count` wins over the
        // length of `steps`, and 0 gives no badge: p0 shows none despite one step in its list.
        _rig->backend.reply(
            _rig->backend.requestsFor("pipeline.list").first(),
            {{"ok", true},
             {"items",
              QVariantList{QVariantMap{{"name", "四步"}, {"steps", QVariantList{1, 2, 3, 4}}},
                           QVariantMap{{"id", "p0"}, {"step_count", 0}, {"steps", QVariantList{1}}},
                           QVariantMap{{"description", "无名"}, {"step_count", 2}}}}});
        QTRY_COMPARE(pipelines.state(), QString("filled"));
        QCOMPARE(field(pipelines.cards(), "name"), (QStringList{"四步", "p0", ""}));
        QCOMPARE(field(pipelines.cards(), "badge"), (QStringList{"4 步", "", "2 步"}));
        // Once filled, another `ensureLoaded` sends no request.
        pipelines.ensureLoaded();
        QTest::qWait(20);
        QCOMPARE(calls("pipeline.list"), 1);

        // The name comes from `device_id`, then `name`, then `id`. A device is online unless its
        // status is "offline". Only the os containing "Android" is flagged as android.
        _rig->backend.respond(
            "app.list_devices",
            {{"ok", true},
             {"items",
              QVariantList{
                  QVariantMap{{"device_id", "d1"}, {"os", "Android 14"}, {"model", "Pixel"}},
                  QVariantMap{{"name", "平板"}, {"status", "offline"}, {"os", "iPadOS"}},
                  QVariantMap{{"id", "x"}, {"status", "connected"}}}}});
        BackendListPage devices(BackendListPage::Kind::Devices, _rig->client, WorkbenchTexts(),
                                flash());
        devices.ensureLoaded();
        QTRY_COMPARE(devices.state(), QString("filled"));
        QCOMPARE(field(devices.cards(), "name"), (QStringList{"d1", "平板", "x"}));
        QCOMPARE(field(devices.cards(), "online"), (QStringList{"true", "false", "true"}));
        QCOMPARE(field(devices.cards(), "android"), (QStringList{"true", "false", "false"}));
        QCOMPARE(field(devices.cards(), "model").first(), QString("Pixel"));
        QVERIFY(_flashes.isEmpty());
    }

    void listPagesFallBackToThePlaceholder() {
        // An empty list with the backend's reason.
        _rig->backend.respond(
            "app.list_devices",
            {{"ok", true}, {"items", QVariantList{}}, {"reason", "设备联动不可用"}});
        BackendListPage devices(BackendListPage::Kind::Devices, _rig->client, WorkbenchTexts(),
                                flash());
        devices.ensureLoaded();
        // The backend's `reason` becomes the note while the page shows its placeholder texts.
        QTRY_COMPARE(devices.note(), QString("设备联动不可用"));
        QCOMPARE(devices.state(), QString("empty"));
        QCOMPARE(devices.emptyTitle(), QString("暂无已连接设备"));
        QCOMPARE(devices.comingSoon(), QString("建设中"));
        // ok:false: the reason as a notice, the placeholder stays.
        _rig->backend.respond("skill.list", {{"ok", false}, {"error", "技能模块未加载"}});
        BackendListPage skills(BackendListPage::Kind::Skills, _rig->client, WorkbenchTexts(),
                               flash());
        // An ok:false answer turns its error into a notice and leaves the placeholder in place.
        skills.ensureLoaded();
        QTRY_COMPARE(_flashes, QStringList{"技能模块未加载"});
        QCOMPARE(skills.state(), QString("empty"));
        QCOMPARE(skills.emptyText(), QString("安装技能后将在此处显示。"));
        // A method the backend does not have.
        BackendListPage pipelines(BackendListPage::Kind::Pipelines, _rig->client, WorkbenchTexts(),
                                  flash());
        // No answer is set for `pipeline.list` here, and the failed call still shows a notice.
        pipelines.ensureLoaded();
        QTRY_COMPARE(_flashes.size(), 2);
        QCOMPARE(pipelines.state(), QString("empty"));
        // No backend at all: the placeholder, without a word.
        _rig->backend.stop();
        _flashes.clear();
        BackendListPage quiet(BackendListPage::Kind::Pipelines, _rig->client, WorkbenchTexts(),
                              flash());
        quiet.ensureLoaded();
        QTRY_COMPARE(quiet.state(), QString("empty"));
        QTest::qWait(30);
        QVERIFY(_flashes.isEmpty());
        QCOMPARE(quiet.heading(), QString("流水线"));
        QCOMPARE(quiet.emptyTitle(), QString("暂无流水线"));
    }

    void switchingASkillOffAsksAndReloads() {
        // The item without `enabled` counts as enabled. The item with only an id uses it as its
        // name, and the empty map has no name at all.
        QVariantList items{QVariantMap{{"name", "翻译"}, {"description", "互译"}},
                           QVariantMap{{"id", "总结"}, {"enabled", true}}, QVariantMap{}};
        _rig->backend.respondWith("skill.list", [&](const FakeBackend::Request&) {
            return std::optional<QVariantMap>(QVariantMap{{"ok", true}, {"items", items}});
        });
        // The toggle handler edits the shared `items`, so the reload that follows shows the new
        // state.
        _rig->backend.respondWith("skill.toggle", [&](const FakeBackend::Request& r) {
            QVariantMap second = items[1].toMap();
            second["enabled"] = r.params.value("enabled");
            items[1] = second;
            return std::optional<QVariantMap>(QVariantMap{{"ok", true}});
        });
        BackendListPage skills(BackendListPage::Kind::Skills, _rig->client, WorkbenchTexts(),
                               flash());
        skills.ensureLoaded();
        QTRY_COMPARE(skills.state(), QString("filled"));
        QCOMPARE(field(skills.cards(), "enabled"), (QStringList{"true", "true", "true"}));
        // A card with no name sends no toggle.
        skills.toggleSkill(2, false); // no name: nothing
        skills.toggleSkill(1, false);
        QTRY_COMPARE(calls("skill.list"), 2);
        QCOMPARE(_rig->backend.requestsFor("skill.toggle").size(), 1);
        QCOMPARE(_rig->backend.requestsFor("skill.toggle").first().params,
                 (QVariantMap{{"name", "总结"}, {"enabled", false}}));
        QTRY_COMPARE(field(skills.cards(), "enabled"), (QStringList{"true", "false", "true"}));
        // A refused switch still reloads and says why.
        _rig->backend.respond("skill.toggle", {{"ok", false}, {"error", "未找到技能"}});
        // Even a refused switch reloads the list, and its error becomes the notice.
        skills.toggleSkill(0, false);
        QTRY_COMPARE(calls("skill.list"), 3);
        QCOMPARE(_flashes, QStringList{"未找到技能"});
    }

    // ---- geometry --------------------------------------------------------------------------

    void geometryIsRememberedAndKeptOnScreen() {
        // A missing file loads as an empty rectangle.
        const QString path = _rig->dir.filePath("wb/geometry.json");
        QCOMPARE(WorkbenchGeometry::load(path), QRect());
        const QList<QRect> areas{QRect(0, 0, 1920, 1050)};
        // With nothing saved, the default 1100×720 is centred in the area: (1920−1100)/2 = 410 and
        // (1050−720)/2 = 165. On a 1024×600 area it is cut down to fill the area.
        QCOMPARE(WorkbenchGeometry::place({}, areas), QRect(410, 165, 1100, 720));
        QCOMPARE(WorkbenchGeometry::place({}, {QRect(0, 0, 1024, 600)}), QRect(0, 0, 1024, 600));
        QVERIFY(WorkbenchGeometry::save(path, QRect(50, 60, 900, 640)));
        QCOMPARE(WorkbenchGeometry::load(path), QRect(50, 60, 900, 640));
        // A saved rectangle that lies on a present screen is used as is.
        QCOMPARE(WorkbenchGeometry::place(WorkbenchGeometry::load(path), areas),
                 QRect(50, 60, 900, 640));
        // Left on a screen that is gone: back to the middle of the one there is.
        QCOMPARE(WorkbenchGeometry::place(QRect(3000, 60, 900, 640), areas),
                 QRect(410, 165, 1100, 720));
        // A file that does not parse loads as an empty rectangle, just like a missing one.
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{not json");
        broken.close();
        QCOMPARE(WorkbenchGeometry::load(path), QRect());
    }
};

QTEST_MAIN(TstWorkbench)
#include "tst_workbench.moc"
