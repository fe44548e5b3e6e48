// The workbench's settings page against the fake backend, with the secret store on a real
// keyring (a gnome-keyring daemon on the test's private bus): every row's settings.set, the
// confirmation time-out reaching the chat view model, the model service address under local
// mode, the key stored protected (in no file or log in the clear), the connection test,
// export and import without secrets, clearing, and the information dialogs. Also the chat
// view model's label translator as the workbench installs it.
#include "app/core/settings/secrets.h"
#include "app/l10n/strings.h"
#include "app/viewmodel/chat_vm.h"
#include "flash_tips.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/secret_protector_fake.h"
#include "secrets_test_support.h"
#include "settings_page.h"
#include "settings_transfer.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "support/own_settings.h"
#include "workbench_frame.h"
#include "workbench_labels.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

// A distinctive key value. The key test searches files and logs for it, and checks that the row
// detail shows only its last four characters.
const QString kCanary = QStringLiteral("sk-canary-plain-7f3a9c0123456789");

// Walks every group's "rows" list and returns the first row whose "id" matches. It returns an
// empty map when no row has that id, and the tests treat that emptiness as "the page has no such
// row".
QVariantMap rowOf(const SettingsPage& page, const QString& id) {
    for (const QVariant& g : page.groups())
        for (const QVariant& r : g.toMap().value("rows").toList())
            if (r.toMap().value("id").toString() == id)
                return r.toMap();
    return {};
}

} // namespace

// The keyring daemon lives for the whole run. The rig, clock, shell, chat view model and log
// capture are rebuilt for each test by init() and torn down by cleanup(), so no test sees
// another's requests or messages.
class TstWorkbenchSettings : public QObject {
    Q_OBJECT

    test::KeyringDaemon _keyring;
    // Holds the fake backend and the client the page talks through; each request the backend
    // receives can be read back by method name.
    std::unique_ptr<test::BackendRig> _rig;
    // A clock that moves only when a test calls advanceTo, so time-outs such as the confirmation's
    // 30 seconds are reached exactly.
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    std::unique_ptr<ChatVm> _chat;
    // Collects the application's log lines so the key test can check that none of them holds the
    // key.
    std::unique_ptr<test::AppLogCapture> _log;
    // Text of each flash tip, in order, recorded at the moment it becomes visible.
    QStringList _flashes;
    // One entry per call to the autostart hook, holding the value it was asked to apply.
    QList<bool> _autostart;
    // What the stubbed folder picker answers with.
    QString _folderAnswer;
    // What the stubbed file picker answers with; an empty list is what the import test uses as a
    // cancelled picker.
    QStringList _filesAnswer;
    // Title of every picker opened, so a test can check which dialog the page asked for.
    QStringList _pickerTitles;

    // The pickers are replaced by lambdas that record the title and call back at once with the
    // stored answer. Because of that, runAction("export"), "import" and "importFile" reach their
    // picker result inside the same call. The autostart hook records its argument and reports
    // success.
    WorkbenchDeps deps() {
        WorkbenchDeps d{_rig->client, *_clock, *_shell, _chat.get()};
        d.dialogs.pickFolder = [this](const QString& title, WorkbenchDialogs::Folder done) {
            _pickerTitles << title;
            done(_folderAnswer);
        };
        d.dialogs.pickFiles = [this](const QString& title, const QString&, bool,
                                     WorkbenchDialogs::Files done) {
            _pickerTitles << title;
            done(_filesAnswer);
        };
        d.setAutostart = [this](bool on) {
            _autostart << on;
            return true;
        };
        return d;
    }
    // A frame whose flash tips are recorded (the frame shows them for 1.2 s on the clock).
    std::unique_ptr<WorkbenchFrame> frame() {
        // Each call builds a new frame with the current dependencies; several frames may share the
        // one chat view model.
        auto f = std::make_unique<WorkbenchFrame>(deps());
        // Only visible tips are recorded, so hiding a tip adds no empty entry. The connection goes
        // away with the frame's flash object, which is why the raw frame pointer is enough here.
        connect(&f->flash(), &FlashTips::changed, this, [this, raw = f.get()] {
            if (raw->flash().visible())
                _flashes << raw->flash().text();
        });
        return f;
    }
    // An empty string when no tip has been shown yet.
    QString lastFlash() const { return _flashes.isEmpty() ? QString() : _flashes.last(); }
    // The settings.set requests for one key, in the order the backend received them.
    QList<test::FakeBackend::Request> sets(const QString& key) const {
        QList<test::FakeBackend::Request> out;
        for (const auto& r : _rig->backend.requestsFor("settings.set"))
            if (r.params.value("key").toString() == key)
                out << r;
        return out;
    }
    // Sends a no-op request and waits up to 5 seconds for its reply. The tests call it before
    // asserting that something was not sent: once this reply has come back, earlier requests from
    // the same client are taken to have arrived. It returns false on time-out.
    bool barrier() {
        bool done = false;
        _rig->client.callRpc("test.barrier", {}, std::nullopt, this,
                             [&](const auto&) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }

private slots:
    void initTestCase() {
        // start() returns an empty string on success and a message otherwise; without a running
        // keyring the key tests cannot run.
        const QString failure = _keyring.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // settings.set and test.barrier get default successful replies, so any test can change rows
    // without adding stubs. The chat view model is given the manual clock, so its confirmation
    // time-out only advances when a test moves the clock.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _rig->backend.respond("test.barrier", {{"ok", true}});
        _rig->backend.respond("settings.set", {{"ok", true}});
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _chat = std::make_unique<ChatVm>(_rig->client, _clock.get());
        _log = std::make_unique<test::AppLogCapture>();
        _flashes.clear();
        _autostart.clear();
        _folderAnswer.clear();
        _filesAnswer.clear();
        _pickerTitles.clear();
    }
    // Teardown runs in the reverse order of init. The chat view model is built on the rig's
    // client, so it is destroyed before the rig.
    void cleanup() {
        _log.reset();
        _chat.reset();
        _shell.reset();
        _clock.reset();
        _rig.reset();
    }

    // ---- rows --------------------------------------------------------------------------------

    void everyRowSendsSettingsSet_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("auto_start") << "auto_start" << QVariant(true);
        QTest::newRow("min_to_tray") << "min_to_tray" << QVariant(false);
        QTest::newRow("hotkey_enabled") << "hotkey_enabled" << QVariant(false);
        QTest::newRow("local_mode") << "local_mode" << QVariant(false);
        QTest::newRow("sound_enabled") << "sound_enabled" << QVariant(false);
        QTest::newRow("notify_enabled") << "notify_enabled" << QVariant(false);
        QTest::newRow("thinking_expanded") << "thinking_expanded" << QVariant(true);
        QTest::newRow("model_provider") << "model_provider" << QVariant("通义千问");
        QTest::newRow("theme") << "theme" << QVariant("深色");
        QTest::newRow("font_size") << "font_size" << QVariant("大");
        QTest::newRow("lang") << "lang" << QVariant("English");
        QTest::newRow("security_level") << "security_level" << QVariant("严格");
    }
    // Each row starts out different from the value it is set to, so a settings.set can only come
    // from this change. It must carry exactly the key and the value. Only auto_start also calls
    // the autostart hook, and no row shows a flash tip.
    void everyRowSendsSettingsSet() {
        QFETCH(QString, id);
        QFETCH(QVariant, value);
        auto f = frame();
        SettingsPage& page = f->settings();
        const QVariantMap row = rowOf(page, id);
        QVERIFY2(!row.isEmpty(), qPrintable(id));
        if (row.value("kind") == "switch") {
            QCOMPARE(row.value("value").toBool(), !value.toBool());
            page.setSwitch(id, value.toBool());
        } else {
            QCOMPARE(row.value("kind").toString(), QString("choice"));
            QVERIFY(row.value("options").toStringList().contains(value.toString()));
            page.choose(id, value.toString());
        }
        // The page shows it at once, before the backend answers.
        QCOMPARE(f->preferences().value(id), value);
        QCOMPARE(rowOf(page, id).value("value"), value);
        QTRY_COMPARE(sets(id).size(), 1);
        QCOMPARE(sets(id)[0].params, (QVariantMap{{"key", id}, {"value", value}}));
        QCOMPARE(_autostart, id == "auto_start" ? QList<bool>{true} : QList<bool>{});
        QVERIFY(_flashes.isEmpty());
    }

    // Neither an option outside the theme's list nor an unknown row id may send anything. The
    // barrier makes the empty request list meaningful, and the theme stays at its default 浅色.
    void aChoiceOutsideItsListChangesNothing() {
        auto f = frame();
        f->settings().choose("theme", "紫色");
        f->settings().choose("unknown_key", "x");
        QVERIFY(barrier());
        QVERIFY(_rig->backend.requestsFor("settings.set").isEmpty());
        QCOMPARE(f->preferences().value("theme").toString(), QString("浅色"));
    }

    // Passing false builds an English screen. The stored security level is a Chinese text, so it
    // matches none of the three English options and indexOf gives -1. The time-out shows in its
    // English form, "60s".
    void englishShowsNoSecurityLevelForTheChineseDefault() {
        WorkbenchFrame english(deps(), false);
        const QVariantMap row = rowOf(english.settings(), "security_level");
        QCOMPARE(row.value("options").toStringList(), (QStringList{"Standard", "Strict", "Loose"}));
        QCOMPARE(row.value("options").toStringList().indexOf(row.value("value").toString()), -1);
        QCOMPARE(rowOf(english.settings(), "confirm_timeout").value("value").toString(),
                 QString("60s"));
    }

    // Choosing 120秒 sets the chat view model's time-out to 120 in the same call. The page also
    // sends the value as a number, not the option text. The later choice of 30秒 is what the
    // confirmation below waits for.
    void confirmTimeoutReachesTheChatVm() {
        auto f = frame();
        QCOMPARE(rowOf(f->settings(), "confirm_timeout").value("options").toStringList(),
                 (QStringList{"30秒", "60秒", "120秒"}));
        QCOMPARE(rowOf(f->settings(), "confirm_timeout").value("value").toString(),
                 QString("60秒"));
        f->settings().choose("confirm_timeout", "120秒");
        QCOMPARE(_chat->confirmTimeout(), 120);
        QTRY_COMPARE(sets("confirm_timeout").size(), 1);
        const QVariant sent = sets("confirm_timeout")[0].params.value("value");
        QVERIFY(sent.typeId() != QMetaType::QString);
        QCOMPARE(sent.toInt(), 120);
        QCOMPARE(sent.toDouble(), 120.0);
        f->settings().choose("confirm_timeout", "30秒");
        QCOMPARE(rowOf(f->settings(), "confirm_timeout").value("value").toString(),
                 QString("30秒"));

        // A confirmation request during a turn is denied after the page's 30 seconds.
        _rig->backend.respond("intent.route", {{"ok", true}});
        // chat.send is held, so the turn stays open while the confirmation request arrives.
        _rig->backend.hold("chat.send");
        _chat->send("清理构建目录");
        QTRY_COMPARE(_rig->backend.requestsFor("chat.send").size(), 1);
        _rig->backend.notify("command.confirm_request",
                             QVariantMap{{"command", "rm -rf build"}, {"pattern_key", "rm"}});
        QTRY_VERIFY(_chat->pendingConfirmation().has_value());
        // The manual clock counts milliseconds: 30 seconds × 1000 = 30000. At 29999 nothing is
        // sent, and at exactly 30000 the view model answers "deny" by itself.
        _clock->advanceTo(29999);
        QVERIFY(barrier());
        QVERIFY(_rig->backend.requestsFor("command.confirm_pending").isEmpty());
        _clock->advanceTo(30000);
        QTRY_COMPARE(_rig->backend.requestsFor("command.confirm_pending").size(), 1);
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending")[0].params.value("choice"),
                 QVariant("deny"));
    }

    // ---- the model service ------------------------------------------------------------------

    void localModeRefusesAnotherMachinesAddress() {
        auto f = frame();
        SettingsPage& page = f->settings();
        QVERIFY(!page.setBaseUrl("https://api.openai.com/v1"));
        QVERIFY2(lastFlash().contains("数据不出域") && lastFlash().contains("api.openai.com"),
                 qPrintable(lastFlash()));
        QVERIFY(!page.setBaseUrl("ftp://127.0.0.1/v1"));
        QCOMPARE(lastFlash(), QString("地址须以 http:// 或 https:// 开头"));
        for (const char* local :
             {"http://127.0.0.1:11434/v1", "http://localhost:8080/v1", "http://[::1]:8080/v1"})
            QVERIFY2(page.setBaseUrl(QString::fromLatin1(local)), local);
        QCOMPARE(page.baseUrl(), QString("http://[::1]:8080/v1"));
        // With local mode off, a remote address is accepted once its surrounding spaces are
        // trimmed.
        page.setSwitch("local_mode", false);
        QVERIFY(page.setBaseUrl(" https://api.deepseek.com/v1 "));
        QCOMPARE(page.baseUrl(), QString("https://api.deepseek.com/v1"));
        // Switching local mode back on says the address will not be used.
        page.setSwitch("local_mode", true);
        QVERIFY2(lastFlash().contains("api.deepseek.com"), qPrintable(lastFlash()));
        // Only accepted addresses are sent: three loopback ones plus the remote one make 4.
        // Switching local mode back on only shows a tip and sends no new address.
        QTRY_COMPARE(sets("ai_base_url").size(), 4);
        QCOMPARE(sets("ai_base_url").last().params.value("value").toString(),
                 QString("https://api.deepseek.com/v1"));
        // The model name is trimmed in the same way before it is sent.
        page.setModelName("  qwen2.5:7b ");
        QTRY_COMPARE(sets("ai_model").size(), 1);
        QCOMPARE(sets("ai_model")[0].params.value("value").toString(), QString("qwen2.5:7b"));
        // The presets: the two local servers, then each provider.
        QStringList urls;
        for (const QVariant& p : page.presets())
            urls << p.toMap().value("url").toString();
        QCOMPARE(urls, (QStringList{"http://127.0.0.1:11434/v1", "http://127.0.0.1:8080/v1",
                                    "https://api.deepseek.com/v1", "https://api.openai.com/v1",
                                    "https://open.bigmodel.cn/api/paas/v4",
                                    "https://dashscope.aliyuncs.com/compatible-mode/v1"}));
    }

    void loadedAddressAndModelAreShown() {
        // The stored settings are fetched when the frame starts. The address and the model row
        // take their values from that reply.
        _rig->backend.respond("settings.get_all",
                              {{"ok", true},
                               {"settings", QVariantMap{{"ai_base_url", "http://127.0.0.1:8080/v1"},
                                                        {"ai_model", "local-7b"},
                                                        {"ai_api_key_set", true}}}});
        auto f = frame();
        f->start();
        QTRY_COMPARE(f->settings().baseUrl(), QString("http://127.0.0.1:8080/v1"));
        QCOMPARE(rowOf(f->settings(), "ai_model").value("value").toString(), QString("local-7b"));
    }

    // The key dialog has a masked input, and saving trims the whitespace around the key. The key
    // is then stored through the secrets store and sent to the backend. Afterwards the row detail
    // shows only the key's last four characters after ****.
    void keyIsStoredProtectedAndHandedOver() {
        auto f = frame();
        SettingsPage& page = f->settings();
        QCOMPARE(rowOf(page, "apiKey").value("detail").toString(), QString("未设置"));
        page.runAction("apiKey");
        QCOMPARE(page.dialog().value("title").toString(), QString("管理 API 密钥"));
        QCOMPARE(page.dialog().value("lines").toStringList(), QStringList{"OpenAI API Key"});
        QVERIFY(page.dialog().value("input").toMap().value("masked").toBool());
        page.dialogButton("save", "  " + kCanary + " \n");
        QVERIFY(page.dialog().isEmpty());
        QCOMPARE(lastFlash(), QString("API 密钥已保存"));
        QCOMPARE(KSScrets::get("ai_api_key"), kCanary);
        QTRY_COMPARE(sets("ai_api_key").size(), 1);
        QCOMPARE(sets("ai_api_key")[0].params.value("value").toString(), kCanary);
        const QString shown = rowOf(page, "apiKey").value("detail").toString();
        QCOMPARE(shown, QString("已加密保存 ****") + kCanary.right(4));

        // The backend keeps keys in memory only: one that says it has none gets it again.
        SettingsPage::handOverKey(_rig->client, {{"ai_api_key_set", true}}, this);
        SettingsPage::handOverKey(_rig->client, {{"ai_api_key_set", false}}, this);
        QTRY_COMPARE(sets("ai_api_key").size(), 2);
        QVERIFY(barrier());
        QCOMPARE(sets("ai_api_key").size(), 2);

        // Nothing of ours holds it in the clear: settings, secrets, logs, the keyring's files.
        QStringList scanned;
        // Searches the rig's directory and the keyring's home for the key. Checking that the
        // secrets file was among the scanned files proves it was actually searched, not merely
        // absent.
        const QStringList found =
            test::filesHoldingPlaintext({_rig->dir.path(), _keyring.home()}, {kCanary}, &scanned);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(", ")));
        QVERIFY(scanned.contains(KSScrets::filePath()));
        for (const QString& line : _log->lines())
            QVERIFY2(!line.contains(kCanary), qPrintable(line));
        // Saving an empty key removes it.
        page.runAction("apiKey");
        // A value of only spaces trims to empty, which deletes the stored key and sets the detail
        // back to 未设置.
        page.dialogButton("save", "   ");
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        QCOMPARE(rowOf(page, "apiKey").value("detail").toString(), QString("未设置"));
    }

    void aKeyThatCannotBeProtectedIsNotCalledSaved() {
        // A protector whose protectError is set makes protecting the key fail. The tip must then
        // say the key only lasts for this run, and nothing is stored.
        auto protector = std::make_unique<platform::FakeSecretProtector>();
        protector->protectError = "no keyring";
        test::OwnSettings own(std::move(protector));
        auto f = frame();
        f->settings().runAction("apiKey");
        f->settings().dialogButton("save", kCanary);
        QCOMPARE(lastFlash(),
                 QString("API 密钥无法加密保存（系统密钥服务不可用），仅本次运行有效"));
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        // The backend still gets it for this run, in memory.
        QTRY_COMPARE(sets("ai_api_key").size(), 1);
        QVERIFY(test::filesHoldingPlaintext({_rig->dir.path()}, {kCanary}).isEmpty());
    }

    // bridge.ready must report a status before ai.list_models is asked. In the first row, 4 models
    // give "4 个模型" and only the first three are listed, followed by "…". The host and port come
    // from base_url. An "ok": false reply passes the service's error through. A ready reply
    // without a status stops before the model list.
    void connectionTestReportsTheModelsOrTheReason_data() {
        QTest::addColumn<QVariantMap>("ready");
        QTest::addColumn<QVariantMap>("models");
        QTest::addColumn<QString>("expected");
        const QVariantMap ready{{"ok", true}, {"status", "ready"}};
        QTest::newRow("models") << ready
                                << QVariantMap{{"ok", true},
                                               {"base_url", "http://127.0.0.1:11434/v1"},
                                               {"models", QVariantList{"a", "b", "c", "d"}}}
                                << "连接成功：127.0.0.1:11434 提供 4 个模型（a、b、c…）";
        QTest::newRow("no models")
            << ready << QVariantMap{{"ok", true}, {"base_url", "http://127.0.0.1:8080/v1"}}
            << "连接成功：127.0.0.1:8080 有回复，但没有列出模型";
        QTest::newRow("service refused")
            << ready << QVariantMap{{"ok", false}, {"error", "模型服务返回错误 HTTP 401"}}
            << "连接失败：模型服务返回错误 HTTP 401";
        QTest::newRow("backend without status")
            << QVariantMap{{"ok", true}} << QVariantMap{} << "连接失败：后端未响应";
    }
    void connectionTestReportsTheModelsOrTheReason() {
        QFETCH(QVariantMap, ready);
        QFETCH(QVariantMap, models);
        QFETCH(QString, expected);
        _rig->backend.respond("bridge.ready", ready);
        // With no models reply given, the final count check confirms that ai.list_models was never
        // called.
        if (!models.isEmpty())
            _rig->backend.respond("ai.list_models", models);
        auto f = frame();
        f->settings().runAction("testConnection");
        // The first tip is always the "testing" notice; the result replaces it once the replies
        // arrive.
        QCOMPARE(_flashes.value(0), QString("正在测试连接..."));
        QTRY_COMPARE(lastFlash(), expected);
        QCOMPARE(_rig->backend.requestsFor("ai.list_models").size(), models.isEmpty() ? 0 : 1);
    }

    void connectionTestWithoutABackend() {
        auto f = frame();
        // The backend is stopped after the frame is built, so the test still ends with a failure
        // tip rather than silence.
        _rig->backend.stop();
        f->settings().runAction("testConnection");
        QTRY_VERIFY(lastFlash().startsWith("连接失败："));
    }

    // ---- data ------------------------------------------------------------------------------

    void exportAndImportRoundTripWithoutSecrets() {
        QTemporaryDir out;
        KSScrets::set(kCanary);
        auto f = frame();
        SettingsPage& page = f->settings();
        _chat->replaceMessages({{"1", MsgRole::user, "你好", MsgStatus::success},
                                {"2", MsgRole::bot, "你好！有什么可以帮你？", MsgStatus::success}});
        page.choose("theme", "深色");
        page.setSwitch("local_mode", false);
        QVERIFY(page.setBaseUrl("https://api.deepseek.com/v1"));
        page.choose("confirm_timeout", "120秒");

        _folderAnswer = out.path();
        page.runAction("export");
        // The folder picker is asked once, and exactly one file matching the export name pattern
        // is written into the chosen folder.
        QCOMPARE(_pickerTitles, QStringList{"选择导出目录"});
        const QStringList files = QDir(out.path()).entryList({"kestrova_export_*.json"});
        QCOMPARE(files.size(), 1);
        const QString path = out.filePath(files[0]);
        QCOMPARE(lastFlash(), "已导出到 " + QDir::toNativeSeparators(path));
        const QByteArray bytes = test::readBytes(path);
        // Neither the key nor any "api_key" field may appear. The top level holds exactly three
        // keys, messages come first with role, content and status, and the time-out is stored as
        // the number 120.
        QVERIFY(!bytes.contains(kCanary.toUtf8()));
        QVERIFY(!bytes.contains("api_key"));
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root.keys(), (QStringList{"exportTime", "messages", "preferences"}));
        QVERIFY(bytes.startsWith(
            R"({"messages":[{"role":"user","content":"你好","status":"success"})"));
        QCOMPARE(root["preferences"].toObject()["theme"].toString(), QString("深色"));
        QCOMPARE(root["preferences"].toObject()["confirm_timeout"].toInt(), 120);

        // A fresh screen and conversation read it back after the preview.
        _chat->clearMessages();
        _chat->setConfirmTimeout(60);
        // The new frame starts from default preferences while sharing the emptied conversation, so
        // the preview compares defaults with the file.
        auto g = frame();
        _filesAnswer = {path};
        // The export's own four changes have all arrived.
        QTRY_COMPARE(int(_rig->backend.requestsFor("settings.set").size()), 4);
        const int setsBefore = 4;
        g->settings().runAction("import");
        const QVariantMap preview = g->settings().dialog();
        QCOMPARE(preview.value("kind").toString(), QString("importPreview"));
        const QStringList lines = preview.value("lines").toStringList();
        // The preview lists each difference as "current → imported", with message counts 0 and 2.
        QVERIFY2(lines.contains("对话消息：当前 0 条，导入后 2 条"), qPrintable(lines.join("|")));
        QVERIFY2(lines.contains("主题：浅色 → 深色"), qPrintable(lines.join("|")));
        QVERIFY2(lines.contains("确认超时：60秒 → 120秒"), qPrintable(lines.join("|")));
        QVERIFY2(lines.contains("本地模式（数据不出域）：开 → 关"), qPrintable(lines.join("|")));
        // Nothing changed before the user agrees.
        QVERIFY(barrier());
        QCOMPARE(int(_rig->backend.requestsFor("settings.set").size()), setsBefore);
        QVERIFY(_chat->messages().isEmpty());
        g->settings().dialogButton("confirm");
        QCOMPARE(_chat->messages().size(), 2);
        QCOMPARE(_chat->messages()[1].text, QString("你好！有什么可以帮你？"));
        QCOMPARE(_chat->messages()[1].role, MsgRole::bot);
        QCOMPARE(_chat->confirmTimeout(), 120);
        QCOMPARE(g->preferences().value("theme").toString(), QString("深色"));
        // Local mode went off first, so the remote address was accepted.
        QCOMPARE(g->settings().baseUrl(), QString("https://api.deepseek.com/v1"));
        QCOMPARE(lastFlash(), QString("已导入"));
        // The import sends four settings again, and none of them is the key.
        QTRY_COMPARE(int(_rig->backend.requestsFor("settings.set").size()), setsBefore + 4);
        QVERIFY(sets("ai_api_key").isEmpty());
    }

    void importIgnoresSecretsAndRefusesDamagedFiles() {
        QTemporaryDir dir;
        const QString crafted = dir.filePath("crafted.json");
        // The crafted file mixes one ordinary message, a message with role "system", a key in its
        // preferences and a numeric lang. The broken file stops inside the messages array.
        QVERIFY(test::writeBytes(
            crafted, R"({"messages":[{"role":"user","content":"x","status":"success"},)"
                     R"({"role":"system","content":"bad","status":"success"}],)"
                     R"("preferences":{"ai_api_key":"sk-evil","theme":"深色","lang":7}})"));
        const QString broken = dir.filePath("broken.json");
        QVERIFY(test::writeBytes(broken, R"({"messages": [)"));
        auto f = frame();
        _filesAnswer = {broken};
        // A file that does not parse opens no preview, only a failure tip.
        f->settings().runAction("import");
        QVERIFY(f->settings().dialog().isEmpty());
        QVERIFY2(lastFlash().startsWith("导入失败："), qPrintable(lastFlash()));
        _filesAnswer = {crafted};
        f->settings().runAction("import");
        // Only the ordinary message and the theme reach the preview. The system-role message, the
        // key and the non-string lang are all left out.
        QCOMPARE(f->settings().dialog().value("lines").toStringList(),
                 (QStringList{"对话消息：当前 0 条，导入后 1 条", "主题：浅色 → 深色"}));
        f->settings().dialogButton("confirm");
        QCOMPARE(_chat->messages().size(), 1);
        QTRY_COMPARE(sets("theme").size(), 1);
        QVERIFY(barrier());
        QVERIFY(sets("ai_api_key").isEmpty());
        QVERIFY(sets("lang").isEmpty());
        // A cancelled picker does nothing.
        _filesAnswer.clear();
        _flashes.clear();
        // An empty picker answer shows no tip at all.
        f->settings().runAction("import");
        QVERIFY(_flashes.isEmpty());
    }

    // Each clearing action opens a confirmation first, and cancel leaves the messages as they
    // were.
    void clearingAsksFirst() {
        auto f = frame();
        SettingsPage& page = f->settings();
        _chat->replaceMessages({{"1", MsgRole::user, "a", MsgStatus::success}});
        page.runAction("clearHistory");
        QCOMPARE(page.dialog().value("lines").toStringList(),
                 QStringList{"确定要清除所有对话记录吗？此操作不可撤销。"});
        page.dialogButton("cancel");
        QVERIFY(page.dialog().isEmpty());
        QCOMPARE(_chat->messages().size(), 1);
        page.runAction("clearHistory");
        page.dialogButton("confirm");
        // Clearing history only empties the conversation; memory.clear's first request below comes
        // from clearAll.
        QVERIFY(_chat->messages().isEmpty());
        QCOMPARE(lastFlash(), QString("对话历史已清除"));

        _rig->backend.respond("memory.clear", {{"ok", true}, {"cleared", 3}});
        _chat->replaceMessages({{"1", MsgRole::user, "a", MsgStatus::success}});
        // clearAll empties the conversation and asks the backend to clear "all"; its confirming
        // button is the last one in the dialog.
        page.runAction("clearAll");
        QCOMPARE(page.dialog().value("buttons").toList().last().toMap().value("label").toString(),
                 QString("清除全部"));
        page.dialogButton("confirm");
        QVERIFY(_chat->messages().isEmpty());
        QCOMPARE(lastFlash(), QString("所有数据已清除"));
        QTRY_COMPARE(_rig->backend.requestsFor("memory.clear").size(), 1);
        QCOMPARE(_rig->backend.requestsFor("memory.clear")[0].params.value("target"),
                 QVariant("all"));

        // clearKnowledge sends target "knowledge". A failed reply puts the backend's error text
        // into the tip.
        page.runAction("clearKnowledge");
        page.dialogButton("confirm");
        QTRY_COMPARE(lastFlash(), QString("知识库已清除"));
        QCOMPARE(_rig->backend.requestsFor("memory.clear")[1].params.value("target"),
                 QVariant("knowledge"));
        _rig->backend.respond("memory.clear", {{"ok", false}, {"error", "磁盘已满"}});
        page.runAction("clearKnowledge");
        page.dialogButton("confirm");
        QTRY_COMPARE(lastFlash(), QString("清除失败：磁盘已满"));
    }

    void importFileAddsEachDocumentToTheKnowledgeBase() {
        _rig->backend.respond("knowledge.add", {{"ok", true}});
        auto f = frame();
        // The empty middle path gets no knowledge.add request, while the tip counts all three
        // picked entries.
        _filesAnswer = {"/tmp/a.md", "", "/tmp/b.pdf"};
        f->settings().runAction("importFile");
        QTRY_COMPARE(lastFlash(), QString("已导入 3 个文件到知识库"));
        const auto adds = _rig->backend.requestsFor("knowledge.add");
        QCOMPARE(adds.size(), 2);
        QCOMPARE(adds[0].params.value("path").toString(), QString("/tmp/a.md"));
        QCOMPARE(adds[1].params.value("path").toString(), QString("/tmp/b.pdf"));
        // With every add failing, the second run stops at its first file: one more request makes
        // 3, not 4, and the tip carries the backend's error.
        _rig->backend.respond("knowledge.add", {{"ok", false}, {"error", "不支持的文件类型"}});
        f->settings().runAction("importFile");
        QTRY_COMPARE(lastFlash(), QString("导入失败：不支持的文件类型"));
        QCOMPARE(_rig->backend.requestsFor("knowledge.add").size(), 3);
    }

    // Every one of these dialogs and tips is built locally, which is why the backend has received
    // no request before manageKnowledge.
    void informationDialogs() {
        auto f = frame();
        SettingsPage& page = f->settings();
        page.runAction("hotkeys");
        QStringList keys;
        for (const QVariant& k : page.dialog().value("keys").toList())
            keys << k.toMap().value("label").toString() + "=" + k.toMap().value("keys").toString();
        QCOMPARE(keys, (QStringList{"唤醒 Mini 窗=Alt + Space", "发送消息=Enter",
                                    "换行=Shift + Enter", "新对话=Ctrl + N", "关闭窗口=Esc"}));
        page.dialogButton("cancel");
        page.runAction("storagePath");
        // The storage dialog offers the folder as selectable text, and its copy button confirms
        // with a tip.
        const QString folder = page.dialog().value("selectable").toString();
        QVERIFY2(folder.endsWith("Kestrova"), qPrintable(folder));
        page.dialogButton("copy");
        QCOMPARE(lastFlash(), QString("已复制路径"));
        page.runAction("about");
        QCOMPARE(page.dialog().value("lines").toStringList(),
                 (QStringList{"版本：v6.0.0", "本地执行的智能工作台", "数据不出域，隐私安全"}));
        page.closeDialog();
        page.runAction("agreement");
        QVERIFY(page.dialog().value("document").toString().startsWith("青梭 Kestrova 用户协议"));
        for (const char* section :
             {"1. 总则", "2. 服务内容", "3. 隐私保护", "4. 免责声明", "5. 知识产权", "6. 协议变更"})
            QVERIFY(
                page.dialog().value("document").toString().contains(QString::fromUtf8(section)));
        page.runAction("policy");
        QVERIFY(page.dialog().value("document").toString().startsWith("青梭 Kestrova 隐私政策"));
        page.runAction("feedback");
        QCOMPARE(page.dialog().value("input").toMap().value("lines").toInt(), 6);
        page.dialogButton("submit", "很好用");
        QCOMPARE(lastFlash(), QString("感谢您的反馈！"));
        page.runAction("updates");
        QCOMPARE(lastFlash(), QString("当前已是最新版本"));
        QVERIFY(_rig->backend.requests().isEmpty());
        bool opened = false;
        // manageKnowledge fetches knowledge.list and emits knowledgeChanged. After that, the
        // frame's knowledge view exists.
        connect(f.get(), &WorkbenchFrame::knowledgeChanged, this, [&] { opened = true; });
        _rig->backend.respond("knowledge.list", {{"ok", true}, {"items", QVariantList{}}});
        page.runAction("manageKnowledge");
        QVERIFY(opened && f->knowledge());
    }

    // ---- the label translator ----------------------------------------------------------------

    void labelTranslatorSpeaksTheScreensLanguageOnceInstalled() {
        // The VmLabels object starts with the Chinese strings. Once WorkbenchLabels is installed
        // with false, the same object returns English. translate fills placeholders such as
        // {"30"}, and an unknown key comes back as the key itself.
        WorkbenchLabels labels;
        VmLabels texts(S::chinese(), &labels);
        QCOMPARE(texts.vmDone(), QString("处理完成"));
        QCOMPARE(texts.vmConnectionFailedWithError("x"), QString("连接失败：x"));
        labels.install(false);
        QCOMPARE(texts.vmDone(), QString("Done"));
        QCOMPARE(texts.vmConnectionFailedWithError("refused"),
                 QString("Connection failed: refused"));
        QCOMPARE(labels.translate("vmConfirmTimeoutAutoCancel", {"30"}),
                 QString("Timed out after 30s waiting for confirmation; automatically cancelled"));
        QCOMPARE(labels.translate("noSuchKey", {}), QString("noSuchKey"));
        labels.install(true);
        QCOMPARE(texts.vmToolOpened(), QString("已为您打开工具："));

        // Through the chat view model: a blank reply reads "Done" in English.
        labels.install(false);
        // Built on the system timer and this label translator. A reply of only spaces is shown as
        // the translated "Done".
        ChatVm chat(_rig->client, TimerSource::system(), nullptr, nullptr, &labels);
        _rig->backend.respond("intent.route", {{"ok", true}});
        _rig->backend.respond("chat.send", {{"ok", true}, {"reply", "  "}});
        chat.send("hi");
        QTRY_VERIFY(chat.messages().size() == 2 && chat.messages()[1].status == MsgStatus::success);
        QCOMPARE(chat.messages()[1].text, QString("Done"));
    }
};

QTEST_MAIN(TstWorkbenchSettings)
#include "tst_workbench_settings.moc"
