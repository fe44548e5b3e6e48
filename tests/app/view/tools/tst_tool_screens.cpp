/*
 * Drives the tool screens directly, without QML. In init, each test gets a fresh backend rig, a
 * manual clock, a fake shell and a toast recorder; context() hands them to a screen, and cleanup
 * releases them. The context's reloadCatalogue, openTool and closeTab callbacks only count or
 * record, so tests read their effects from _reloads, _opened and _closes. Generator tests script
 * replies to auto_tool.generate, then push the auto_tool.generated notification or move the clock
 * to kTimeoutMs, and check that the screen subscribes once and unsubscribes when its wait ends.
 * Later groups cover the runner form, the AI chat page, address and size formatting, and which
 * screen the registry and host give each key.
 */
#include "ai_tool_placeholder.h"
#include "app/core/backend/stream_subscriber.h"
#include "browser_page.h"
#include "craft_tool_run_view.h"
#include "generate_tool_view.h"
#include "picked_file.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "support/toast_recorder.h"
#include "tool_screen_host.h"
#include "tool_screen_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

// Name of the notification that ends a generation's wait; generatedHandlers() counts the
// subscriber's handlers under it to tell whether a screen is still listening.
const char kGenerated[] = "auto_tool.generated";

} // namespace

// The generator, the runner, the AI page and the browser page against the fake backend, with
// time moved by hand.
class TstToolScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // The manual clock only fires timers when advanceTo reaches their time, so the 120 second
    // time-out is reached without waiting.
    std::unique_ptr<test::ManualTimerSource> _clock;
    // Records each open request in calls, which the browser tests inspect for kind and path.
    std::unique_ptr<platform::fake::FakeShell> _shell;
    std::unique_ptr<test::ToastRecorder> _toasts;
    // Tool keys passed to the context's openTool, in call order.
    QStringList _opened;
    // Number of reloadCatalogue calls; a generation that produced something reloads once, and one
    // that timed out or was abandoned never does.
    int _reloads = 0;
    // Number of closeTab calls, made by a screen's back().
    int _closes = 0;

    // The fifth and sixth arguments are the tool's title and subtitle: the AI page builds "需要 AI
    // 翻译 支持" from the first and its system prompt "你是AI 翻译领域专家，AI 智能翻译" from both. The callbacks
    // capture this, so a context must not outlive the test object.
    ToolScreenContext context(const QString& key, const QVariantMap& details = {},
                              const QString& address = {}) {
        ToolScreenContext c{_rig->client,
                            *_clock,
                            *_shell,
                            key,
                            QStringLiteral("AI 翻译"),
                            QStringLiteral("AI 智能翻译"),
                            details,
                            address};
        c.reloadCatalogue = [this] {
            ++_reloads;
        };
        c.openTool = [this](const QString& k) {
            _opened << k;
        };
        c.closeTab = [this] {
            ++_closes;
        };
        return c;
    }
    // Reads 1 while a generator waits for its notification and 0 once the wait has ended by
    // success, failure, time-out or the screen's deletion.
    int generatedHandlers() const { return _rig->subscriber.handlerCount(kGenerated); }
    // Starts a generation that the backend accepts, and waits until the screen waits.
    void acceptedGeneration(GenerateToolView& view) {
        _rig->backend.respond("auto_tool.generate", {{"ok", true}, {"status", "accepted"}});
        view.setDescription("帮我生成一个批量重命名文件的工具");
        view.generate();
        // Waiting starts only after the accepted reply arrives, hence QTRY rather than a plain
        // check.
        QTRY_VERIFY(view.waiting());
        QCOMPARE(view.message(), QString("正在生成工具，请稍候…（最长等待 120 秒）"));
        // Exactly one handler: the screen subscribed once for this generation.
        QCOMPARE(generatedHandlers(), 1);
    }

private slots:
    // Each test starts from a new rig and empty recorders, so requests, responses and counts from
    // one test never reach the next; a rig that fails to start ends the test here.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        _toasts = std::make_unique<test::ToastRecorder>();
        _opened.clear();
        _reloads = 0;
        _closes = 0;
    }
    // Released in reverse order of creation, so the rig, created first, goes last.
    void cleanup() {
        _toasts.reset();
        _shell.reset();
        _clock.reset();
        _rig.reset();
    }

    // ---- generator -------------------------------------------------------------------------

    void clarificationRoundsAreNumberedAndAnsweredWithOneText() {
        // Counts generate requests so that only the first reply carries a round number.
        int calls = 0;
        _rig->backend.respondWith("auto_tool.generate", [&](const FakeBackend::Request&) {
            ++calls;
            QVariantMap r{
                {"ok", false},
                {"status", "need_clarify"},
                {"questions", QVariantList{QVariantMap{{"q", "文件在哪个文件夹？"},
                                                       {"options", QVariantList{"桌面", "下载"}}},
                                           "新名字的格式？"}}};
            // The backend numbers the first round; the second answer leaves the count to us.
            if (calls == 1)
                r.insert("clarify_round", 3);
            // Both replies carry the same two questions: one with options, and one given as a bare
            // string.
            return std::optional<QVariantMap>(r);
        });
        // The second argument false makes a tool generator rather than a pipeline generator;
        // entryGenPipe passes true and gets the title 生成流水线.
        GenerateToolView view(context("entryGenTool"), false);
        view.setDescription("改名");
        view.generate();
        QTRY_COMPARE(view.questions().size(), 2);
        // A question's options are appended in full-width brackets, joined by " / "; a bare string
        // question is shown as it is.
        QCOMPARE(view.questions(),
                 (QStringList{"文件在哪个文件夹？（可选：桌面 / 下载）", "新名字的格式？"}));
        // The round comes from the backend's clarify_round, not from a count of replies.
        QCOMPARE(view.clarifyRound(), 3);
        QVERIFY(!view.busy());
        // A need_clarify reply is reported as an error toast, although the screen stays usable and
        // no longer busy.
        QCOMPARE(_toasts->errors(), QStringList{"需要补充说明"});
        // The answer is trimmed, and that one text becomes the answer to every question.
        view.setAnswer("  桌面上，按日期命名  ");
        view.submitClarification();
        // Questions and answer are cleared as soon as the clarification is submitted, before the
        // second reply arrives.
        QVERIFY(view.questions().isEmpty());
        QVERIFY(view.answer().isEmpty());
        QTRY_COMPARE(_rig->backend.requestsFor("auto_tool.generate").size(), 2);
        const QVariantMap second = _rig->backend.requestsFor("auto_tool.generate").at(1).params;
        QCOMPARE(second.value("description").toString(), QString("改名"));
        // Keys of the clarify map are the questions as shown, options included, each mapped to the
        // same trimmed answer.
        QCOMPARE(second.value("clarify").toMap(),
                 (QVariantMap{{"文件在哪个文件夹？（可选：桌面 / 下载）", "桌面上，按日期命名"},
                              {"新名字的格式？", "桌面上，按日期命名"}}));
        // The round received is sent back unchanged with the answers.
        QCOMPARE(second.value("clarify_round").toInt(), 3);
        // The first request carries neither the answers nor a round.
        const QVariantMap first = _rig->backend.requestsFor("auto_tool.generate").at(0).params;
        QVERIFY(!first.contains("clarify") && !first.contains("clarify_round"));
        // The name parameter is present but empty when the user gave none.
        QCOMPARE(first.value("name").toString(), QString(""));
        // The second reply has no clarify_round, so the screen counts on from its own value: 3
        // becomes 4.
        QTRY_COMPARE(view.clarifyRound(), 4);
    }

    // The wait ends at kTimeoutMs after the accepted reply, counted on the manual clock.
    void aGenerationWithoutNotificationTimesOutAfter120Seconds() {
        GenerateToolView view(context("entryGenTool"), false);
        acceptedGeneration(view);
        QVERIFY(view.busy());
        // One millisecond short of the limit the screen still waits; at the limit itself it gives
        // up.
        _clock->advanceTo(GenerateToolView::kTimeoutMs - 1);
        QVERIFY(view.waiting());
        _clock->advanceTo(GenerateToolView::kTimeoutMs);
        QVERIFY(!view.waiting());
        QVERIFY(!view.busy());
        QCOMPARE(view.message(), QString("生成超时（120 秒），请稍后重试"));
        QCOMPARE(_toasts->errors().last(), QString("生成超时（120 秒），请稍后重试"));
        // The time-out also drops the notification handler.
        QCOMPARE(generatedHandlers(), 0);
        // A notification after the time-out changes nothing.
        _rig->backend.notify(kGenerated, QVariantMap{{"ok", true}, {"name", "late"}});
        // Lets the event loop deliver the late notification before checking that nothing changed.
        QTest::qWait(100);
        QVERIFY(!view.success());
        QCOMPARE(_reloads, 0);
    }

    // A successful notification ends the wait, unsubscribes, reloads the catalogue once and
    // enables tryNow for the new tool.
    void theNotificationEndsTheWaitAndOffersTheTool() {
        GenerateToolView view(context("entryGenTool"), false);
        acceptedGeneration(view);
        _rig->backend.notify(kGenerated,
                             QVariantMap{{"ok", true},
                                         {"tool_name", "batch_rename"},
                                         {"html_path", "/data/tools/batch_rename.html"}});
        QTRY_VERIFY(view.success());
        // The message names the tool from tool_name, adds the html_path line when given, and ends
        // with a fixed line saying that checks passed.
        QCOMPARE(view.message(), QString("工具「batch_rename」已生成\nHTML: /data/tools/"
                                         "batch_rename.html\n自动验证与冒烟测试已通过"));
        QVERIFY(!view.busy() && !view.waiting());
        QCOMPARE(generatedHandlers(), 0);
        QCOMPARE(_reloads, 1);
        QVERIFY(view.canTryNow());
        view.tryNow();
        // tryNow opens the generated tool by its name through the context's openTool.
        QCOMPARE(_opened, QStringList{"batch_rename"});
        // The time-out of the finished wait does nothing.
        _clock->advanceTo(GenerateToolView::kTimeoutMs);
        QVERIFY(view.success());
    }

    // With no name in the notification, the name from the accepted reply is used; without
    // html_path the message is only its first line.
    void theNameGivenOnAcceptanceServesWhenTheNotificationHasNone() {
        _rig->backend.respond("auto_tool.generate",
                              {{"ok", true}, {"status", "accepted"}, {"name", "tool_ab12"}});
        GenerateToolView view(context("entryGenTool"), false);
        view.setDescription("帮我生成一个批量重命名文件的工具");
        view.generate();
        QTRY_VERIFY(view.waiting());
        _rig->backend.notify(kGenerated, QVariantMap{{"ok", true}});
        QTRY_VERIFY(view.success());
        QCOMPARE(view.message(), QString("工具「tool_ab12」已生成"));
        view.tryNow();
        QCOMPARE(_opened, QStringList{"tool_ab12"});
    }

    // On failure the message joins error, reason and "建议: " plus suggestion on separate lines,
    // while the toast shows the error alone.
    void aFailedNotificationShowsItsReasonAndSuggestion() {
        GenerateToolView view(context("entryGenTool"), false);
        acceptedGeneration(view);
        _rig->backend.notify(kGenerated, QVariantMap{{"ok", false},
                                                     {"error", "模型没有返回 HTML"},
                                                     {"reason", "回复为空"},
                                                     {"suggestion", "换个说法"}});
        QTRY_VERIFY(!view.waiting());
        QCOMPARE(view.message(), QString("生成失败：模型没有返回 HTML\n回复为空\n建议: 换个说法"));
        QCOMPARE(_toasts->errors().last(), QString("模型没有返回 HTML"));
        QVERIFY(!view.success());
    }

    // Clearing the host while a generation waits unsubscribes at once; later notifications and the
    // time-out then produce no reload and no toast.
    void leavingTheScreenBeforeTheNotificationCancelsBoth() {
        auto host = std::make_unique<ToolScreenHost>();
        // A host tab id is the tab key joined with its kind by "|"; builtInScreen returns the
        // screen entry for a key.
        host->show("t1|builtIn", *tools::builtInScreen("entryGenTool"), context("entryGenTool"));
        auto* view = qobject_cast<GenerateToolView*>(host->screen());
        QVERIFY(view);
        // entryGenTool makes the non-pipeline generator.
        QVERIFY(!view->pipeline());
        acceptedGeneration(*view);
        QPointer<QObject> gone(view);
        host->clear();
        // Left at once, deleted once the view has let go of it.
        QCOMPARE(generatedHandlers(), 0);
        // The view is deleted later rather than inside clear(), hence the QTRY.
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(_clock->pendingCount(), 1); // the time-out's timer: its context is gone
        _rig->backend.notify(kGenerated, QVariantMap{{"ok", true}, {"name", "after"}});
        _clock->advanceTo(GenerateToolView::kTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(_reloads, 0);
        QVERIFY(_toasts->errors().isEmpty());
    }

    // With the backend stopped, generation ends without subscribing and shows 服务未连接.
    void aBackendThatIsDownSaysSo() {
        _rig->backend.stop();
        GenerateToolView view(context("entryGenTool"), false);
        view.setDescription("工具");
        view.generate();
        QTRY_VERIFY(!view.busy());
        QCOMPARE(view.message(), QString("服务未连接"));
        QCOMPARE(generatedHandlers(), 0);
    }

    // A pipeline first asks dag.generate for a DAG, then runs it with dag.execute; a failed run
    // still reports the saved DAG.
    void aPipelineFailureKeepsTheDagAndTheNodeReport() {
        _rig->backend.respond("dag.generate",
                              {{"ok", true},
                               {"dag_id", "d7"},
                               {"name", "图片处理"},
                               {"steps", QVariantList{QVariantMap{{"intent", "压缩"}},
                                                      QVariantMap{{"tool_id", "watermark"}}}}});
        _rig->backend.respond(
            "dag.execute",
            {{"ok", false},
             {"error", "第二步失败"},
             {"node_results",
              QVariantMap{{"n1", QVariantMap{{"status", "success"}, {"output", "3 张"}}},
                          {"n2", QVariantMap{{"status", "failed"}, {"error", "没有图片"}}}}}});
        GenerateToolView view(context("entryGenPipe"), true);
        QCOMPARE(view.title(), QString("生成流水线"));
        view.setDescription("压缩图片然后加水印");
        view.generate();
        QTRY_VERIFY(!view.busy());
        // Steps are named by intent when present, else by tool_id, and joined by " → "; each node
        // line reads "[id] status | text", where text is the output on success and the error on
        // failure.
        QCOMPARE(view.message(),
                 QString("流水线执行失败：第二步失败\n\n流水线 DAG 已生成并保存（DAG d7）：\n\n"
                         "步骤：压缩 → watermark\n\n[n1] success | 3 张\n[n2] failed | 没有图片"));
        // Execution sends only the DAG id and a user_input variable, empty here.
        QCOMPARE(_rig->backend.requestsFor("dag.execute").at(0).params,
                 (QVariantMap{{"dag_id", "d7"}, {"variables", QVariantMap{{"user_input", ""}}}}));
        // The catalogue is reloaded once because the DAG was saved, even though its run failed.
        QCOMPARE(_reloads, 1);
        QVERIFY(!view.success());
    }

    // ---- runner ----------------------------------------------------------------------------

    void theRunnerFormFollowsTheSchemaAndChecksRequiredKeys() {
        // Two required keys, text and path; only text and sort have descriptions.
        const QVariantMap schema{
            {"type", "object"},
            {"properties",
             QVariantMap{{"text", QVariantMap{{"type", "string"}, {"description", "原文"}}},
                         {"indent", QVariantMap{{"type", "integer"}}},
                         {"sort", QVariantMap{{"type", "boolean"}, {"description", "排序"}}},
                         {"path", QVariantMap{{"type", "string"}}}}},
            {"required", QVariantList{"text", "path"}}};
        CraftToolRunView view(
            context("json_format", {{"name", "json_format"}, {"parameters_schema", schema}}));
        // Fields come out sorted by key (indent, path, sort, text), not in schema order.
        const QList<CraftToolRunView::Field> fields = CraftToolRunView::fieldsOf(schema);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0).key, QString("indent"));
        // Without a description, the label is the key; a required key gets " *".
        QCOMPARE(fields.at(0).label, QString("indent"));
        // The hint follows the type: integer asks for a number, boolean shows "true / false",
        // string asks for a path or text.
        QCOMPARE(fields.at(0).hint, QString("请输入数值"));
        QCOMPARE(fields.at(1).label, QString("path *"));
        // String fields get three lines; a boolean gets one.
        QCOMPARE(fields.at(1).lines, 3);
        QCOMPARE(fields.at(2).hint, QString("true / false"));
        QCOMPARE(fields.at(2).lines, 1);
        QCOMPARE(fields.at(3).label, QString("原文 *"));
        QCOMPARE(fields.at(3).hint, QString("请输入路径或文本"));
        // Whitespace alone counts as missing.
        view.setValue("text", "   ");
        view.run();
        // Missing keys are listed in field order, and the run stops before any request is sent.
        QCOMPARE(view.error(), QString("缺少必填参数: path, text"));
        QVERIFY(!view.busy());
        QTest::qWait(50);
        QVERIFY(_rig->backend.requestsFor("tool.run").isEmpty());
        _rig->backend.respond(
            "tool.run", {{"ok", true}, {"result", QVariantMap{{"ok", true}, {"result", "done"}}}});
        // Values are trimmed before sending, and the empty sort field is left out of args.
        view.setValue("text", " {} ");
        view.setValue("path", "/tmp/a");
        view.setValue("indent", "2");
        view.run();
        // busy is set as soon as run() is called, before the reply arrives.
        QVERIFY(view.busy());
        QTRY_VERIFY(!view.busy());
        QCOMPARE(_rig->backend.requestsFor("tool.run").at(0).params,
                 (QVariantMap{
                     {"name", "json_format"},
                     {"args", QVariantMap{{"text", "{}"}, {"path", "/tmp/a"}, {"indent", "2"}}}}));
        // The tool's own reply sits inside the outer result; its result field is what the view
        // shows.
        QCOMPARE(view.result(), QString("done"));
        QVERIFY(view.error().isEmpty());
        // back() only asks the context to close the tab.
        view.back();
        QCOMPARE(_closes, 1);
    }

    // An object result is shown as JSON indented by two spaces; a string that parses as JSON is
    // reindented the same way; other text is shown untrimmed. When the tool's ok is false, its
    // error text is shown, or 运行失败 when it gives none.
    void theRunnerShowsJsonReindentedAndErrorsAsTheBackendSaysThem_data() {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("object") << QVariantMap{{"ok", true},
                                               {"result",
                                                QVariantMap{{"a", 1}, {"b", QVariantList{1, 2}}}}}
                                << "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}"
                                << "";
        QTest::newRow("json text") << QVariantMap{{"ok", true}, {"result", "{\"k\":[true]}"}}
                                   << "{\n  \"k\": [\n    true\n  ]\n}"
                                   << "";
        QTest::newRow("plain text")
            << QVariantMap{{"ok", true}, {"result", "  共 3 行  "}} << "  共 3 行  "
            << "";
        QTest::newRow("error") << QVariantMap{{"ok", false}, {"error", "参数 indent 需要整数"}}
                               << ""
                               << "参数 indent 需要整数";
        QTest::newRow("no error text") << QVariantMap{{"ok", false}} << ""
                                       << "运行失败";
    }
    void theRunnerShowsJsonReindentedAndErrorsAsTheBackendSaysThem() {
        QFETCH(QVariantMap, result);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        // The outer call always succeeds here; each row varies only the tool's inner reply.
        _rig->backend.respond("tool.run", {{"ok", true}, {"result", result}});
        CraftToolRunView view(context("word_count"));
        view.run();
        QTRY_VERIFY(!view.busy());
        QCOMPARE(view.result(), shown);
        QCOMPARE(view.error(), error);
    }

    // ---- AI page ---------------------------------------------------------------------------

    void retryRemovesTheLastUserMessageAndEverythingAfterIt() {
        // The second chat call fails with an error object; every other call answers "**答N**" with
        // N its call number.
        int calls = 0;
        _rig->backend.respondWith("ai.chat", [&](const FakeBackend::Request&) {
            ++calls;
            if (calls == 2)
                return std::optional<QVariantMap>(
                    QVariantMap{{"ok", false}, {"error", QVariantMap{{"message", "模型超时"}}}});
            return std::optional<QVariantMap>(QVariantMap{
                {"ok", true}, {"result", QVariantMap{{"text", QString("**答%1**").arg(calls)}}}});
        });
        AiToolPlaceholder page(context("toolAiTranslate"));
        // needText wraps the tool's title from the context.
        QCOMPARE(page.needText(), QString("需要 AI 翻译 支持"));
        // Input is trimmed before it becomes the user message.
        page.setInput("  你好  ");
        page.send();
        QTRY_VERIFY(!page.busy());
        page.setInput("再见");
        page.send();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.lastError(), QString("模型超时"));
        // The failure adds an error entry, "错误：" plus the error object's message, and lastError
        // keeps the message alone.
        QCOMPARE(page.messages(), (QList<AiToolPlaceholder::Message>{{"user", "你好"},
                                                                     {"assistant", "**答1**"},
                                                                     {"user", "再见"},
                                                                     {"error", "错误：模型超时"}}));
        // The toast stays generic, whatever the backend said.
        QCOMPARE(_toasts->errors().last(), QString("服务错误"));
        // retry drops the error entry and resends the last user message, so the third call answers
        // 答3 in its place.
        page.retry();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.messages(), (QList<AiToolPlaceholder::Message>{{"user", "你好"},
                                                                     {"assistant", "**答1**"},
                                                                     {"user", "再见"},
                                                                     {"assistant", "**答3**"}}));
        QVERIFY(page.lastError().isEmpty());
        QVERIFY(page.input().isEmpty());
        // The resent request: the prompt, the conversation once, no error message.
        const QVariantMap third = _rig->backend.requestsFor("ai.chat").at(2).params;
        QCOMPARE(third.value("tool").toString(), QString("AI 翻译"));
        // The resent conversation starts with the system prompt and holds each earlier message
        // once, with no error entry.
        QCOMPARE(third.value("messages").toList(),
                 (QVariantList{QVariantMap{{"role", "system"},
                                           {"content", "你是AI 翻译领域专家，AI 智能翻译"}},
                               QVariantMap{{"role", "user"}, {"content", "你好"}},
                               QVariantMap{{"role", "assistant"}, {"content", "**答1**"}},
                               QVariantMap{{"role", "user"}, {"content", "再见"}}}));
    }

    // An empty reply text counts as a failure: the chat shows "AI 返回为空", lastError holds 返回异常 and
    // the toast AI返回异常.
    void anEmptyReplyIsAnErrorAndCopyingSaysSo() {
        _rig->backend.respond("ai.chat", {{"ok", true}, {"result", QVariantMap{{"text", ""}}}});
        AiToolPlaceholder page(context("toolAiWrite"));
        page.setInput("写一首诗");
        page.send();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.messages().last(), (AiToolPlaceholder::Message{"error", "AI 返回为空"}));
        QCOMPARE(page.lastError(), QString("返回异常"));
        QCOMPARE(_toasts->errors().last(), QString("AI返回异常"));
        // Index 0 is the first message, the user's own text.
        page.copyMessage(0);
        QVERIFY(page.copier()->copied());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("写一首诗"));
        // The copied flag lasts kShownMs on the manual clock.
        _clock->advanceTo(CopyFeedback::kShownMs);
        QVERIFY(!page.copier()->copied());
    }

    // ---- browser page ----------------------------------------------------------------------

    void addressesAreNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("empty") << "   " << BrowserPage::kStartPage;
        QTest::newRow("domain") << " example.org "
                                << "https://example.org";
        QTest::newRow("www") << "www.example.org/a?b=1"
                             << "https://www.example.org/a?b=1";
        QTest::newRow("http") << "http://example.org"
                              << "http://example.org";
        QTest::newRow("https") << "https://example.org/x"
                               << "https://example.org/x";
    }
    void addressesAreNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, loaded);
        QCOMPARE(BrowserPage::normalizeAddress(typed), loaded);
    }

    // Inside the page load only the opening address (the fragment ignored) and loopback hosts on
    // any port; other http and https links go to the shell, and other schemes are refused without
    // it.
    void onlyLoopbackPagesAndTheTypedAddressLoadInside() {
        BrowserPage page(context("__browser__", {}, "example.org/start"));
        QCOMPARE(page.initialUrl(), QUrl("https://example.org/start"));
        QVERIFY(page.allowInside(QUrl("https://example.org/start#top")));
        QVERIFY(page.allowInside(QUrl("http://127.0.0.1:18785/tool/batch_rename")));
        QVERIFY(page.allowInside(QUrl("http://localhost:8080/builtin/word_count")));
        QVERIFY(page.allowInside(QUrl("http://[::1]:9000/")));
        // Allowed addresses never reach the shell.
        QVERIFY(_shell->calls.empty());
        // Links elsewhere go to the user's browser; other schemes go nowhere.
        QVERIFY(!page.allowInside(QUrl("https://other.example.com/page")));
        // A host that only begins with a loopback number is an ordinary domain.
        QVERIFY(!page.allowInside(QUrl("http://127.0.0.2.example.com/")));
        QVERIFY(!page.allowInside(QUrl("file:///etc/passwd")));
        QVERIFY(!page.allowInside(QUrl("javascript:alert(1)")));
        // Two shell calls: file: and javascript: addresses were refused without being opened.
        QCOMPARE(_shell->calls.size(), size_t(2));
        QCOMPARE(_shell->calls.at(0).kind, std::string("open"));
        QCOMPARE(_shell->calls.at(0).path, std::string("https://other.example.com/page"));
        QCOMPARE(_shell->calls.at(1).path, std::string("http://127.0.0.2.example.com/"));
        // "在浏览器中打开" without the web component opens the current address.
        page.setWebEngineAvailable(false);
        QVERIFY(!page.webEngineAvailable());
        page.openInSystemBrowser();
        // openInSystemBrowser opens the normalised starting address.
        QCOMPARE(_shell->calls.back().path, std::string("https://example.org/start"));
    }

    // Below 1048576 bytes the size is shown in whole KB: 512 bytes gives 1 KB and 1048575 gives
    // 1024 KB. From there on it is MB with one decimal: 2621440 / 1048576 = 2.5.
    void pickedFileSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 KB";
        QTest::newRow("half a kilobyte") << qint64(512) << "1 KB";
        QTest::newRow("just under a megabyte") << qint64(1048575) << "1024 KB";
        QTest::newRow("a megabyte") << qint64(1048576) << "1.0 MB";
        QTest::newRow("two and a half") << qint64(2621440) << "2.5 MB";
    }
    void pickedFileSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(PickedFile::sizeText(bytes), text);
    }

    // ---- registry --------------------------------------------------------------------------

    void theRegistryServesTheGeneratorsAndTheGeneralPages() {
        QStringList keys = tools::builtInScreenKeys();
        QCOMPARE(keys.mid(0, 2), (QStringList{"entryGenTool", "entryGenPipe"}));
        for (const char* key :
             {"toolImgCompress", "toolImgCrop", "toolWatermark", "toolOcr", "toolPdf2word",
              "toolAiTranslate", "toolAiWrite", "toolAiSheet", "toolDocSummary", "toolAiVision",
              "toolExcel", "toolJsonFmt", "toolClipboard", "toolCron", "toolDownload",
              "toolProcess", "toolPerf", "toolSpeedTest", "toolIpQuery", "toolWebshot"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        // removeDuplicates returning 0 shows no key is listed twice.
        QCOMPARE(keys.removeDuplicates(), 0);
        QVERIFY(!tools::hasBuiltInScreen("zip_extract"));
        ToolScreenHost host;
        QSignalSpy changed(&host, &ToolScreenHost::screenChanged);
        host.show("t1|builtIn", *tools::builtInScreen("entryGenPipe"), context("entryGenPipe"));
        auto* first = qobject_cast<GenerateToolView*>(host.screen());
        QVERIFY(first && first->pipeline());
        // The host exposes the QML file that draws the current screen.
        QCOMPARE(host.source(), QUrl("qrc:/qt/qml/Kestrova/GenerateToolScreen.qml"));
        // The same tab keeps its screen (and what was typed into it).
        first->setDescription("x");
        host.show("t1|builtIn", *tools::builtInScreen("entryGenPipe"), context("entryGenPipe"));
        QCOMPARE(host.screen(), first);
        // Showing the same tab id again keeps the screen and emits screenChanged only for the
        // first show.
        QCOMPARE(changed.size(), 1);
        // Any AI tool key gets the shared AI screen.
        host.show("t2|aiTool", tools::aiToolScreen(), context("toolOcr"));
        QVERIFY(qobject_cast<AiToolPlaceholder*>(host.screen()));
        QCOMPARE(host.source(), QUrl("qrc:/qt/qml/Kestrova/AiToolScreen.qml"));
        host.show("t3|runner", tools::runnerScreen(), context("word_count"));
        QVERIFY(qobject_cast<CraftToolRunView*>(host.screen()));
        host.show("t4|browser", tools::browserScreen(), context("__browser__"));
        QVERIFY(qobject_cast<BrowserPage*>(host.screen()));
        // clear() leaves neither a screen nor a QML source.
        host.clear();
        QVERIFY(!host.screen());
        QVERIFY(host.source().isEmpty());
    }
};

// Provides main() for this test object.
QTEST_MAIN(TstToolScreens)
#include "tst_tool_screens.moc"
