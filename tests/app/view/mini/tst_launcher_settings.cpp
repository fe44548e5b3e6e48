// The launcher's settings page, its three lists and the workflow editor, through a real
// launcher screen talking to the fake backend over its socket.
#include "app/core/files/everything_search.h"
#include "app/core/files/file_search_paths.h"
#include "app/core/files/local_file_index.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "app/settings_effects.h"
#include "launcher_hotkey_recorder.h"
#include "launcher_settings_rows.h"
#include "mini_window.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/secret_protector_fake.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/launcher_support.h"
#include "support/manual_timer_source.h"
#include "support/own_settings.h"
#include "support/toast_recorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace ks;

namespace {

// Window operations that report a fixed 1920x1080 desktop at the origin, ignore every other
// request and keep a record of each blur-hide switch, so a test can check what the launcher told
// the host window.
class RecordingOps final : public MiniWindowOps {
public:
    // Each setBlurHide value in call order; a test that toggles blur hiding once expects exactly
    // one entry here.
    QList<bool> blurHides;
    // Answers at once, inside the call, so anything waiting on the desktop size goes on in the
    // same call stack.
    void desktopBounds(std::function<void(const QVariantMap&)> done) override {
        done({{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}});
    }
    void setWindowBounds(double, double, double, double,
                         std::function<void(const QString&)>) override {}
    void setWindowSize(double, double) override {}
    void setBlurGuard(int) override {}
    void sendCapsuleCommand(const QVariantMap&) override {}
    void setBlurHide(bool enabled) override { blurHides.append(enabled); }
};

// Makes an empty file, creating its parent folders first; a failed open records a failure and
// QVERIFY returns from touch only, so init goes on without the file.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Opening for writing creates the file with no content; it is closed when f goes out of scope.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Finds the page row whose "key" matches by scanning rows() in order; an unknown key gives an
// empty map, whose values read as false or an empty string.
QVariantMap rowOf(LauncherSettings* page, const QString& key) {
    for (const QVariant& v : page->rows())
        if (v.toMap().value("key") == key)
            return v.toMap();
    return {};
}

} // namespace

// Every test gets its own backend, clock, file index, host services and launcher window from init,
// and cleanup destroys them all, so settings written in one test never reach the next.
class TstLauncherSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // The launcher's timers only fire when the test moves this clock forward, which makes the
    // search delay deterministic.
    std::unique_ptr<test::ManualTimerSource> _clock;
    // Indexes only the Documents folder under the test directory, built to completion in init.
    std::unique_ptr<LocalFileIndex> _index;
    std::unique_ptr<EverythingSearch> _fallback;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    std::unique_ptr<RecordingOps> _ops;
    // The page's announcements and the host's hotkeys, made for each test as the main process
    // makes them; every hotkey request lands in _hotkeyRequests.
    std::unique_ptr<SettingsNotifier> _notifier;
    std::unique_ptr<HotkeyRegistry> _hotkeys;
    std::unique_ptr<MiniWindowServices> _services;
    // Owned here and deleted first in cleanup, because it holds references into the services and
    // the objects after it.
    MiniWindow* _vm = nullptr;
    // What the launcher asked the host to grab, and what the host is made to answer.
    QList<QVariantMap> _hotkeyRequests;
    // Handed back to every hotkey request; cleared after start-up, so a test sets it before
    // whatever makes the launcher apply its hotkeys.
    QVariantMap _hotkeyAnswer;

    // Root of the files that file search can find, inside the rig's temporary directory.
    QString docs() const { return _rig->dir.filePath("home/Documents"); }
    LauncherSettings* page() const { return _vm->settingsPage(); }

    // The launcher's current result rows of one type, such as "file", "app", "action" or "header".
    QList<QVariantMap> rowsOf(const QString& type) const { return test::resultRows(*_vm, type); }
    // Collects the text of each header row, which is how a group's presence is checked by its
    // title.
    QStringList headers() const {
        QStringList out;
        for (const QVariantMap& r : rowsOf("header"))
            out.append(r.value("text").toString());
        return out;
    }
    // Types text, then moves the clock on by exactly the search delay so the delayed search
    // starts; without the advance the search never runs and the wait below would time out.
    void search(const QString& text) {
        _vm->_onInput(text);
        _clock->advanceTo(_clock->now() + MiniWindow::kSearchDelayMs);
        QTRY_VERIFY(!_vm->searching());
    }

private slots:
    // Order matters: the settings are replaced before the backend starts, the index finishes
    // building before the launcher uses it, and requests made while the window starts are dropped
    // at the end so every test counts hotkey requests from zero.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        // Secrets are protected by a stand-in for the keyring.
        _rig->settings.reset();
        _rig->settings =
            std::make_unique<test::OwnSettings>(std::make_unique<platform::FakeSecretProtector>());
        // Starting the backend only after the settings are in place lets it use the
        // secret-protected store.
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        // The only indexed file; its name contains "json", which gives a search for "json" a file
        // result.
        touch(QDir(docs()).filePath("json_notes.txt"));
        LocalFileIndex::Config ic;
        ic.indexFile = _rig->dir.filePath("local/Kestrova/file_index.json");
        ic.roots = {docs()};
        ic.excludedNames = FileSearchPaths::excludedNames();
        _index = std::make_unique<LocalFileIndex>(ic);
        // The spy is made before build() so a finish signalled during the build is still caught.
        QSignalSpy finished(_index.get(), &LocalFileIndex::buildFinished);
        _index->build();
        QVERIFY(finished.wait(10000));
        // Searches only the same Documents folder as the index.
        _fallback = std::make_unique<EverythingSearch>(EverythingSearch::Config{{docs()}, 12, 50},
                                                       EverythingSystem::create());
        _shell = std::make_unique<platform::fake::FakeShell>();
        _ops = std::make_unique<RecordingOps>();
        _notifier = std::make_unique<SettingsNotifier>();
        // Every request is recorded and answered at once with _hotkeyAnswer, so a test sees the
        // request and its reply before the triggering call returns.
        _hotkeys = std::make_unique<HotkeyRegistry>(
            [this](const QVariantMap& request, HotkeyRegistry::Answer answer) {
                _hotkeyRequests.append(request);
                answer(_hotkeyAnswer);
            });
        // Wires the launcher to the manual clock, the backend client, both file searches, the
        // shell, the recording window operations, the notifier and the hotkey registry.
        _services = std::make_unique<MiniWindowServices>(
            MiniWindowDeps{*_clock, _rig->client, *_index, *_fallback, *_shell, *_ops, *_notifier,
                           *_hotkeys, [](const QString&, const QStringList&) {}, false});
        // No Qt parent, so the window lives until cleanup deletes it.
        _vm = new MiniWindow(*_services, nullptr);
        _vm->start();
        _vm->firstFrame();
        // start() and firstFrame() may already send hotkeys; clearing here means a test's first
        // request is at index 0.
        _hotkeyRequests.clear();
        _hotkeyAnswer.clear();
    }
    // Tears down in reverse order of creation, the window first, since it refers to the services,
    // which refer to everything after them.
    void cleanup() {
        delete _vm;
        _vm = nullptr;
        _services.reset();
        _hotkeys.reset();
        _notifier.reset();
        _ops.reset();
        _shell.reset();
        _fallback.reset();
        _index.reset();
        _clock.reset();
        _rig.reset();
    }

    // Every switch of the page writes its key; one whose feature is missing is shown
    // disabled with "即将推出" and writes nothing.
    void everySwitchWritesItsKey_data() {
        // One row per switch in the page's own row table, named by its key, so a new switch is
        // covered without changing this test.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("soon");
        for (const mini::SettingRow& r : mini::settingRows())
            if (r.kind == mini::RowKind::Switch)
                QTest::newRow(r.key) << QString(r.section) << QString(r.key) << r.soon;
    }
    // Opens the row's section, checks it starts at its default, then toggles it: a row marked soon
    // must refuse and leave the key unset, any other row must flip in memory, in the row and in
    // the file.
    void everySwitchWritesItsKey() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, soon);
        _vm->_openFunc("settings");
        page()->selectSection(section);
        const QVariantMap before = rowOf(page(), key);
        QCOMPARE(before.value("kind").toString(), QString("switch"));
        const bool was = before.value("checked").toBool();
        // Holds only because init gives each test fresh settings, so every switch is still at its
        // default.
        QCOMPARE(was, KSSettings::defaultValue(key).toBool());
        // The toggle result is expected to be true exactly when the row is not marked soon.
        QCOMPARE(page()->toggle(key), !soon);
        // Read from the snapshot taken before the toggle, so it tests how the row was shown, not
        // its state afterwards.
        QCOMPARE(before.value("enabled").toBool(), !soon);
        if (soon) {
            QVERIFY(!KSSettings::contains(key));
            QVERIFY(before.value("subtitle").toString().contains("即将推出"));
            return;
        }
        QCOMPARE(KSSettings::getBool(key, was), !was);
        QCOMPARE(rowOf(page(), key).value("checked").toBool(), !was);
        // Written to the file, not only to memory.
        SettingsStore reread(KSSettings::filePath());
        QCOMPARE(reread.getBool(key, was), !was);
    }

    // Toggling tray_icon first shows that another switch sends no blur-hide call; the single false
    // sent for blur_hide means its default is on.
    void blurHideTellsTheHostAtOnce() {
        _vm->_openFunc("settings");
        QVERIFY(page()->toggle("tray_icon"));
        QVERIFY(_ops->blurHides.isEmpty());
        QVERIFY(page()->toggle("blur_hide"));
        QCOMPARE(_ops->blurHides, (QList<bool>{false}));
        QCOMPARE(KSSettings::blurHide(), false);
    }

    // The page always reopens on its first section and drops a recording in progress; an unknown
    // section name gives the generic page title.
    void theTabAlwaysOpensOnGeneral() {
        _vm->_openFunc("settings");
        QCOMPARE(page()->section(), QString("general"));
        QCOMPARE(page()->title(), QString("通用"));
        page()->selectSection("hotkey");
        // Recording is started here only to show that leaving the tab cancels it.
        page()->startRecording("hotkey_show_hide");
        QCOMPARE(page()->title(), QString("快捷键"));
        _vm->_openFunc("skills");
        _vm->_openFunc("settings");
        QCOMPARE(page()->section(), QString("general"));
        QCOMPARE(page()->recording(), QString());
        page()->selectSection("nowhere");
        QCOMPARE(page()->title(), QString("设置"));
    }

    // The search switches change what the launcher shows for the same text.
    void searchSwitchesFilterTheGroups_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("gone");
        QTest::newRow("files") << "search_file_results"
                               << "file";
        QTest::newRow("local search") << "local_search_enabled"
                                      << "file";
        QTest::newRow("applications") << "search_app_results"
                                      << "app";
        QTest::newRow("tools") << "search_tool_results"
                               << "action";
    }
    // A first search for "json" must show files, the one application the backend returns and
    // tools; after one switch is turned off, the same search must lack just that group and its
    // header.
    void searchSwitchesFilterTheGroups() {
        QFETCH(QString, key);
        QFETCH(QString, gone);
        _rig->backend.respond(
            "app.search",
            {{"ok", true},
             {"apps", QVariantList{QVariantMap{{"name", "JSON Viewer"},
                                               {"path", "/usr/share/applications/jv.desktop"}}}}});
        search("json");
        // Precondition: all three groups appear before any switch changes, so an empty group later
        // is caused by the switch.
        for (const char* type : {"file", "app", "action"})
            QVERIFY2(!rowsOf(type).isEmpty(), type);
        // Counted before the switch so the later comparison proves no new application search was
        // sent.
        const int appSearches = int(_rig->backend.requestsFor("app.search").size());
        _vm->_openFunc("settings");
        QVERIFY(page()->toggle(key));
        search("json");
        QVERIFY2(rowsOf(gone).isEmpty(), qPrintable(gone));
        for (const char* type : {"file", "app", "action"})
            if (gone != QLatin1String(type))
                QVERIFY2(!rowsOf(type).isEmpty(), type);
        // Applications off: nobody is asked for them.
        if (gone == QLatin1String("app"))
            QCOMPARE(int(_rig->backend.requestsFor("app.search").size()), appSearches);
        // Maps the removed result type to its group header text.
        QVERIFY(!headers().contains(gone == QLatin1String("file")  ? "本地文件"
                                    : gone == QLatin1String("app") ? "应用程序"
                                                                   : "工具 / 操作"));
    }

    // Chevron rows edit their value; a value that fails the row's check is refused with a
    // message and nothing is written.
    void chevronEditorsValidate_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("temperature too high") << "ai_temperature"
                                              << "3.5"
                                              << "请输入 0 到 2 之间的数值"
                                              << "0.7";
        QTest::newRow("temperature not a number") << "ai_temperature"
                                                  << "warm"
                                                  << "请输入数字"
                                                  << "0.7";
        QTest::newRow("temperature") << "ai_temperature"
                                     << "1.25"
                                     << ""
                                     << "1.3";
        QTest::newRow("proxy port too big") << "manual_proxy"
                                            << "127.0.0.1:70000"
                                            << "端口必须在 1 到 65535 之间"
                                            << "未配置";
        QTest::newRow("proxy without port") << "manual_proxy"
                                            << "localhost"
                                            << "请输入 主机:端口，例如 127.0.0.1:7890"
                                            << "未配置";
        QTest::newRow("proxy") << "manual_proxy"
                               << "127.0.0.1:7890"
                               << ""
                               << "127.0.0.1:7890";
        QTest::newRow("tokens zero") << "ai_max_tokens"
                                     << "0"
                                     << "请输入 1 到 128000 之间的数值"
                                     << "4096";
        QTest::newRow("tokens") << "ai_max_tokens"
                                << " 2048 "
                                << ""
                                << "2048";
        QTest::newRow("address not web") << "ai_base_url"
                                         << "ftp://127.0.0.1/v1"
                                         << "请输入以 http:// 或 https:// 开头的地址"
                                         << "未配置";
        QTest::newRow("address") << "ai_base_url"
                                 << "http://127.0.0.1:11434/v1"
                                 << ""
                                 << "http://127.0.0.1:11434/v1";
        QTest::newRow("colour name") << "theme_color"
                                     << "blue"
                                     << "请输入 #RRGGBB 形式的颜色"
                                     << "#4A90D9";
        QTest::newRow("colour") << "theme_color"
                                << "#12ab34"
                                << ""
                                << "#12AB34";
        QTest::newRow("opacity too low") << "mini_window_opacity"
                                         << "20"
                                         << "请输入 30 到 100 之间的数值"
                                         << "100%";
        QTest::newRow("opacity") << "mini_window_opacity"
                                 << "80"
                                 << ""
                                 << "80%";
        QTest::newRow("model empty") << "ai_model"
                                     << "  "
                                     << "不能为空"
                                     << "gpt-4o";
        QTest::newRow("provider choice") << "ai_provider"
                                         << "DeepSeek"
                                         << ""
                                         << "DeepSeek";
        QTest::newRow("provider unknown") << "ai_provider"
                                          << "Acme"
                                          << "不能为空"
                                          << "OpenAI";
    }
    // The theme colour and opacity rows live in the theme section, every other row here in the
    // model section.
    void chevronEditorsValidate() {
        QFETCH(QString, key);
        QFETCH(QString, input);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        _vm->_openFunc("settings");
        page()->selectSection(key == "theme_color" || key == "mini_window_opacity" ? "theme"
                                                                                   : "model");
        QVERIFY(rowOf(page(), key).value("editable").toBool());
        QVERIFY(page()->edit(key));
        QCOMPARE(page()->editor().value("key").toString(), key);
        // commitEdit is expected to return true only for an accepted value.
        QCOMPARE(page()->commitEdit(input), error.isEmpty());
        if (error.isEmpty()) {
            // An accepted value closes the editor and is stored; a refused one keeps it open with
            // its message and stores nothing.
            QVERIFY(page()->editor().isEmpty());
            QVERIFY(KSSettings::contains(key));
        } else {
            QCOMPARE(page()->editor().value("error").toString(), error);
            QVERIFY(!KSSettings::contains(key));
        }
        // The subtitle shows the new value after an accept and the default after a refusal.
        QCOMPARE(rowOf(page(), key).value("subtitle").toString(), shown);
        // The launcher's own window follows its opacity at once.
        if (key == "mini_window_opacity")
            QCOMPARE(_vm->windowOpacity(), error.isEmpty() ? 0.8 : 1.0);
    }

    // Rows that only show a value open no editor, and the core folder row shows its fixed relative
    // path.
    void displayOnlyRowsOpenNoEditor() {
        _vm->_openFunc("settings");
        QVERIFY(!page()->edit("core_dir"));
        QVERIFY(!page()->edit("appearance"));
        QVERIFY(page()->editor().isEmpty());
        QCOMPARE(rowOf(page(), "core_dir").value("subtitle").toString(), QString("core/"));
    }

    // Keys go to the secret store, and the page never shows a character of them.
    void secretsAreMasked_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("model key") << "ai_api_key";
        QTest::newRow("speech key") << "baidu_asr_api_key";
        QTest::newRow("speech secret") << "baidu_asr_secret_key";
    }
    // Stores a key through the editor, then checks it is readable from the secret store but never
    // shown, never handed back to the editor and never written to the settings file.
    void secretsAreMasked() {
        QFETCH(QString, name);
        const QString key = QStringLiteral("sk-Q7wXz91");
        _vm->_openFunc("settings");
        page()->selectSection("model");
        QCOMPARE(rowOf(page(), name).value("subtitle").toString(), QString("未配置"));
        QVERIFY(page()->edit(name));
        QCOMPARE(page()->editor().value("kind").toString(), QString("secret"));
        QVERIFY(page()->commitEdit(key));
        QCOMPARE(KSScrets::get(name), key);
        const QString shown = rowOf(page(), name).value("subtitle").toString();
        // Checking each character, not the whole key, also fails a subtitle that reveals only part
        // of it.
        for (const QChar c : key)
            QVERIFY2(!shown.contains(c), qPrintable(shown));
        // Editing again starts empty: the stored key is never handed back.
        QVERIFY(page()->edit(name));
        QCOMPARE(page()->editor().value("text").toString(), QString());
        // An empty commit is accepted for a secret and clears the stored value.
        QVERIFY(page()->commitEdit(QString()));
        QCOMPARE(KSScrets::get(name), QString());
        QFile settings(KSSettings::filePath());
        // When the settings file was never written there is nothing that could leak, so the check
        // is skipped.
        if (settings.open(QIODevice::ReadOnly))
            QVERIFY(!settings.readAll().contains(key.toUtf8()));
    }

    // A hotkey row records the next key press: modifiers alone are not a shortcut, Escape
    // keeps the old one, a plain key is refused; a combination is written and grabbed.
    void hotkeyRecording_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stillRecording");
        QTest::addColumn<QString>("stored");
        // Flags are kept as int to match the int columns.
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << true << "Ctrl+Space";
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << true << "Ctrl+Space";
        QTest::newRow("Ctrl+Alt held") << int(Qt::Key_Alt) << (ctrl | alt) << true << "Ctrl+Space";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false << "Ctrl+Space";
        QTest::newRow("plain key") << int(Qt::Key_K) << 0 << true << "Ctrl+Space";
        QTest::newRow("Shift+key") << int(Qt::Key_K) << shift << true << "Ctrl+Space";
        QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << (ctrl | alt) << false << "Ctrl+Alt+K";
        QTest::newRow("Ctrl+Shift+A")
            << int(Qt::Key_A) << (ctrl | shift) << false << "Ctrl+Shift+A";
        QTest::newRow("Alt+Space") << int(Qt::Key_Space) << alt << false << "Alt+Space";
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << false << "F5";
        QTest::newRow("Ctrl+Win+1")
            << int(Qt::Key_1) << (ctrl | int(Qt::MetaModifier)) << false << "Ctrl+Win+1";
    }
    // Every key press is handled; what differs is whether recording ends and what is stored and
    // grabbed.
    void hotkeyRecording() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stillRecording);
        QFETCH(QString, stored);
        _vm->_openFunc("settings");
        page()->selectSection("hotkey");
        page()->startRecording("hotkey_show_hide");
        QVERIFY(rowOf(page(), "hotkey_show_hide").value("recording").toBool());
        // The host lets go of its grabs while the keys are recorded.
        QCOMPARE(_hotkeyRequests.size(), 1);
        QVERIFY(_hotkeyRequests.last().value("suspended").toBool());
        QVERIFY(page()->recordKey(key, modifiers));
        QCOMPARE(page()->recording().isEmpty(), !stillRecording);
        QCOMPARE(KSSettings::hotkeyShowHide(), stored);
        QCOMPARE(rowOf(page(), "hotkey_show_hide").value("subtitle").toString(), stored);
        // Matches only the plain K and Shift+K rows, the two refused combinations, which must show
        // the modifier message.
        if (key == Qt::Key_K && !(modifiers & Qt::ControlModifier))
            QCOMPARE(page()->recordError(), QString("快捷键需要包含 Ctrl、Alt 或 Win 键"));
        // Escape ends recording too, so it also sends the second request, with the unchanged
        // default.
        if (!stillRecording) {
            // Grabbed again at once with what the user chose.
            QCOMPARE(_hotkeyRequests.size(), 2);
            QCOMPARE(_hotkeyRequests.last().value("show_hide").toString(), stored);
            QCOMPARE(_hotkeyRequests.last().value("suspended").toBool(), false);
        }
    }

    // A reply naming a holder marks the show-hide row taken, names the holder and offers the
    // release-space fallback; the notice text drops the fallback sentence and uses a generic
    // holder when none is named.
    void aTakenCombinationIsReported() {
        _hotkeyAnswer = {
            {"show_hide", QVariantMap{{"keys", "Ctrl+Space"}, {"ok", false}, {"owner", "Fcitx5"}}}};
        _hotkeys->apply();
        _vm->_openFunc("settings");
        page()->selectSection("hotkey");
        // The row is read after apply(), so it reflects the registry's latest reply without
        // reopening the page.
        const QVariantMap row = rowOf(page(), "hotkey_show_hide");
        QVERIFY(row.value("taken").toBool());
        QCOMPARE(row.value("state").toString(), QString("被 Fcitx5 占用"));
        QCOMPARE(row.value("fallback").toString(), QString("松开空格时仍会唤起（键盘监听兜底）"));
        QCOMPARE(SettingsEffects::conflictNotice("Ctrl+Space", "Fcitx5"),
                 QString("Ctrl+Space 被 Fcitx5 占用：松开空格时仍可唤起，也可在设置→快捷键中改键或"
                         "开启双击 Ctrl"));
        QCOMPARE(SettingsEffects::conflictNotice("Ctrl+Alt+K", ""),
                 QString("Ctrl+Alt+K 被 其他程序 占用：可在设置→快捷键中改键或开启双击 Ctrl"));
        // Unknown holder, then free again.
        _hotkeyAnswer = {{"show_hide", QVariantMap{{"keys", "Ctrl+Space"}, {"ok", false}}}};
        _hotkeys->apply();
        QCOMPARE(rowOf(page(), "hotkey_show_hide").value("state").toString(), QString("被占用"));
        _hotkeyAnswer = {{"show_hide", QVariantMap{{"keys", "Ctrl+Space"}, {"ok", true}}}};
        _hotkeys->apply();
        QVERIFY(!rowOf(page(), "hotkey_show_hide").value("taken").toBool());
    }

    // The voice, OCR and AI rows: a recorded shortcut goes to the host under its action at
    // once, and the host's answer for that action alone marks that row taken.
    void furtherHotkeyRows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("voice") << "hotkey_screenshot"
                               << "voice_input"
                               << "语音输入";
        QTest::newRow("ocr") << "hotkey_clipboard"
                             << "screenshot_ocr"
                             << "截图OCR";
        QTest::newRow("ai") << "hotkey_ai"
                            << "ai_chat"
                            << "AI 对话快捷键";
    }
    // Records Ctrl+Alt+J on one extra row while the host answers that the action's combination is
    // held by a window manager.
    void furtherHotkeyRows() {
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(QString, title);
        _vm->_openFunc("settings");
        page()->selectSection("hotkey");
        QCOMPARE(rowOf(page(), key).value("title").toString(), title);
        page()->startRecording(key);
        // Set before recording, so the reply to the re-grab made by recordKey already carries the
        // refusal.
        _hotkeyAnswer = {{"show_hide", QVariantMap{{"keys", "Ctrl+Space"}, {"ok", true}}},
                         {action, QVariantMap{{"keys", "Ctrl+Alt+J"},
                                              {"ok", false},
                                              {"owner", "Openbox"},
                                              {"owner_kind", "window_manager"}}}};
        QVERIFY(page()->recordKey(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier));
        QCOMPARE(KSSettings::getString(key, QString()), QString("Ctrl+Alt+J"));
        QCOMPARE(_hotkeyRequests.last().value(action).toString(), QString("Ctrl+Alt+J"));
        QCOMPARE(_hotkeyRequests.last().value("suspended").toBool(), false);
        // Every request names all four shortcuts, so none is dropped by a later one.
        for (const char* a : {"show_hide", "voice_input", "screenshot_ocr", "ai_chat"})
            QVERIFY2(_hotkeyRequests.last().contains(a), a);
        const QVariantMap row = rowOf(page(), key);
        QVERIFY(row.value("taken").toBool());
        QCOMPARE(row.value("state").toString(), QString("被 Openbox 占用"));
        // Only the show-hide row offers a fallback; these rows show none even when taken.
        QCOMPARE(row.value("fallback").toString(), QString());
        QCOMPARE(row.value("subtitle").toString(), QString("Ctrl+Alt+J"));
        // The refusal names one action, so only the matching row may be marked taken.
        for (const char* other :
             {"hotkey_show_hide", "hotkey_screenshot", "hotkey_clipboard", "hotkey_ai"})
            if (key != QLatin1String(other))
                QVERIFY2(!rowOf(page(), other).value("taken").toBool(), other);
        // Free again.
        _hotkeyAnswer = {{action, QVariantMap{{"keys", "Ctrl+Alt+J"}, {"ok", true}}}};
        _hotkeys->apply();
        QVERIFY(!rowOf(page(), key).value("taken").toBool());
    }

    // The voice, OCR and AI defaults are a terminal's paste and an editor's Save As: the host
    // is given none of them until the user records one (even the default itself), and the
    // row says how to turn it on.
    void extraHotkeysWaitForRecording_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("letter");
        QTest::newRow("voice") << "hotkey_screenshot"
                               << "voice_input"
                               << "Ctrl+Shift+S" << int(Qt::Key_S);
        QTest::newRow("ocr") << "hotkey_clipboard"
                             << "screenshot_ocr"
                             << "Ctrl+Shift+V" << int(Qt::Key_V);
        QTest::newRow("ai") << "hotkey_ai"
                            << "ai_chat"
                            << "Ctrl+Shift+A" << int(Qt::Key_A);
    }
    // Before recording, the extras are sent as empty values while their rows show the default with
    // a prompt; recording the default itself enables only that one action.
    void extraHotkeysWaitForRecording() {
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(int, letter);
        const QStringList extras{"voice_input", "screenshot_ocr", "ai_chat"};
        // init cleared earlier requests, so this apply gives the only request.
        _hotkeys->apply();
        QCOMPARE(_hotkeyRequests.size(), 1);
        QCOMPARE(_hotkeyRequests.last().value("show_hide").toString(), QString("Ctrl+Space"));
        for (const QString& a : extras) {
            QVERIFY2(_hotkeyRequests.last().contains(a), qPrintable(a));
            QVERIFY2(_hotkeyRequests.last().value(a).toString().isEmpty(), qPrintable(a));
        }
        _vm->_openFunc("settings");
        page()->selectSection("hotkey");
        QVariantMap row = rowOf(page(), key);
        QCOMPARE(row.value("subtitle").toString(), shown);
        QCOMPARE(row.value("state").toString(), QString("点击录制后启用"));
        QVERIFY(!row.value("taken").toBool());
        QCOMPARE(rowOf(page(), "hotkey_show_hide").value("state").toString(), QString());

        page()->startRecording(key);
        QVERIFY(page()->recordKey(letter, Qt::ControlModifier | Qt::ShiftModifier));
        // Recording a value equal to the default still writes it, which is what turns the shortcut
        // on.
        QCOMPARE(KSSettings::getString(key, QString()), shown);
        QCOMPARE(_hotkeyRequests.last().value(action).toString(), shown);
        for (const QString& a : extras)
            if (a != action)
                QVERIFY2(_hotkeyRequests.last().value(a).toString().isEmpty(), qPrintable(a));
        // Once recorded, the prompt disappears and the subtitle keeps the same combination.
        row = rowOf(page(), key);
        QCOMPARE(row.value("state").toString(), QString());
        QCOMPARE(row.value("subtitle").toString(), shown);
    }

    // Start-up: the settings go to the host, and a taken combination puts one notice on the
    // capsule naming who holds it; later answers add none.
    void aTakenHotkeyGivesOneNoticeAtStartUp() {
        test::ToastRecorder toasts;
        _hotkeyAnswer = {
            {"show_hide", QVariantMap{{"keys", "Ctrl+Space"}, {"ok", false}, {"owner", "IBus"}}}};
        // The tray-icon provider returns null, so no tray icon takes part in this test.
        SettingsEffects effects(*_notifier, *_hotkeys, [] { return nullptr; });
        effects.start();
        QVERIFY(!_hotkeyRequests.isEmpty());
        QCOMPARE(_hotkeyRequests.last().value("show_hide").toString(), QString("Ctrl+Space"));
        QTRY_COMPARE(toasts.notices().size(), 1);
        QVERIFY(toasts.notices().first().startsWith("Ctrl+Space 被 IBus 占用"));
        _hotkeys->apply();
        // Gives any queued notice time to arrive before checking none was added.
        QTest::qWait(50);
        QCOMPARE(toasts.notices().size(), 1);
    }

    // Turning double Ctrl on sends exactly one request carrying it, which also shows its default
    // is off.
    void doubleCtrlIsSentToTheHost() {
        _vm->_openFunc("settings");
        page()->selectSection("hotkey");
        QVERIFY(page()->toggle("hotkey_double_ctrl"));
        QCOMPARE(_hotkeyRequests.size(), 1);
        QCOMPARE(_hotkeyRequests.last().value("double_ctrl").toBool(), true);
    }

    // What the main process does with a setting beyond storing it.
    void theTrayIconFollowsItsSwitch() {
        QSystemTrayIcon icon;
        icon.show();
        SettingsEffects effects(*_notifier, *_hotkeys, [&icon] { return &icon; });
        KSSettings::setTrayIcon(false);
        effects.apply("tray_icon");
        QVERIFY(!icon.isVisible());
        KSSettings::setTrayIcon(true);
        effects.apply("tray_icon");
        QVERIFY(icon.isVisible());
    }

    // Animations start on; turning the switch off must reach the window and emit one change
    // signal.
    void animationAndOpacityReachTheLauncher() {
        QSignalSpy appearance(_vm, &MiniWindow::animationsChanged);
        _vm->_openFunc("settings");
        page()->selectSection("theme");
        QVERIFY(_vm->animations());
        QVERIFY(page()->toggle("animation"));
        QVERIFY(!_vm->animations());
        QCOMPARE(appearance.size(), 1);
    }

    // ---- lists -------------------------------------------------------------------------

    void skillsListAndToggle() {
        test::ToastRecorder toasts;
        _rig->backend.respond("skill.list",
                              {{"ok", true},
                               {"items", QVariantList{QVariantMap{{"name", "周报助手"},
                                                                  {"description", "每周五整理"},
                                                                  {"enabled", true}},
                                                      QVariantMap{{"description", "无名"}}}}});
        _rig->backend.respond("skill.toggle", {{"ok", true}});
        _vm->_openFunc("skills");
        // The loading flag is set as soon as the tab opens, before the backend replies.
        QVERIFY(_vm->lists()->loadingSkills());
        QTRY_VERIFY(!_vm->lists()->loadingSkills());
        const QVariantList skills = _vm->lists()->skills();
        QCOMPARE(skills.size(), 2);
        QCOMPARE(skills.at(0).toMap().value("title").toString(), QString("周报助手"));
        QCOMPARE(skills.at(1).toMap().value("title").toString(), QString("未命名"));
        _vm->lists()->toggleSkill(0);
        // The second list request is the reload that follows the toggle.
        QTRY_COMPARE(_rig->backend.requestsFor("skill.list").size(), 2);
        const auto toggles = _rig->backend.requestsFor("skill.toggle");
        QCOMPARE(toggles.size(), 1);
        QCOMPARE(toggles.first().params.value("name").toString(), QString("周报助手"));
        QCOMPARE(toggles.first().params.value("enabled").toBool(), false);
    }

    // Running a pipeline again reloads the list even when the run failed; a failed load keeps
    // what was shown.
    void pipelinesRerunAndKeepTheirList() {
        test::ToastRecorder toasts;
        _rig->backend.respond("pipeline.list",
                              {{"ok", true},
                               {"items", QVariantList{QVariantMap{{"dag_id", "dag_1"},
                                                                  {"status", "failed"},
                                                                  {"duration", "2.5"},
                                                                  {"error", "超时"}},
                                                      QVariantMap{{"status", "success"}}}}});
        _rig->backend.respond("pipeline.rerun", {{"ok", false}, {"error", "后端忙"}});
        _vm->_openFunc("pipeline");
        QTRY_VERIFY(!_vm->lists()->loadingPipelines());
        QVariantList items = _vm->lists()->pipelines();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toMap().value("title").toString(), QString("dag_1"));
        QCOMPARE(items.at(0).toMap().value("status").toString(), QString("failed"));
        QCOMPARE(items.at(0).toMap().value("duration").toString(), QString("耗时 2.5s"));
        QCOMPARE(items.at(0).toMap().value("error").toString(), QString("错误: 超时"));
        QCOMPARE(items.at(1).toMap().value("title").toString(), QString("未命名"));
        _vm->lists()->rerunPipeline(0);
        QTRY_COMPARE(_rig->backend.requestsFor("pipeline.list").size(), 2);
        QCOMPARE(_rig->backend.requestsFor("pipeline.rerun").first().params.value("dag_id"),
                 QVariant("dag_1"));
        QTRY_VERIFY(!toasts.errors().isEmpty());
        QVERIFY(toasts.errors().first().startsWith("重新执行流水线"));
        _rig->backend.respond("pipeline.list", {{"ok", false}, {"error", "坏了"}});
        // Reloads by entry name directly, against the failing list reply set just above.
        _vm->lists()->load("entryPipeline");
        QTRY_COMPARE(_rig->backend.requestsFor("pipeline.list").size(), 3);
        QTRY_VERIFY(!_vm->lists()->loadingPipelines());
        QCOMPARE(_vm->lists()->pipelines().size(), 2);
    }

    // A pipeline item carrying a dag kind and steps can be saved, and saving sends its name and
    // steps as a template.
    void aPlanBecomesATemplate() {
        const QVariantList steps{QVariantMap{{"id", "s1"}, {"tool", "x"}}};
        const QVariantMap plan{
            {"id", "dag_9"}, {"name", "整理下载"}, {"kind", "dag"}, {"steps", steps}};
        _rig->backend.respond("pipeline.list", {{"ok", true}, {"items", QVariantList{plan}}});
        _rig->backend.respond("pipeline.save_template", {{"ok", true}});
        _vm->_openFunc("pipeline");
        QTRY_VERIFY(!_vm->lists()->loadingPipelines());
        QVERIFY(_vm->lists()->pipelines().first().toMap().value("canSave").toBool());
        _vm->lists()->saveAsTemplate(0);
        QTRY_COMPARE(_rig->backend.requestsFor("pipeline.save_template").size(), 1);
        const QVariantMap params =
            _rig->backend.requestsFor("pipeline.save_template").first().params;
        QCOMPARE(params.value("name").toString(), QString("整理下载"));
        QCOMPARE(params.value("dag").toMap().value("steps").toList().size(), 1);
    }

    // Workflows show the step count or the name, active state and schedule; opening fetches steps
    // shown by description or type, a failed play is reported, and deleting reloads the list and
    // closes the opened workflow.
    void automationOpensPlaysAndDeletes() {
        test::ToastRecorder toasts;
        _rig->backend.respond(
            "workflow.list", {{"ok", true},
                              {"items", QVariantList{QVariantMap{{"id", "wf_1"}, {"step_count", 2}},
                                                     QVariantMap{{"id", "wf_2"},
                                                                 {"name", "晨间"},
                                                                 {"status", "active"},
                                                                 {"schedule", "每天 9:00"}}}}});
        const QVariantList steps{QVariantMap{{"description", "打开浏览器"}},
                                 QVariantMap{{"type", "click"}}};
        const QVariantMap workflow{{"id", "wf_1"}, {"steps", steps}};
        _rig->backend.respond("workflow.get", {{"ok", true}, {"workflow", workflow}});
        _rig->backend.respond("workflow.play", {{"ok", false}, {"error", "暂不支持回放"}});
        _rig->backend.respond("workflow.delete", {{"ok", true}});
        _vm->_openFunc("automation");
        QTRY_VERIFY(!_vm->lists()->loadingAutomation());
        const QVariantList items = _vm->lists()->automation();
        QCOMPARE(items.at(0).toMap().value("title").toString(), QString("wf_1"));
        // The first item has no name, so its id is the title and its step count gives the line.
        QCOMPARE(items.at(0).toMap().value("line").toString(), QString("2 个步骤"));
        QCOMPARE(items.at(1).toMap().value("title").toString(), QString("晨间"));
        QCOMPARE(items.at(1).toMap().value("active").toBool(), true);
        QCOMPARE(items.at(1).toMap().value("line").toString(), QString("方案: 每天 9:00"));
        _vm->lists()->openWorkflowAt(0);
        QTRY_VERIFY(!_vm->lists()->openWorkflow().isEmpty());
        QCOMPARE(_vm->lists()->openWorkflow().value("steps").toStringList(),
                 (QStringList{"打开浏览器", "click"}));
        _vm->lists()->playWorkflow(0);
        QTRY_VERIFY(!toasts.errors().isEmpty());
        QCOMPARE(_rig->backend.requestsFor("workflow.play").first().params.value("workflow_id"),
                 QVariant("wf_1"));
        _vm->lists()->deleteWorkflow(0);
        QTRY_COMPARE(_rig->backend.requestsFor("workflow.list").size(), 2);
        QCOMPARE(_rig->backend.requestsFor("workflow.delete").first().params.value("workflow_id"),
                 QVariant("wf_1"));
        QVERIFY(_vm->lists()->openWorkflow().isEmpty());
    }

    // ---- workflow editor -----------------------------------------------------------------

    void workflowEditorSavesAChain() {
        test::ToastRecorder toasts;
        LauncherWorkflow* wf = _vm->workflow();
        for (const char* key : {"toolOcr", "toolAiTranslate", "toolJsonFmt"})
            wf->addStep(key);
        QVariantList rows = wf->stepRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toMap().value("canUp").toBool(), false);
        QCOMPARE(rows.at(2).toMap().value("canDown").toBool(), false);
        QCOMPARE(rows.at(0).toMap().value("number").toInt(), 1);
        // Both moves are at the ends of the list, so the order is unchanged.
        wf->moveUp(0);
        wf->moveDown(2);
        QCOMPARE(wf->steps(), (QStringList{"toolOcr", "toolAiTranslate", "toolJsonFmt"}));
        wf->moveDown(0);
        QCOMPARE(wf->steps(), (QStringList{"toolAiTranslate", "toolOcr", "toolJsonFmt"}));
        // Moves the step back, restoring the first order before saving.
        wf->moveUp(1);
        // Kept while the editor's tab is closed.
        _vm->_openTool("entryWorkflow");
        QCOMPARE(_vm->toolView(), QString("workflow"));
        // The editor's tab is the last one opened, so closing it must leave the steps in place.
        _vm->closeTab(_vm->tabs().last().toMap().value("id").toString());
        QCOMPARE(wf->steps().size(), 3);
        _rig->backend.respond("pipeline.save_template", {{"ok", true}});
        wf->save();
        // The steps are cleared only after the backend accepts the save, hence the wait.
        QTRY_VERIFY(wf->steps().isEmpty());
        const QVariantMap params =
            _rig->backend.requestsFor("pipeline.save_template").first().params;
        QCOMPARE(params.value("name").toString(), QString("自定义流程"));
        const QVariantList steps = params.value("dag").toMap().value("steps").toList();
        QCOMPARE(steps.size(), 3);
        // Step ids are numbered from s1 and each points to the next; the last has an empty next.
        const QStringList ids{"s1", "s2", "s3"}, next{"s2", "s3", ""};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(steps.at(i).toMap().value("id").toString(), ids.at(i));
            QCOMPARE(steps.at(i).toMap().value("next").toString(), next.at(i));
            QVERIFY(steps.at(i).toMap().value("params").toMap().isEmpty());
        }
        QCOMPARE(steps.at(0).toMap().value("tool").toString(), QString("toolOcr"));
        QTRY_COMPARE(toasts.notices(), QStringList{"工作流保存成功"});
    }

    // One row has the backend refuse the save, the other has it stopped; each gives its own
    // message kind.
    void workflowSaveFailuresKeepTheSteps_data() {
        QTest::addColumn<bool>("backendUp");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << true << "工作流保存失败"
                                 << "error";
        QTest::newRow("no backend") << false << "桥接服务未就绪"
                                    << "warning";
    }
    // A failed save shows a message and keeps both the steps and the name, so nothing typed is
    // lost.
    void workflowSaveFailuresKeepTheSteps() {
        QFETCH(bool, backendUp);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        test::ToastRecorder toasts;
        LauncherWorkflow* wf = _vm->workflow();
        wf->setName("我的流程");
        wf->addStep("toolOcr");
        if (backendUp)
            _rig->backend.respond("pipeline.save_template", {{"ok", false}, {"error", "重名"}});
        else
            _rig->backend.stop();
        wf->save();
        QTRY_VERIFY(!wf->message().isEmpty());
        QCOMPARE(wf->message().value("text").toString(), message);
        QCOMPARE(wf->message().value("kind").toString(), kind);
        QCOMPARE(wf->steps(), QStringList{"toolOcr"});
        QCOMPARE(wf->name(), QString("我的流程"));
    }

    // The menu starts with a caption, has five captions in all and lists no entry-type tool; tints
    // are fixed by index, and an unknown key shows its own key in the first tint.
    void workflowMenuGroupsTheCatalogue() {
        const QVariantList menu = _vm->workflow()->menu();
        QVERIFY(!menu.isEmpty());
        QCOMPARE(menu.first().toMap().value("caption").toString(), QString("图片"));
        QStringList captions;
        for (const QVariant& v : menu) {
            const QVariantMap m = v.toMap();
            if (m.contains("caption"))
                captions << m.value("caption").toString();
            else
                QVERIFY(!m.value("key").toString().startsWith("entry"));
        }
        QCOMPARE(captions.size(), 5);
        QCOMPARE(LauncherWorkflow::tint(0), QString("#5B8DEF"));
        QCOMPARE(LauncherWorkflow::tint(7), QString("#E6A23C"));
        // A key the catalogue does not know shows itself in the first colour.
        _vm->workflow()->addStep("noSuchTool");
        const QVariantMap row = _vm->workflow()->stepRows().first().toMap();
        QCOMPARE(row.value("label").toString(), QString("noSuchTool"));
        QCOMPARE(row.value("tint").toString(), QString("#5B8DEF"));
    }
};

QTEST_MAIN(TstLauncherSettings)
#include "tst_launcher_settings.moc"
