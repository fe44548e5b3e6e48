// A chat turn and the capsule's card, end to end in the main process: the chat view model
// against the fake backend, the real capsule controller, and a scripted host end of the
// window and hotkey channels that records what would reach the capsule. A reply becomes the
// answer card, an error does not; streamed parts reach it in order and a late part of an
// earlier turn is dropped; the card's allow and deny send their decision once; the time-out
// still denies; "继续追问" brings the launcher back.
#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_cards.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/viewmodel/chat_vm.h"
#include "channel/capsule_frame.h"
#include "channel/method_channel.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

using namespace ks;
using test::FakeBackend;

// Each test gets a fresh rig, channel hub, capsule data and controller, and a chat view model on
// the system clock; cleanup tears them down in reverse, the view model first.
class TstChatCards : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Carries the window, hitregion, hotkey and smtc channels; init installs the host side of
    // each, so the test stands in for the host.
    std::unique_ptr<ChannelHub> _hub;
    // Built on the hub in init and destroyed before it in cleanup.
    std::unique_ptr<NativeWindow::Binding> _binding;
    // The capsule controller's timer source; no test moves it.
    test::ManualTimerSource _pillClock;
    // Drives the view model's confirmation timeout once makeVm(true) has swapped it in, so the
    // timeout fires only when a test advances it.
    test::ManualTimerSource _clock;
    std::unique_ptr<CapsuleData> _data;
    // Made the current controller in init before its own init() runs.
    std::unique_ptr<CapsuleController> _controller;
    std::unique_ptr<ChatVm> _vm;
    // What reached the host: capsule commands as sent, other window calls by name.
    QList<QVariantMap> _capsule;
    QStringList _window;

    // Rebuilds the view model, dropping the one init made; with manualClock its timers run on
    // _clock, otherwise on the system source.
    void makeVm(bool manualClock) {
        _vm = std::make_unique<ChatVm>(
            _rig->client, manualClock ? static_cast<TimerSource*>(&_clock) : TimerSource::system());
    }
    // Recorded capsule commands whose "type" matches, oldest first; capsule window shows are
    // recorded with type "show:<type>", so commandsOf("show:status") finds the status pills.
    QList<QVariantMap> commandsOf(const QString& type) const {
        QList<QVariantMap> out;
        for (const QVariantMap& c : _capsule)
            if (c.value("type").toString() == type)
                out << c;
        return out;
    }
    // Sends a test.barrier call, stubbed in init, and waits up to 5000 ms for its reply; tests
    // call it after notifications, clicks or clock moves before checking that something did not
    // happen.
    bool barrier() {
        bool done = false;
        _rig->client.callRpc("test.barrier", {}, std::nullopt, this,
                             [&](const auto&) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }
    // True once the backend has seen at least count requests for method, false after 5000 ms.
    bool waitFor(const QString& method, int count = 1) {
        return QTest::qWaitFor([&] { return _rig->backend.requestsFor(method).size() >= count; },
                               5000);
    }
    // Holds chat.send so the turn stays open, sends text and waits for one more chat.send request
    // than before; counting from before lets it start a second turn after an earlier one.
    bool startHeldTurn(const QString& text = "2 加 2 等于几？") {
        const int before = int(_rig->backend.requestsFor("chat.send").size());
        _rig->backend.hold("chat.send");
        _vm->send(text);
        return waitFor("chat.send", before + 1);
    }
    // Plays the host clicking a capsule button by id on the hotkey channel, then spins the event
    // loop six times so the click is handled before the caller checks; it waits for no reply.
    void capsuleClicks(const QString& id) {
        MethodChannel(_hub.get(), "kestrova/hotkey", ChannelSide::Host)
            .invokeMethod("capsule.button_click", QVariantMap{{"id", id}});
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    // The newest chat.send request, the one a held turn is waiting on; backend.reply answers it.
    FakeBackend::Request heldTurn() { return _rig->backend.requestsFor("chat.send").last(); }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        // Stubbed so barrier() always gets a reply.
        _rig->backend.respond("test.barrier", {{"ok", true}});
        // Routing answers with no intent, zero confidence and no atom hint.
        _rig->backend.respond(
            "intent.route", {{"ok", true}, {"intent", ""}, {"confidence", 0.0}, {"atom_hint", ""}});
        _hub = std::make_unique<ChannelHub>();
        _binding = std::make_unique<NativeWindow::Binding>(_hub.get());
        _capsule.clear();
        _window.clear();
        // Records what reaches the host on the window channel and replies success to every call:
        // capsule commands are parsed from their JSON into maps, capsule window shows become a
        // "show:<type>" entry carrying its success flag, and any other method is kept by name in
        // _window.
        _hub->setHandler("kestrova/window", ChannelSide::Host, this,
                         [this](const MethodCall& call, const Reply& reply) {
                             const QVariantMap a = call.arguments.toMap();
                             if (call.method == QLatin1String("sendCapsuleCommand"))
                                 _capsule
                                     << QJsonDocument::fromJson(a.value("json").toString().toUtf8())
                                            .object()
                                            .toVariantMap();
                             else if (call.method == QLatin1String("showCapsuleWindow"))
                                 _capsule
                                     << QVariantMap{{"type", "show:" + a.value("type").toString()},
                                                    {"success", a.value("success")}};
                             else
                                 _window << call.method;
                             reply(MethodResult::success());
                         });
        // The other host channels answer success and record nothing.
        for (const char* channel : {"kestrova/hitregion", "kestrova/hotkey", "kestrova/smtc"})
            _hub->setHandler(
                channel, ChannelSide::Host, this,
                [](const MethodCall&, const Reply& reply) { reply(MethodResult::success()); });
        _data = std::make_unique<CapsuleData>();
        // The controller starts in capsule mode; the follow-up test sees it switch to Mini.
        _data->mode = CapsuleMode::Capsule;
        _controller = std::make_unique<CapsuleController>(_data.get(), nullptr, _hub.get(), nullptr,
                                                          &_pillClock);
        CapsuleController::setCurrent(_controller.get());
        _controller->init();
        // Each test starts on the system clock; the confirmation tests call makeVm(true).
        makeVm(false);
    }
    void cleanup() {
        // The view model goes first, then the controller and its data, the binding, the hub, and
        // the rig last.
        _vm.reset();
        _controller.reset();
        _data.reset();
        _binding.reset();
        _hub.reset();
        _rig.reset();
    }

    // One row per outcome: a reply, an error, and a reply of only spaces; an empty card means no
    // answer card is expected, and status gives the success flag of the status pill shown instead.
    void aReplyBecomesTheAnswerCardAndAnErrorDoesNot_data() {
        QTest::addColumn<QVariantMap>("response");
        QTest::addColumn<QString>("card");   // the answer card's text, empty: none
        QTest::addColumn<QString>("status"); // the status pill shown instead: "true", "false"
        QTest::newRow("reply") << QVariantMap{{"ok", true}, {"reply", "## 4\n\n- 因为 2 + 2 = 4"}}
                               << "## 4\n\n- 因为 2 + 2 = 4"
                               << "";
        QTest::newRow("error") << QVariantMap{{"ok", false}, {"error", "模型服务返回错误"}} << ""
                               << "false";
        // A reply of only spaces makes no card; it shows a successful status pill instead.
        QTest::newRow("blank reply") << QVariantMap{{"ok", true}, {"reply", "  "}} << ""
                                     << "true";
    }
    void aReplyBecomesTheAnswerCardAndAnErrorDoesNot() {
        QFETCH(QVariantMap, response);
        QFETCH(QString, card);
        QFETCH(QString, status);
        // Streaming off, so the turn finishes from the chat.send response alone.
        KSSettings::setAiStream(false);
        _rig->backend.respond("chat.send", response);
        _vm->send("2 加 2 等于几？");
        // The turn is over once the view model is idle and holds two messages, the question and
        // its answer.
        QVERIFY(QTest::qWaitFor([&] { return !_vm->busy() && _vm->messages().size() == 2; }, 5000));
        // Either an answer card or a status pill must reach the host within 5000 ms.
        QVERIFY(QTest::qWaitFor(
            [&] { return !commandsOf("answer").isEmpty() || !commandsOf("show:status").isEmpty(); },
            5000));
        const QList<QVariantMap> answers = commandsOf("answer");
        if (card.isEmpty()) {
            QVERIFY(answers.isEmpty());
            // The last status pill's success flag is compared with the row's "true" or "false".
            QCOMPARE(commandsOf("show:status").last().value("success").toBool(),
                     status == QLatin1String("true"));
            // A failure says what failed, in its own words, not a bare "error".
            if (status == QLatin1String("false"))
                QCOMPARE(_controller->data().pillText, response.value("error").toString());
            return;
        }
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].value("cmd").toString(), QString("render"));
        QCOMPARE(answers[0].value("text").toString(), card);
        QCOMPARE(answers[0].value("question").toString(), QString("2 加 2 等于几？"));
        QCOMPARE(answers[0].value("done").toBool(), true);
        // The card's id is the answering message's id.
        QCOMPARE(answers[0].value("id").toString(), _vm->messages().last().id);
        QVERIFY(commandsOf("show:status").isEmpty());
        QCOMPARE(_controller->data().pillState, PillState::Answer);
        // Here the pill shows "## 4", the first line of "## 4\n\n- 因为 2 + 2 = 4".
        QCOMPARE(_controller->data().pillText, QString("## 4"));
        // Without streaming, the backend is not asked to stream.
        QVERIFY(!_rig->backend.requestsFor("chat.send")[0].params.contains("stream"));
    }

    void streamedPartsReachTheCardInOrderAndALateOneIsDropped() {
        // Streaming on for both turns.
        KSSettings::setAiStream(true);
        // An earlier turn that streamed under its own id.
        _rig->backend.respond("chat.send", {{"ok", true}, {"reply", "旧的回答"}});
        _vm->send("旧问题");
        QVERIFY(QTest::qWaitFor([&] { return !_vm->busy() && _vm->messages().size() == 2; }, 5000));
        const QString earlier =
            _rig->backend.requestsFor("chat.send")[0].params.value("request_id").toString();
        QVERIFY(!earlier.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !commandsOf("answer").isEmpty(); }, 5000));
        // Drops the earlier turn's commands, so the checks below see only the new turn's.
        _capsule.clear();

        QVERIFY(startHeldTurn("写一首短诗"));
        const QVariantMap params = heldTurn().params;
        // With streaming on, chat.send carries stream true and a fresh request_id.
        QCOMPARE(params.value("stream"), QVariant(true));
        const QString id = params.value("request_id").toString();
        QVERIFY(!id.isEmpty() && id != earlier);
        // Sends one ai.stream notification, not done, under request id rid.
        auto part = [&](const QString& rid, const QString& delta) {
            _rig->backend.notify(
                "ai.stream", QVariantMap{{"request_id", rid}, {"delta", delta}, {"done", false}});
        };
        // Only parts under the held turn's id count: "床前", "明月" and "光" join to "床前明月光", while the
        // one under the earlier id and the one with an empty id are dropped.
        part(id, "床前");
        part(earlier, "迟到的");
        part(id, "明月");
        part(id, "光");
        part("", "无名");
        // After the barrier, the view model's stream holds only the held turn's parts.
        QVERIFY(barrier());
        QCOMPARE(_vm->stream().text(), QString("床前明月光"));
        // The first part shows at once, the rest within one flush.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto a = commandsOf("answer");
                return !a.isEmpty() &&
                       a.last().value("text").toString() == QStringLiteral("床前明月光");
            },
            5000));
        QString before;
        // Each answer command's text extends the previous one, never shows a dropped part, and is
        // not yet done, under the held turn's id and question.
        for (const QVariantMap& a : commandsOf("answer")) {
            const QString text = a.value("text").toString();
            QVERIFY2(text.startsWith(before), qPrintable(text));
            QVERIFY(!text.contains("迟到") && !text.contains("无名"));
            QCOMPARE(a.value("done").toBool(), false);
            QCOMPARE(a.value("id").toString(), id);
            QCOMPARE(a.value("question").toString(), QString("写一首短诗"));
            before = text;
        }
        // The first command carries the first part alone.
        QCOMPARE(commandsOf("answer").first().value("text").toString(), QString("床前"));
        // The response carries the whole reply, and the card is done.
        _rig->backend.reply(heldTurn(), {{"ok", true}, {"reply", "床前明月光，疑是地上霜。"}});
        QVERIFY(QTest::qWaitFor([&] { return !_vm->busy(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return commandsOf("answer").last().value("done").toBool(); },
                                5000));
        QCOMPARE(commandsOf("answer").last().value("text").toString(),
                 QString("床前明月光，疑是地上霜。"));
        // A part that comes after its turn ended is dropped.
        const qsizetype sent = commandsOf("answer").size();
        part(id, "多余");
        QVERIFY(barrier());
        QTest::qWait(AnswerStream::kFlushMs * 2);
        QCOMPARE(commandsOf("answer").size(), sent);
        QCOMPARE(_vm->messages().last().text, QString("床前明月光，疑是地上霜。"));
    }

    // The test runs once clicking allow and once clicking deny.
    void theCardsButtonsSendTheDecisionOnce_data() {
        QTest::addColumn<bool>("allow");
        QTest::newRow("allow") << true;
        QTest::newRow("deny") << false;
    }
    void theCardsButtonsSendTheDecisionOnce() {
        QFETCH(bool, allow);
        // The manual clock makes the 30-second timeout fire only when the test advances it.
        makeVm(true);
        _vm->setConfirmTimeout(30);
        QVERIFY(startHeldTurn("运行命令：ls"));
        // The backend asks to confirm "ls" while the turn is held.
        _rig->backend.notify("command.confirm_request",
                             QVariantMap{{"command", "ls"},
                                         {"description", "列出文件"},
                                         {"pattern_key", "shell:k1"},
                                         {"pattern_keys", QVariantList{"shell:k1"}}});
        QVERIFY(barrier());
        QVERIFY(QTest::qWaitFor([&] { return !commandsOf("confirm").isEmpty(); }, 5000));
        const QVariantMap card = commandsOf("confirm").first();
        QCOMPARE(card.value("command").toString(), QString("ls"));
        QCOMPARE(card.value("description").toString(), QString("列出文件"));
        // The card counts down from the configured 30 seconds.
        QCOMPARE(card.value("seconds").toInt(), 30);
        const QString id = card.value("id").toString();
        // allowId and denyId derive the two buttons' ids from the card's id; mine is the row's
        // choice, other the opposite.
        const QString mine = allow ? CapsuleCards::allowId(id) : CapsuleCards::denyId(id);
        const QString other = allow ? CapsuleCards::denyId(id) : CapsuleCards::allowId(id);
        // Two clicks on the chosen button and one on the other must still send a single decision.
        capsuleClicks(mine);
        capsuleClicks(mine);
        capsuleClicks(other);
        QVERIFY(waitFor("command.confirm_pending"));
        // Once the decision is sent, nothing is pending.
        QVERIFY(!_vm->pendingConfirmation());
        // Advancing the clock by 31000, past the 30-second timeout, shows the timeout sends no
        // second decision after the click.
        _clock.advanceTo(_clock.now() + 31000);
        QVERIFY(barrier());
        const auto decisions = _rig->backend.requestsFor("command.confirm_pending");
        QCOMPARE(decisions.size(), 1);
        // The decision carries the choice, the pattern_key from the request, session "default" and
        // reason "user".
        QCOMPARE(decisions[0].params, QVariantMap({{"choice", allow ? "allow" : "deny"},
                                                   {"pattern_key", "shell:k1"},
                                                   {"session", "default"},
                                                   {"reason", "user"}}));
        // The host is told to close the card with the same id.
        QVERIFY(QTest::qWaitFor([&] { return !commandsOf("confirm_closed").isEmpty(); }, 5000));
        QCOMPARE(commandsOf("confirm_closed").first().value("id").toString(), id);
    }

    void anUnansweredConfirmationIsStillDeniedAtItsTimeout() {
        makeVm(true);
        _vm->setConfirmTimeout(30);
        QVERIFY(startHeldTurn("运行命令：ls"));
        _rig->backend.notify("command.confirm_request",
                             QVariantMap{{"command", "ls"}, {"pattern_key", "shell:k2"}});
        QVERIFY(barrier());
        QVERIFY(QTest::qWaitFor([&] { return !commandsOf("confirm").isEmpty(); }, 5000));
        const QString id = commandsOf("confirm").first().value("id").toString();
        // 29999 past start sends nothing; 30000, the 30-second timeout, sends a deny with reason
        // "timeout".
        const auto start = _clock.now();
        _clock.advanceTo(start + 29999);
        QVERIFY(barrier());
        QVERIFY(_rig->backend.requestsFor("command.confirm_pending").isEmpty());
        _clock.advanceTo(start + 30000);
        QVERIFY(waitFor("command.confirm_pending"));
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending")[0]
                     .params.value("reason")
                     .toString(),
                 QString("timeout"));
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending")[0]
                     .params.value("choice")
                     .toString(),
                 QString("deny"));
        QVERIFY(QTest::qWaitFor([&] { return !commandsOf("confirm_closed").isEmpty(); }, 5000));
        // A click that arrives late answers nothing.
        capsuleClicks(CapsuleCards::allowId(id));
        QVERIFY(barrier());
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending").size(), 1);
    }

    void followUpBringsTheLauncherBack() {
        int shown = 0;
        // Counts calls to the controller's launcher-shown callback.
        _controller->setLauncherShown([&] { ++shown; });
        _window.clear();
        // The follow-up button switches the capsule to Mini mode, calls the launcher callback
        // once, and the host gets showFromIdle on the window channel.
        capsuleClicks(CapsuleCards::followUpId());
        QCOMPARE(_controller->data().mode, CapsuleMode::Mini);
        QCOMPARE(shown, 1);
        QVERIFY(QTest::qWaitFor([&] { return _window.contains("showFromIdle"); }, 5000));
    }

    void aReplyTooLongForOneFrameIsCutToFit() {
        // 70000 characters plus a quote and a backslash, which JSON escapes, and a 900-character
        // question: the compact JSON of the command must still fit in one capsule frame body.
        const QString text = QString(70000, QChar(u'答')) + "\"\\";
        const QVariantMap command =
            CapsuleCards::answerCommand(AnswerCard{"1", QString(900, QChar(u'问')), text, true});
        const QByteArray json =
            QJsonDocument(QJsonObject::fromVariantMap(command)).toJson(QJsonDocument::Compact);
        QVERIFY(json.size() <= int(CapsuleFrame::kMaxBody));
        // The cut text ends with an ellipsis, and the question is held near kMaxQuestionChars.
        QVERIFY(command.value("text").toString().endsWith(QStringLiteral("…")));
        QVERIFY(command.value("question").toString().size() <= CapsuleCards::kMaxQuestionChars + 1);
        // A short one is left alone.
        QCOMPARE(CapsuleCards::answerCommand(AnswerCard{"1", "q", "**4**", true})
                     .value("text")
                     .toString(),
                 QString("**4**"));
    }
};

// Creates the application and runs each test slot in turn.
QTEST_MAIN(TstChatCards)
#include "tst_chat_cards.moc"
