/*
 * Drives the launcher window as a user would: typing that searches files, applications and tools
 * after a delay, keys that move the selection and act on it, AI intent guesses, and growing and
 * shrinking the window. It also covers Escape and Delete handling, dropped files, entry dispatch,
 * and the voice capsule. Timers run on a `ManualTimerSource`, so a search or AI guess fires only
 * when the test advances the clock, as the `type` helper does. The backend answers through the
 * rig; `hold` and `reply` let a test order slow answers by hand. Host-window calls, submitted
 * texts and close requests are recorded in the fixture, so each test can check what the launcher
 * asked for.
 */
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/file_search_paths.h"
#include "app/core/files/local_file_index.h"
#include "app/core/match/frecency.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "launcher_apps.h"
#include "mini_window.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/launcher_support.h"
#include "support/manual_timer_source.h"
#include "support/own_settings.h"
#include "support/test_env.h"
#include "support/toast_recorder.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <map>

using namespace ks;
using test::FakeBackend;

namespace {

// The host window as the launcher sees it: a fixed 1920 x 1080 work area, every call kept.
class RecordingOps final : public MiniWindowOps {
public:
    // Every requested window rectangle, in call order. Tests clear the list before the step they
    // measure.
    QList<QRectF> bounds;
    // Each blur-guard duration requested, in milliseconds.
    QList<int> guards;
    // Each command sent to the capsule, kept whole so tests can compare entire maps.
    QList<QVariantMap> commands;
    // Answers at once, inside the call, so the launcher never waits for the work area.
    void desktopBounds(std::function<void(const QVariantMap&)> done) override {
        done({{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}});
    }
    // The completion callback is never called. Only the requested rectangle is kept.
    void setWindowBounds(double x, double y, double w, double h,
                         std::function<void(const QString&)>) override {
        bounds.append(QRectF(x, y, w, h));
    }
    void setWindowSize(double, double) override {}
    void setBlurGuard(int ms) override { guards.append(ms); }
    void sendCapsuleCommand(const QVariantMap& c) override { commands.append(c); }
    QList<bool> blurHides;
    void setBlurHide(bool enabled) override { blurHides.append(enabled); }
};

// Creates the parent folders and an empty file at the path. A failed open is recorded as a test
// failure, but only this helper returns early.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Like the tools fixture, but it records window operations, submissions and close requests, and it
// can add application entries and launch history.
class TstMiniWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    test::ManualTimerSource* _clock = nullptr;
    LocalFileIndex* _index = nullptr;
    EverythingSearch* _fallback = nullptr;
    platform::fake::FakeShell* _shell = nullptr;
    RecordingOps* _ops = nullptr;
    // The settings page's announcements and the host's hotkeys, as the main process hands them
    // over.
    SettingsNotifier _notifier;
    HotkeyRegistry _hotkeys;
    std::unique_ptr<MiniWindowServices> _services;
    std::unique_ptr<LauncherApps> _apps;
    std::unique_ptr<Frecency> _frecency;
    // A millisecond clock reading for the launch history, which tests move forward by hand.
    qint64 _now = 1'800'000'000'000;
    MiniWindow* _vm = nullptr;
    // Counts the window's close requests.
    int _closes = 0;
    // Each submitted text with its attachment paths, in order.
    QList<QPair<QString, QStringList>> _submits;

    // The single folder the index and the fallback search cover. `init` fills it with four files.
    QString docs() const { return _rig->dir.filePath("home/Documents"); }

    // With `indexReady` the index is built and awaited first, so searches use it. Without it the
    // window sees an index that is not ready and falls back to scanning. `_apps` and `_frecency`
    // are passed as null unless the test created them. Close requests are connected before `start`
    // so none is missed.
    void makeVm(bool indexReady) {
        if (indexReady) {
            QSignalSpy finished(_index, &LocalFileIndex::buildFinished);
            _index->build();
            QVERIFY(finished.wait(10000));
            QVERIFY(_index->isReady());
        }
        _services = std::make_unique<MiniWindowServices>(MiniWindowDeps{
            *_clock, _rig->client, *_index, *_fallback, *_shell, *_ops, _notifier, _hotkeys,
            [this](const QString& t, const QStringList& a) {
                _submits.append({t, a});
            },
            false, _apps.get(), _frecency.get()});
        _vm = new MiniWindow(*_services, nullptr);
        connect(_vm, &MiniWindow::closeRequested, this, [this] { ++_closes; });
        _vm->start();
        _vm->firstFrame();
    }
    // All result rows of one type, each a map that includes its row number in the list.
    QList<QVariantMap> rowsOf(const QString& type) const { return test::resultRows(*_vm, type); }
    QStringList texts(const QString& type) const {
        QStringList out;
        for (const QVariantMap& r : rowsOf(type))
            out.append(r.value("text").toString());
        return out;
    }
    // Checks the file names only, ignoring case in the name. An empty list counts as a failure, so
    // "nothing found" cannot pass.
    bool allContain(const QStringList& paths, const QString& part) const {
        for (const QString& p : paths)
            if (!QFileInfo(p).fileName().toLower().contains(part))
                return false;
        return !paths.isEmpty();
    }
    // Types text and lets the 120 ms search timer fire.
    void type(const QString& text) {
        _vm->_onInput(text);
        // Advancing from `now()` rather than to a fixed time keeps the helper usable after earlier
        // clock moves.
        _clock->advanceTo(_clock->now() + MiniWindow::kSearchDelayMs);
    }
    // Scripts the application search to find nothing, so only files, tools and actions remain.
    void noApps() { _rig->backend.respond("app.search", {{"ok", true}, {"apps", QVariantList{}}}); }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QDir().mkpath(_rig->dir.filePath("tmp"));
        QVERIFY(_rig->start());
        _clock = new test::ManualTimerSource;
        // "rep" matches three of these names, "report" two, and `other.txt` matches neither.
        for (const char* name :
             {"rep_notes.txt", "report_2024.pdf", "report_final.docx", "other.txt"})
            touch(QDir(docs()).filePath(name));
        LocalFileIndex::Config ic;
        ic.indexFile = _rig->dir.filePath("local/Kestrova/file_index.json");
        ic.roots = {docs()};
        ic.excludedNames = FileSearchPaths::excludedNames();
        _index = new LocalFileIndex(ic);
        // The fallback search is pointed at the same documents folder as the index.
        _fallback = new EverythingSearch({{docs()}, 12, 50}, EverythingSystem::create());
        _shell = new platform::fake::FakeShell;
        _ops = new RecordingOps;
        // The counters are reset here because the fixture object lives across all tests.
        _closes = 0;
        _submits.clear();
    }
    // The window goes first because it references the services and the dependencies behind them.
    // The rig is reset last since the client belongs to it.
    void cleanup() {
        delete _vm;
        _vm = nullptr;
        _services.reset();
        _apps.reset();
        _frecency.reset();
        delete _ops;
        delete _shell;
        delete _fallback;
        delete _index;
        delete _clock;
        _rig.reset();
    }

    void typingSearchesAfterTheDelayAndShowsCards() {
        makeVm(true);
        _rig->backend.respond(
            "app.search",
            {{"ok", true},
             {"apps", QVariantList{QVariantMap{{"name", "Reporter"},
                                               {"path", "/usr/share/applications/rep.desktop"}}}}});
        // The view switches to search at once, but nothing is asked until the search delay has
        // passed on the manual clock.
        _vm->_onInput("report");
        QCOMPARE(_vm->view(), WView::search);
        QVERIFY(_rig->backend.requestsFor("app.search").isEmpty());
        // Moves the clock to the absolute search delay; the clock has not been advanced yet in
        // this test.
        _clock->advanceTo(MiniWindow::kSearchDelayMs);
        QTRY_VERIFY(!_vm->searching());
        const auto req = _rig->backend.requestsFor("app.search");
        QCOMPARE(req.size(), 1);
        // The application search is asked with a limit of 10 and the typed text.
        QCOMPARE(req.first().params.value("limit").toInt(), 10);
        QCOMPARE(req.first().params.value("query").toString(), QString("report"));
        // Only `report_2024.pdf` and `report_final.docx` hold "report". The first file and the
        // first application both start selected.
        QCOMPARE(_vm->fileResults().size(), 2);
        QCOMPARE(_vm->fileSelection(), 0);
        QCOMPARE(_vm->appSelection(), 0);
        QCOMPARE(texts("header").mid(0, 2), (QStringList{"应用程序", "本地文件"}));
        const QVariantMap card = rowsOf("file").first();
        QCOMPARE(card.value("match").toString(), QString("report"));
        QVERIFY(card.value("selected").toBool());
        // The application row launches and keeps the launcher open.
        _vm->activateRow(rowsOf("app").first().value("row").toInt());
        QCOMPARE(_shell->calls.back().kind, std::string("launch"));
        QCOMPARE(_closes, 0);
    }

    // XTerm installed, listed by the backend and found by the file index as its desktop entry:
    // one row, which Enter starts; its generic name and keywords find it too.
    void oneRowPerApplicationAcrossSources_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        // Matched by its name, the title bolds and colours the matched name. Matched only through
        // the generic name or a keyword, the title shows the plain name.
        QTest::newRow("name") << "xterm"
                              << "<b><font color=\"#2f6feb\">XTerm</font></b>";
        QTest::newRow("generic name") << "terminal"
                                      << "XTerm";
        QTest::newRow("keyword") << "shell"
                                 << "XTerm";
    }
    void oneRowPerApplicationAcrossSources() {
        QFETCH(QString, query);
        QFETCH(QString, title);
        // The entry lives under the indexed folder, so the file index finds it as a file too.
        const QString entry = QDir(docs()).filePath("applications/debian-xterm.desktop");
        touch(entry);
        // The second entry is known to no application source, yet it must not show among the files
        // either.
        touch(QDir(docs()).filePath("applications/hidden-helper.desktop"));
        // The application list comes from this factory. Only the first entry matches the queries,
        // through its name, generic name or keywords.
        _apps = std::make_unique<LauncherApps>([] {
            return QList<LauncherApp>{
                {"debian-xterm.desktop", "/usr/share/applications/debian-xterm.desktop", "XTerm",
                 "Terminal emulator", "standard terminal emulator for the X window system",
                 QStringList{"shell", "prompt", "command"}},
                {"vim.desktop", "/usr/share/applications/vim.desktop", "Vim", "Text Editor",
                 "Edit text files", QStringList{"text", "editor"}}};
        });
        makeVm(true);
        // The backend lists the same entry path, so three sources name one application.
        _rig->backend.respond(
            "app.search",
            {{"ok", true},
             {"apps",
              QVariantList{QVariantMap{
                  {"name", "XTerm"}, {"path", "/usr/share/applications/debian-xterm.desktop"}}}}});
        type(query);
        QTRY_VERIFY(!_vm->searching());
        const QList<QVariantMap> apps = rowsOf("app");
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().value("name").toString(), QString("XTerm"));
        QCOMPARE(apps.first().value("titleHtml").toString(), title);
        // No desktop entry stays behind as a file to open.
        for (const QString& file : _vm->fileResults())
            QVERIFY2(!file.endsWith(".desktop"), qPrintable(file));
        // The application row is the current one, so Return launches it and nothing is submitted.
        QCOMPARE(_vm->results()->current(), apps.first().value("row").toInt());
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QCOMPARE(int(_shell->calls.size()), 1);
        QCOMPARE(_shell->calls.front().kind, std::string("launch"));
        QCOMPARE(_shell->calls.front().path,
                 std::string("/usr/share/applications/debian-xterm.desktop"));
        QVERIFY(_submits.isEmpty());
    }

    void aWebAddressOpensInTheBrowser_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.org"
                               << "https://example.org";
        QTest::newRow("bare domain") << "example.com"
                                     << "https://example.com";
        QTest::newRow("www") << "www.example.cn/path"
                             << "https://www.example.cn/path";
    }
    void aWebAddressOpensInTheBrowser() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        makeVm(true);
        noApps();
        type(typed);
        QTRY_VERIFY(!_vm->searching());
        // The browser action is the first action row, and Return on it opens the address.
        QCOMPARE(rowsOf("action").first().value("key").toString(), QString("__browser__"));
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QCOMPARE(int(_shell->calls.size()), 1);
        QCOMPARE(_shell->calls.front().kind, std::string("url"));
        QCOMPARE(QString::fromStdString(_shell->calls.front().path), opened);
        // Opening an address closes the launcher once, submits nothing and opens no tab.
        QCOMPARE(_closes, 1);
        QVERIFY(_submits.isEmpty());
        QVERIFY(_vm->tabs().isEmpty());
    }

    // An address followed by words is a question about it: Enter sends it to the assistant.
    void aQuestionAboutAnAddressIsSent() {
        makeVm(true);
        noApps();
        type("example.com 是什么网站");
        QTRY_VERIFY(!_vm->searching());
        // The browser row is still offered first, but Return sends the whole text instead of
        // opening the address.
        QCOMPARE(rowsOf("action").first().value("key").toString(), QString("__browser__"));
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QCOMPARE(_submits.size(), 1);
        QVERIFY(_shell->calls.empty());
    }

    // Free text says what Enter will do, above what was found for it.
    void theSendRowSaysWhatEnterDoes() {
        makeVm(true);
        noApps();
        type("what is the weather");
        QTRY_VERIFY(!_vm->searching());
        // No row is current (-1), so Enter sends the text, as the send title says.
        QCOMPARE(_vm->results()->sendTitle(), QString("发送给助手：what is the weather"));
        QCOMPARE(_vm->results()->current(), -1);
        QCOMPARE(texts("empty"), QStringList{"没有找到匹配项"});
        _vm->activateSend();
        QCOMPARE(_submits.size(), 1);
        QCOMPARE(_submits.first().first, QString("what is the weather"));
        // Sending clears the send title along with the text.
        QCOMPARE(_vm->results()->sendTitle(), QString());
    }

    // Arrows visit every row Enter can act on, Enter acts on the one reached.
    void arrowsReachActionRowsAndEnterOpensThem() {
        makeVm(true);
        noApps();
        type("report");
        QTRY_VERIFY(!_vm->searching());
        // Appending a sequence word makes the launcher offer an action row after the next search.
        _vm->_onInput("report 然后 压缩");
        _clock->advanceTo(_clock->now() + MiniWindow::kSearchDelayMs);
        QTRY_VERIFY(!_vm->searching());
        const QList<QVariantMap> actions = rowsOf("action");
        QVERIFY(!actions.isEmpty());
        const int target = actions.first().value("row").toInt();
        // At most 20 presses, so a row that is never reached fails the check below instead of
        // looping forever.
        for (int i = 0; i < 20 && _vm->results()->current() != target; ++i)
            QVERIFY(_vm->handleKey(Qt::Key_Down));
        QCOMPARE(_vm->results()->current(), target);
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QCOMPARE(_vm->activeKey(), QString("entryGenPipe"));
    }

    // No model service: no AI request while typing, one row that opens the model settings,
    // and nothing on the capsule.
    void withoutAModelTheLauncherOffersItsSettings() {
        test::ToastRecorder toasts;
        makeVm(true);
        noApps();
        // The model status is checked first and reports no model configured.
        _rig->backend.respond("ai.status", {{"ok", true}, {"configured", false}});
        type("整理一下这段数据");
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        QTRY_COMPARE(rowsOf("config").size(), 1);
        // A second text within the same session asks for the status no more. No chat request is
        // ever sent.
        type("整理一下这段数据吧");
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        QTRY_VERIFY(!_vm->searching());
        QVERIFY(_rig->backend.requestsFor("ai.chat").isEmpty());
        QCOMPARE(_rig->backend.requestsFor("ai.status").size(), 1);
        QCOMPARE(rowsOf("config").size(), 1);
        QCOMPARE(rowsOf("config").first().value("title").toString(), QString("配置模型服务"));
        QVERIFY(toasts.errors().isEmpty());
        // Activating the row opens settings on its model section.
        _vm->activateRow(rowsOf("config").first().value("row").toInt());
        QCOMPARE(_vm->activeKey(), QString("settings"));
        QCOMPARE(_vm->settingsSection(), QString("model"));
    }

    // A failing guess while typing is logged, never toasted; a backend that does not know
    // the status question still gets the AI intent.
    void aFailingAiIntentNeverToasts_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("configRows");
        // Only the message about the missing `ai_base_url` setting leads to the configure row. Any
        // other failure leaves no row.
        QTest::newRow("not configured") << "未配置模型服务。请把设置项 ai_base_url 设为…" << 1;
        QTest::newRow("other failure") << "模型服务返回 500" << 0;
    }
    void aFailingAiIntentNeverToasts() {
        QFETCH(QString, error);
        QFETCH(int, configRows);
        test::ToastRecorder toasts;
        makeVm(true);
        noApps();
        // Every chat request fails with the row's error text.
        _rig->backend.respond("ai.chat", {{"ok", false}, {"error", error}});
        type("整理一下这段数据");
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        // The status call is not scripted here, yet the chat request is still sent.
        QTRY_COMPARE(_rig->backend.requestsFor("ai.chat").size(), 1);
        QTRY_VERIFY(!_vm->aiThinking());
        QTRY_COMPARE(int(rowsOf("config").size()), configRows);
        QVERIFY(toasts.errors().isEmpty());
    }

    // Names the plain substring misses: pinyin (full, initials, mixed) and typing with gaps,
    // each behind its own setting; the matched characters come back for the row to bold.
    void theMatcherFillsUpWhatTheSubstringMisses_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<bool>("pinyin");
        // `found` names the one file expected; empty means no file at all.
        QTest::addColumn<QString>("found"); // empty: nothing
        QTest::newRow("initials") << "jdbg" << true << true << "季度报告.docx";
        QTest::newRow("full pinyin") << "jidubaogao" << false << true << "季度报告.docx";
        QTest::newRow("mixed") << "jidubg" << true << true << "季度报告.docx";
        QTest::newRow("pinyin off") << "jdbg" << true << false << "";
        QTest::newRow("gaps") << "rptfnl" << true << false << "report_final.docx";
        QTest::newRow("fuzzy off") << "rptfnl" << false << true << "";
    }
    void theMatcherFillsUpWhatTheSubstringMisses() {
        QFETCH(QString, query);
        QFETCH(bool, fuzzy);
        QFETCH(bool, pinyin);
        QFETCH(QString, found);
        // Added to the four files from `init` before the index is built, so it is indexed too.
        touch(QDir(docs()).filePath("季度报告.docx"));
        test::OwnSettings own;
        // Both switches are set before the window is built.
        KSSettings::setFuzzySearch(fuzzy);
        KSSettings::setPinyinSearch(pinyin);
        makeVm(true);
        noApps();
        type(query);
        QTRY_VERIFY(!_vm->searching());
        QStringList names;
        for (const QString& path : _vm->fileResults())
            names.append(QFileInfo(path).fileName());
        // Plain substring search alone finds none of these queries, so every hit comes from the
        // matcher under its switches.
        QCOMPARE(names, found.isEmpty() ? QStringList{} : QStringList{found});
        // For the Chinese-named file, the title bolds the four matched characters and leaves the
        // extension plain.
        if (found.startsWith(QStringLiteral("季"))) {
            const QString title = rowsOf("file").first().value("titleHtml").toString();
            QCOMPARE(title, QString("<b><font color=\"#2f6feb\">季度报告</font></b>.docx"));
        }
    }

    // What was opened for a start of typing comes first the next time it is typed, and the
    // history outlives the launcher.
    void aLaunchedResultRanksFirstNextTime() {
        // Stored under the rig's folder, so a second history object can read what the launcher
        // wrote.
        const QString history = _rig->dir.filePath("local/Kestrova/launch_history.json");
        // The history takes its time from `_now`, which the test controls.
        _frecency = std::make_unique<Frecency>(history, [this] { return _now; });
        makeVm(true);
        noApps();
        type("rep");
        QTRY_VERIFY(!_vm->searching());
        const QStringList before = _vm->fileResults();
        QCOMPARE(before.size(), 3);
        const QString last = before.last();
        const QList<QVariantMap> rows = rowsOf("file");
        // Launches the last of the three "rep" files, the one ranked lowest before.
        _vm->activateRow(rows.last().value("row").toInt());
        QCOMPARE(QString::fromStdString(_shell->calls.back().path), last);
        // Three days in milliseconds: 3 × 24 × 3600 × 1000 = 259,200,000.
        _now += 3LL * 24 * 3600 * 1000;
        // A separate history object reading the same file finds the single launch, so it was
        // written to disk.
        Frecency again(history, [this] { return _now; });
        again.load();
        QCOMPARE(again.size(), 1);
        // Typing "re" first makes "rep" a changed text again, so it is searched afresh.
        type("re");
        type("rep");
        QTRY_VERIFY(!_vm->searching());
        // The launched file now leads and the three-file set is unchanged.
        QCOMPARE(_vm->fileResults().first(), last);
        QCOMPARE(_vm->fileResults().size(), 3);
    }

    void liveScanWhileTheIndexIsNotReady() {
        // Without a built index, files come from a live scan, and the files header says so.
        makeVm(false);
        noApps();
        type("report");
        QTRY_VERIFY(!_vm->searching());
        QVERIFY(_vm->liveScan());
        QVERIFY(allContain(_vm->fileResults(), "report"));
        QVERIFY(texts("header").contains("本地文件 · 实时扫描"));
    }

    // Two application searches are held and answered out of order, newest first.
    void aSlowEarlierSearchNeverReplacesALaterOne() {
        makeVm(true);
        _rig->backend.hold("app.search");
        type("rep");
        QTRY_COMPARE(_rig->backend.requestsFor("app.search").size(), 1);
        type("report");
        QTRY_COMPARE(_rig->backend.requestsFor("app.search").size(), 2);
        const auto requests = _rig->backend.requestsFor("app.search");
        // The answer for "report" arrives first and fills the results.
        _rig->backend.reply(requests.at(1), {{"ok", true}, {"apps", QVariantList{}}});
        QTRY_VERIFY(!_vm->searching());
        QCOMPARE(_vm->fileResults().size(), 2);
        // Spies on the result model are attached only now, so they see the stale answer alone.
        QSignalSpy listChanges(_vm->results(), &QAbstractItemModel::dataChanged);
        QSignalSpy listResets(_vm->results(), &QAbstractItemModel::modelReset);
        QSignalSpy listInserts(_vm->results(), &QAbstractItemModel::rowsInserted);
        QSignalSpy listRemovals(_vm->results(), &QAbstractItemModel::rowsRemoved);
        // The answer for "rep" arrives last and is dropped.
        _rig->backend.reply(
            requests.at(0),
            {{"ok", true}, {"apps", QVariantList{QVariantMap{{"name", "rep"}, {"path", "/x"}}}}});
        bool done = false;
        // A further call whose answer returns after the held reply. Once its callback has run, the
        // stale answer has been handled.
        _rig->client.callRpc("app.search.barrier", {}, std::nullopt, this,
                             [&](const auto&) { done = true; });
        QTRY_VERIFY(done);
        // Nothing of the list moved for it.
        QCOMPARE(listChanges.size() + listResets.size() + listInserts.size() + listRemovals.size(),
                 0);
        QCOMPARE(_vm->fileResults().size(), 2);
        QVERIFY(allContain(_vm->fileResults(), "report"));
        // The stale answer listed an application; none is shown.
        QVERIFY(_vm->appResults().isEmpty());
    }

    void enterActsOnTheCurrentTextEvenBeforeItsSearchRan() {
        makeVm(true);
        noApps();
        type("rep_");
        QTRY_VERIFY(!_vm->searching());
        // The plain hit first; the matcher fills up with the other "rep…_" names after it.
        QCOMPARE(QFileInfo(_vm->fileResults().first()).fileName(), QString("rep_notes.txt"));
        // Typed on, Enter at once: the "rep_" results must not be opened.
        _vm->_onInput("report_f");
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QTRY_COMPARE(int(_shell->calls.size()), 1);
        QCOMPARE(_shell->calls.front().kind, std::string("open"));
        QCOMPARE(QFileInfo(QString::fromStdString(_shell->calls.front().path)).fileName(),
                 QString("report_final.docx"));
        QCOMPARE(_closes, 1);
        // The timer of that text does not search a second time.
        _clock->advanceTo(_clock->now() + 1000);
        // Two searches in all: one for "rep_" and one run by Enter. The pending timer for
        // "report_f" adds none.
        QCOMPARE(_rig->backend.requestsFor("app.search").size(), 2);
    }

    // Arrows pressed before the text's search has answered choose among the rows already
    // shown (the tools): the fresh results keep that choice, so Enter opens the tool chosen
    // rather than sending the text to the assistant. A new text drops the choice.
    void aRowChosenBeforeTheResultsArriveStaysChosen_data() {
        QTest::addColumn<bool>("enterFirst");
        QTest::newRow("enter before the results") << true;
        QTest::newRow("results before enter") << false;
    }
    void aRowChosenBeforeTheResultsArriveStaysChosen() {
        QFETCH(bool, enterFirst);
        makeVm(true);
        // The application search is held, so the fresh results stay open until the test replies.
        _rig->backend.hold("app.search");
        // Matched by the description only, so the text alone names no tool.
        _vm->_onInput("压缩图片");
        const auto onCompress = [this] {
            return _vm->results()->rowAt(_vm->results()->current()).value("key").toString() ==
                   QLatin1String("toolImgCompress");
        };
        // At most 20 presses to reach the image compression tool.
        for (int i = 0; i < 20 && !onCompress(); ++i)
            QVERIFY(_vm->handleKey(Qt::Key_Down));
        QVERIFY(onCompress());
        // Enter before the answer runs the search and opens the chosen tool once the reply comes.
        // Otherwise the timer runs the search and the choice must survive the results.
        if (enterFirst)
            QVERIFY(_vm->handleKey(Qt::Key_Return));
        else
            _clock->advanceTo(_clock->now() + MiniWindow::kSearchDelayMs);
        QTRY_COMPARE(_rig->backend.requestsFor("app.search").size(), 1);
        _rig->backend.reply(_rig->backend.requestsFor("app.search").at(0),
                            {{"ok", true}, {"apps", QVariantList{}}});
        if (!enterFirst) {
            QTRY_VERIFY(!_vm->searching());
            QVERIFY(onCompress());
            QVERIFY(_vm->handleKey(Qt::Key_Return));
        }
        QTRY_COMPARE(_vm->activeKey(), QString("toolImgCompress"));
        QVERIFY(_submits.isEmpty());
        // Back to the search with another text: its results start from the send row again.
        _vm->handleKey(Qt::Key_Escape);
        _vm->_onInput("压缩图片体积");
        QVERIFY(_vm->handleKey(Qt::Key_Down));
        _vm->_onInput("压缩图片");
        _clock->advanceTo(_clock->now() + MiniWindow::kSearchDelayMs);
        // The second request comes from the text retyped last. The longer text never reached a
        // search, since it was replaced before its timer fired.
        QTRY_COMPARE(_rig->backend.requestsFor("app.search").size(), 2);
        _rig->backend.reply(_rig->backend.requestsFor("app.search").at(1),
                            {{"ok", true}, {"apps", QVariantList{}}});
        QTRY_VERIFY(!_vm->searching());
        // The current row is back at -1, so Enter would send the text.
        QCOMPARE(_vm->results()->current(), -1);
    }

    void enterWithoutFilesSubmitsTheTrimmedText() {
        makeVm(true);
        noApps();
        type("  hello there  ");
        QTRY_VERIFY(!_vm->searching());
        // The keypad Enter acts like Return. The surrounding spaces are trimmed before submitting,
        // and the field is emptied.
        QVERIFY(_vm->handleKey(Qt::Key_Enter));
        QCOMPARE(_submits.size(), 1);
        QCOMPARE(_submits.first().first, QString("hello there"));
        QCOMPARE(_vm->text(), QString());
    }

    // Enter sends the sentence and empties the field; the launcher must not stay a 530 px
    // sheet around an empty body.
    void submittingGoesHomeAndShrinks() {
        makeVm(true);
        noApps();
        type("translate this sentence");
        QTRY_VERIFY(!_vm->searching());
        // Only the final height is waited for, since the window reaches it over time.
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        QVERIFY(_vm->handleKey(Qt::Key_Return));
        QCOMPARE(_submits.size(), 1);
        // After submitting, the launcher returns home with no results and goes compact.
        QCOMPARE(_vm->view(), WView::home);
        QCOMPARE(_vm->results()->count(), 0);
        QVERIFY(!_vm->showResults());
        QVERIFY(_vm->compact());
        QVERIFY(!_vm->expanded());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kCompactHeight));
        // Only the bounds request made after the reset delay is measured: exactly one, at the 64
        // px bar height.
        _ops->bounds.clear();
        _clock->advanceTo(_clock->now() + MiniWindow::kHeightResetMs);
        QCOMPARE(_ops->bounds.size(), 1);
        QCOMPARE(_ops->bounds.last().height(), 64.0);
        // The search timers of the sent text never fire a search afterwards.
        const auto searches = _rig->backend.requestsFor("app.search").size();
        _clock->advanceTo(_clock->now() + 1000);
        QCOMPARE(_rig->backend.requestsFor("app.search").size(), searches);
    }

    // Text sent from a tool view (attachments) keeps the tool open.
    void submittingFromAToolKeepsItsTab() {
        makeVm(true);
        // The dropped text file becomes an attachment, so an empty text can still be submitted.
        _vm->dropFiles({QUrl::fromLocalFile("/tmp/notes.txt")});
        _vm->_openTool("toolOcr");
        _vm->_submit("");
        QCOMPARE(_submits.size(), 1);
        // The tool tab stays active and the window stays out of the compact bar.
        QCOMPARE(_vm->activeKey(), QString("toolOcr"));
        QVERIFY(!_vm->compact());
    }

    void arrowsWrapAround() {
        makeVm(true);
        noApps();
        type("rep");
        QTRY_VERIFY(!_vm->searching());
        const int count = int(_vm->fileResults().size());
        QCOMPARE(count, 3);
        // From the first file, Up wraps to the last (index 2 of 3), and Down from there wraps to
        // index 0.
        QVERIFY(_vm->handleKey(Qt::Key_Up));
        QCOMPARE(_vm->fileSelection(), count - 1);
        QVERIFY(_vm->handleKey(Qt::Key_Down));
        QCOMPARE(_vm->fileSelection(), 0);
        _vm->_openTool("toolOcr");
        // In a tool view the arrows are not handled and the key is left to the view.
        QVERIFY(!_vm->handleKey(Qt::Key_Down));
    }

    // Each property announces its own change and only that: typing changes the text and the
    // view but not the app panel's tools, and the pointer moving over the results moves the
    // highlight in the list without any property of the screen changing.
    void propertiesAnnounceOnlyTheirOwnChanges() {
        makeVm(true);
        noApps();
        // One spy per notifying property that `MiniWindow` declares itself. Starting at
        // `propertyOffset` skips the inherited ones.
        std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject& meta = MiniWindow::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty p = meta.property(i);
            if (p.hasNotifySignal())
                spies[p.name()] = std::make_unique<QSignalSpy>(_vm, p.notifySignal());
        }
        QVERIFY(spies.size() >= 25);
        QSet<QByteArray> signalNames;
        for (const auto& [name, spy] : spies)
            signalNames.insert(meta.property(meta.indexOfProperty(name)).notifySignal().name());
        // No two properties share a notify signal, so each spy counts the changes of its own
        // property only.
        QCOMPARE(signalNames.size(), int(spies.size()));
        type("rep");
        QTRY_VERIFY(!_vm->searching());
        // Typing "rep" changes the text and the view once each, but not the panel, menu or tab
        // lists.
        QCOMPARE(spies["text"]->size(), 1);
        QCOMPARE(spies["view"]->size(), 1);
        QCOMPARE(spies["panelTools"]->size(), 0);
        QCOMPARE(spies["menuTools"]->size(), 0);
        QCOMPARE(spies["tabs"]->size(), 0);
        for (auto& [name, spy] : spies)
            spy->clear();
        QSignalSpy rowChanges(_vm->results(), &QAbstractItemModel::dataChanged);
        // Hovers each of the three file rows in turn. The first is already selected, so only the
        // hovers on rows 1 and 2 move the highlight.
        for (const QVariantMap& row : rowsOf("file"))
            _vm->hoverRow(row.value("row").toInt());
        QCOMPARE(_vm->fileSelection(), 2);
        for (const auto& [name, spy] : spies)
            QVERIFY2(spy->isEmpty(), name.constData());
        // Two moves, each the old and the new highlighted row.
        QCOMPARE(rowChanges.size(), 4);
    }

    void shortOrRecognisedTextsNeverAskTheAi_data() {
        QTest::addColumn<QString>("text");
        // Each row is too short, asks for generating or opening, names a tool, sits inside a tool
        // name, or matches a tool through pinyin.
        QTest::newRow("two chars") << "ab";
        QTest::newRow("generate") << "生成一个翻译工具";
        QTest::newRow("open") << "打开设置面板";
        QTest::newRow("tool name inside") << "帮我用JSON 格式化一下";
        QTest::newRow("inside a tool name") << "图片压";
        QTest::newRow("a tool by its pinyin initials") << "wdzj";
        QTest::newRow("a tool by a word's pinyin") << "zongjie";
    }
    void shortOrRecognisedTextsNeverAskTheAi() {
        QFETCH(QString, text);
        makeVm(true);
        noApps();
        // A chat answer is scripted so that any request sent would succeed. None may be sent.
        _rig->backend.respond("ai.chat", {{"ok", true}, {"result", QVariantMap{{"text", "x"}}}});
        type(text);
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        QTRY_VERIFY(!_vm->searching());
        QVERIFY(_rig->backend.requestsFor("ai.chat").isEmpty());
        QVERIFY(!_vm->aiThinking());
    }

    void aiSuggestionBecomesACard() {
        makeVm(true);
        noApps();
        // The answer comes with surrounding spaces, which the suggestion trims.
        _rig->backend.respond("ai.chat",
                              {{"ok", true}, {"result", QVariantMap{{"text", " JSON 格式化 "}}}});
        type("整理一下这段数据");
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        QTRY_COMPARE(_vm->aiSuggestion(), QString("JSON 格式化"));
        // The request names its routing tool, with the system prompt first and the typed text
        // second.
        const auto req = _rig->backend.requestsFor("ai.chat").first().params;
        QCOMPARE(req.value("tool").toString(), QString("意图路由"));
        const QVariantList messages = req.value("messages").toList();
        const QString system = messages.at(0).toMap().value("content").toString();
        QVERIFY(system.startsWith("你是Kestrova意图路由器。根据用户输入判断意图，从以下工具中选择最"
                                  "合适的：图片压缩、图片裁剪"));
        QVERIFY(system.endsWith("AI "
                                "表格。如果匹配到工具，只返回工具名。如果需要生成新工具，返回\"生成"
                                "工具：描述\"。如果是流水线需求，返回\"流水线：描述\"。如果都不是，"
                                "返回\"无匹配\"。只返回一行，不要解释。"));
        QCOMPARE(messages.at(1).toMap().value("content").toString(), QString("整理一下这段数据"));
        QTRY_COMPARE(rowsOf("ai").size(), 1);
        // The suggested name maps back to the key of the built-in JSON formatting tool.
        QCOMPARE(rowsOf("ai").first().value("key").toString(), QString("toolJsonFmt"));
        // The AI card's header is the only header: the plain search found nothing.
        QCOMPARE(texts("header"), QStringList{"AI理解"});
    }

    void anAiAnswerForAnOlderTextIsDropped() {
        makeVm(true);
        noApps();
        // The chat answer is held so the text can change while it is pending.
        _rig->backend.hold("ai.chat");
        type("整理一下这段数据");
        _clock->advanceTo(_clock->now() + MiniWindow::kAiDelayMs);
        QTRY_COMPARE(_rig->backend.requestsFor("ai.chat").size(), 1);
        QVERIFY(_vm->aiThinking());
        // A new text stops the pending guess at once.
        type("整理一下");
        QVERIFY(!_vm->aiThinking());
        _rig->backend.reply(_rig->backend.requestsFor("ai.chat").first(),
                            {{"ok", true}, {"result", QVariantMap{{"text", "测速"}}}});
        QTRY_VERIFY(!_vm->searching());
        bool done = false;
        // Once this call's answer is back, the late chat reply has been handled; it was ignored.
        _rig->client.callRpc("barrier", {}, std::nullopt, this, [&](const auto&) { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(_vm->aiSuggestion().isEmpty());
        QCOMPARE(texts("empty"), QStringList{"没有找到匹配项"});
    }

    void clearingGoesHomeAndShrinksAfterTheReset() {
        makeVm(true);
        noApps();
        QVERIFY(_vm->compact());
        type("abc");
        QVERIFY(!_vm->compact());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        // Emptying the field returns home and compact at once, with no results.
        _vm->_onInput("");
        QCOMPARE(_vm->view(), WView::home);
        QVERIFY(_vm->compact());
        QCOMPARE(_vm->results()->count(), 0);
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kCompactHeight));
        _ops->bounds.clear();
        _clock->advanceTo(_clock->now() + MiniWindow::kHeightResetMs);
        QCOMPARE(_ops->bounds.size(), 1);
        // The reset leaves one bounds request: the 720 px bar centred in the 1920 px work area, so
        // x = (1920 − 720) / 2 = 600, with a height of 64.
        QCOMPARE(_ops->bounds.last(), QRectF(600, 254, 720, 64));
    }

    // The keystroke that needs the sheet asks for a taller window itself; the animation
    // goes on from there to the full height.
    void growingStartsWithTheKeystroke() {
        makeVm(true);
        noApps();
        _ops->bounds.clear();
        // The first character alone asks for a height between the bar and the sheet, before any
        // animation step.
        _vm->_onInput("a");
        QVERIFY(!_vm->compact());
        QVERIFY(!_ops->bounds.isEmpty());
        const double first = _ops->bounds.last().height();
        QVERIFY2(first > MiniWindow::kCompactHeight && first < MiniWindow::kExpandedHeight,
                 qPrintable(QString::number(first)));
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
    }

    // The tool menu needs the sheet: in the 64 px bar nothing of it would show.
    void theToolMenuOpensTheSheet() {
        makeVm(true);
        QVERIFY(_vm->compact());
        // Toggling the menu on leaves the bar, and toggling it off returns to it.
        _vm->toggleToolMenu();
        QVERIFY(!_vm->compact());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kExpandedHeight));
        _vm->toggleToolMenu();
        QVERIFY(_vm->compact());
        QTRY_COMPARE(_vm->windowHeight(), double(MiniWindow::kCompactHeight));
        // Typing closes the menu; clearing then returns to the bar.
        _vm->toggleToolMenu();
        // Typing closes the menu.
        _vm->_onInput("j");
        QVERIFY(!_vm->toolMenuOpen());
        _vm->_onInput("");
        QVERIFY(_vm->compact());
    }

    // Escape undoes one layer at a time: menu, panel, open tab, search text. Only at home with
    // nothing left does it ask to close.
    void escapeOrder() {
        makeVm(true);
        noApps();
        type("abc");
        _vm->toggleToolMenu();
        // With the menu open, Escape closes only the menu and the search stays.
        QVERIFY(_vm->handleKey(Qt::Key_Escape));
        QVERIFY(!_vm->toolMenuOpen());
        QCOMPARE(_vm->view(), WView::search);
        _vm->_openTool("toolOcr");
        _vm->toggleAppPanel();
        QVERIFY(_vm->handleKey(Qt::Key_Escape));
        QVERIFY(!_vm->appPanelOpen());
        // Closing the only tab returns home.
        QVERIFY(_vm->handleKey(Qt::Key_Escape));
        QVERIFY(_vm->tabs().isEmpty());
        QCOMPARE(_vm->view(), WView::home);
        QCOMPARE(_closes, 0);
        _vm->_onInput("abc");
        QCOMPARE(_vm->view(), WView::search);
        // Escape in search clears the text and goes home without closing.
        QVERIFY(_vm->handleKey(Qt::Key_Escape));
        QCOMPARE(_vm->view(), WView::home);
        QCOMPARE(_vm->text(), QString());
        QCOMPARE(_closes, 0);
        QVERIFY(_vm->handleKey(Qt::Key_Escape));
        QCOMPARE(_closes, 1);
    }

    void deleteClosesTabsOnlyInToolViews() {
        makeVm(true);
        // At home, Delete is not handled.
        QVERIFY(!_vm->handleKey(Qt::Key_Delete));
        _vm->_openFunc("skills");
        _vm->_openTool("toolOcr");
        // Delete closes the active tool tab and goes back to the tab before it, the skills
        // function.
        QVERIFY(_vm->handleKey(Qt::Key_Delete));
        QCOMPARE(_vm->activeKey(), QString("entrySkills"));
        QCOMPARE(_vm->view(), WView::func);
        // Deleting the last tab returns home.
        QVERIFY(_vm->handleKey(Qt::Key_Delete));
        QCOMPARE(_vm->view(), WView::home);
    }

    void droppedFilesOpenToolsByExtension() {
        makeVm(true);
        // A text file opens no tool; it becomes an attachment shown by its file name.
        _vm->dropFiles({QUrl::fromLocalFile("/tmp/notes.txt")});
        QVERIFY(_vm->tabs().isEmpty());
        QCOMPARE(_vm->attachmentName(), QString("notes.txt"));
        // An empty text with an attachment is still submitted, with the attachment paths, and the
        // attachments are then cleared.
        _vm->_submit("");
        QCOMPARE(_submits.size(), 1);
        QCOMPARE(_submits.first().second, QStringList{"/tmp/notes.txt"});
        QVERIFY(_vm->attachments().isEmpty());
        // The upper-case `.PDF` still opens the PDF tool, which is recorded as recent. The last
        // blur guard requested is 600000 ms.
        _vm->dropFiles({QUrl::fromLocalFile("/tmp/SCAN.PDF")});
        QCOMPARE(_vm->activeKey(), QString("toolPdf2word"));
        QCOMPARE(_vm->recentTools().first(), QString("toolPdf2word"));
        QCOMPARE(_ops->guards.last(), 600000);
    }

    void dispatchOfEntries() {
        makeVm(true);
        _vm->_dispatchEntry("func:skills");
        QCOMPARE(_vm->activeKey(), QString("entrySkills"));
        _vm->_dispatchEntry("settings");
        QCOMPARE(_vm->activeKey(), QString("settings"));
        QCOMPARE(_vm->activeTitle(), QString("设置"));
        _vm->_dispatchEntry("workflow");
        QCOMPARE(_vm->activeKey(), QString("entryWorkflow"));
        // The workflow entry opens without being recorded among the recent tools.
        QVERIFY(!_vm->recentTools().contains("entryWorkflow"));
        _vm->_dispatchEntry("gen");
        QCOMPARE(_vm->activeKey(), QString("entryGenTool"));
        _vm->_dispatchEntry("alltools");
        QVERIFY(_vm->appPanelOpen());
        QSignalSpy chat(_vm, &MiniWindow::chatRequested);
        _vm->_dispatchEntry("chat");
        QCOMPARE(chat.size(), 1);
        // Ten tools opened in a row leave the eight newest, with the last opened first.
        for (int i = 0; i < 10; ++i)
            _vm->_openTool(QStringLiteral("tool%1").arg(i));
        QCOMPARE(_vm->recentTools().size(), 8);
        QCOMPARE(_vm->recentTools().first(), QString("tool9"));
    }

    void openAndRevealCloseTheLauncherEvenWhenTheyFail() {
        makeVm(true);
        // Both shell operations report failure, yet each one closes the launcher.
        _shell->failing = {"open", "reveal"};
        _vm->_openFile("/x/a.txt");
        _vm->_locateFile("/x/a.txt");
        QCOMPARE(_closes, 2);
        QCOMPARE(_shell->calls.size(), size_t(2));
        // Both calls reach the shell in order, open first and then reveal.
        QCOMPARE(_shell->calls.at(1).kind, std::string("reveal"));
    }

    void voiceRoutesTheRecognisedText() {
        makeVm(true);
        // Recognition returns the text "打开测速", and routing returns the hint `测速` for it.
        _rig->backend.respond("voice.recognize",
                              {{"result", QVariantMap{{"ok", true}, {"text", "打开测速"}}}}, 50);
        _rig->backend.respond("intent.route", {{"result", QVariantMap{{"atom_hint", "测速"}}}});
        _vm->_startVoiceRecognize();
        QVERIFY(_vm->voiceListening());
        // While listening, a second start sends no second recognition request.
        _vm->_startVoiceRecognize(); // a second press while listening does nothing
        QTRY_VERIFY(!_vm->voiceListening());
        QCOMPARE(_rig->backend.requestsFor("voice.recognize").size(), 1);
        // The capsule gets three commands: the listening notice, then progress, then the routed
        // hint with a duration of 5.
        QCOMPARE(_ops->commands.size(), 3);
        QCOMPARE(_ops->commands.at(0).value("type").toString(), QString("voice"));
        QCOMPARE(_ops->commands.at(0).value("text").toString(), QString("正在聆听..."));
        QCOMPARE(_ops->commands.at(1).value("type").toString(), QString("progress"));
        QCOMPARE(_ops->commands.at(2).value("text").toString(), QString("测速"));
        QCOMPARE(_ops->commands.at(2).value("duration").toInt(), 5);
    }

    // A backend that says why it cannot listen: its reason is the toast and the status line,
    // not a general word shown over it.
    void voiceFailureShowsTheBackendsReason_data() {
        QTest::addColumn<QVariantMap>("answer");
        const QString why = "本后端暂不支持语音识别";
        const QVariantMap nested{{"ok", false}, {"error", why}};
        // The reason is given at the top level and in the nested result, or in the nested result
        // only. Both must show the same reason.
        QTest::newRow("at the top level and in the result")
            << QVariantMap{{"ok", false}, {"error", why}, {"result", nested}};
        QTest::newRow("only in the result") << QVariantMap{{"result", nested}};
    }
    void voiceFailureShowsTheBackendsReason() {
        QFETCH(QVariantMap, answer);
        test::ToastRecorder toasts;
        makeVm(true);
        _rig->backend.respond("voice.recognize", answer);
        _vm->_startVoiceRecognize();
        QTRY_VERIFY(!_vm->voiceListening());
        // The toast prefixes the reason with the voice label. The status line shows the bare
        // reason, marked as unsuccessful.
        QCOMPARE(toasts.errors(), QStringList{"语音识别：本后端暂不支持语音识别"});
        QCOMPARE(_ops->commands.size(), 2);
        QCOMPARE(_ops->commands.last().value("type").toString(), QString("status"));
        QCOMPARE(_ops->commands.last().value("text").toString(), QString("本后端暂不支持语音识别"));
        QCOMPARE(_ops->commands.last().value("success").toBool(), false);
    }

    // While the backend records, its level readings go to the capsule; the capsule's stop
    // button asks the backend to stop once, and only while the recording runs.
    void voiceLevelsReachTheCapsuleAndItsStopEndsTheRecording() {
        test::ToastRecorder toasts;
        makeVm(true);
        _rig->backend.hold("voice.recognize");
        _rig->backend.respond("voice.stop", {{"ok", true}, {"stopped", true}});
        _vm->_startVoiceRecognize();
        QTRY_COMPARE(_rig->backend.requestsFor("voice.recognize").size(), 1);
        QCOMPARE(_ops->commands.size(), 1);
        QCOMPARE(_ops->commands.at(0).value("listening"), QVariant(true));
        QVERIFY(_vm->voiceRecording());

        // Three readings: 1.4 is clamped to 1.0, and the text "loud" is not a number and is
        // dropped, so only two updates reach the capsule.
        _rig->backend.notify("voice.level", QVariantMap{{"level", 1.4}, {"listening", true}});
        _rig->backend.notify("voice.level", QVariantMap{{"level", "loud"}, {"listening", true}});
        _rig->backend.notify("voice.level", QVariantMap{{"level", 0.25}, {"listening", true}});
        QTRY_COMPARE(_ops->commands.size(), 3);
        QCOMPARE(_ops->commands.at(1), (QVariantMap{{"cmd", "update_voice"}, {"level", 1.0}}));
        QCOMPARE(_ops->commands.at(2).value("level").toDouble(), 0.25);

        // Two presses while recording are both accepted, yet only one stop request reaches the
        // backend.
        QVERIFY(toasts.pressCapsuleButton("voice_stop"));
        QVERIFY(toasts.pressCapsuleButton("voice_stop"));
        QTRY_COMPARE(_rig->backend.requestsFor("voice.stop").size(), 1);

        // The recording is over: the capsule says the text is coming, the button is gone and
        // later readings are not passed on.
        _rig->backend.notify("voice.level", QVariantMap{{"level", 0.0}, {"listening", false}});
        QTRY_COMPARE(_ops->commands.size(), 4);
        QCOMPARE(_ops->commands.at(3),
                 (QVariantMap{{"cmd", "render"}, {"type", "voice"}, {"text", "正在识别..."}}));
        QVERIFY(!_vm->voiceRecording());
        QVERIFY(_vm->voiceListening());
        QVERIFY(!toasts.pressCapsuleButton("voice_stop"));
        // Readings after the recording ended reach neither the capsule nor a second stop.
        _rig->backend.notify("voice.level", QVariantMap{{"level", 0.5}, {"listening", true}});
        QTest::qWait(100);
        QCOMPARE(_ops->commands.size(), 4);
        QCOMPARE(_rig->backend.requestsFor("voice.stop").size(), 1);

        // The failure arrives both at the top level and in the nested result; its text ends up on
        // the capsule.
        _rig->backend.reply(
            _rig->backend.requestsFor("voice.recognize").at(0),
            {{"ok", false},
             {"error", "未识别到语音内容"},
             {"result", QVariantMap{{"ok", false}, {"error", "未识别到语音内容"}}}});
        QTRY_VERIFY(!_vm->voiceListening());
        QCOMPARE(_ops->commands.last().value("text").toString(), QString("未识别到语音内容"));
    }

    // The launcher folds while the backend records: the recording is stopped and the capsule
    // neither keeps saying it listens nor offers a stop that nobody answers.
    void foldingTheLauncherWhileListeningStopsTheRecording() {
        test::ToastRecorder toasts;
        makeVm(true);
        _rig->backend.hold("voice.recognize");
        _rig->backend.respond("voice.stop", {{"ok", true}, {"stopped", true}});
        _vm->_startVoiceRecognize();
        QTRY_COMPARE(_rig->backend.requestsFor("voice.recognize").size(), 1);
        // Deleting the window while recording sends a stop. `cleanup` then deletes a null pointer.
        delete _vm;
        _vm = nullptr;
        QTRY_COMPARE(_rig->backend.requestsFor("voice.stop").size(), 1);
        QVERIFY(!toasts.pressCapsuleButton("voice_stop"));
        // After the listening notice, the capsule is cleared to an empty voice text and then
        // hidden.
        QCOMPARE(_ops->commands.size(), 3);
        QCOMPARE(_ops->commands.at(1),
                 (QVariantMap{{"cmd", "render"}, {"type", "voice"}, {"text", ""}}));
        QCOMPARE(_ops->commands.at(2), (QVariantMap{{"cmd", "hide"}}));
    }

    void voiceWithoutSpeechReportsIt() {
        makeVm(true);
        // A successful recognition with an empty text is reported as no speech recognised, marked
        // as unsuccessful.
        _rig->backend.respond("voice.recognize",
                              {{"result", QVariantMap{{"ok", true}, {"text", ""}}}});
        _vm->_startVoiceRecognize();
        QTRY_VERIFY(!_vm->voiceListening());
        QCOMPARE(_ops->commands.last().value("text").toString(), QString("未识别到语音内容"));
        QCOMPARE(_ops->commands.last().value("success").toBool(), false);
    }
};

// Runs every private slot of the fixture, each between `init` and `cleanup`.
QTEST_MAIN(TstMiniWindow)
#include "tst_mini_window.moc"
