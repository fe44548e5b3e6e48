/*
 * Drives a ChatVm against a fake backend that it reaches through a real client connection. The
 * tests check what the view model sends, how it shows replies and errors, and how it reacts to
 * backend notifications. init() builds a fresh BackendRig, a manual clock and a view model for
 * each test, and cleanup() tears them down in the reverse order. A test scripts the backend with
 * respond, respondWith or hold, calls send, and then waits on the view model's messages or on the
 * requests the backend recorded. Timed behaviour runs on the manual clock, so advanceTo decides
 * exactly when a timer fires.
 */
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "app/viewmodel/chat_vm.h"
#include "app/viewmodel/vm_labels.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/manual_timer_source.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::FakeBackend;

class TstChatVm : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Owned by the test and deleted in cleanup. Only a view model built with makeVm(true) runs on
    // it, so advanceTo does nothing to the default one.
    test::ManualTimerSource* _clock = nullptr;
    // Owned raw pointer. Whoever replaces it deletes the previous one first, and cleanup deletes
    // it before the clock it may point at.
    ChatVm* _vm = nullptr;

    // A view model on the event loop's timers, or on a clock the test moves by hand.
    void makeVm(bool manualClock) {
        // Deleting first keeps a single view model alive, so an old one cannot still answer or
        // register for the backend's notifications.
        delete _vm;
        _vm = new ChatVm(_rig->client,
                         manualClock ? static_cast<TimerSource*>(_clock) : TimerSource::system());
    }
    // An empty intent with zero confidence and no hint never opens a tool, so every send then goes
    // on to chat.send.
    void routeNowhere() {
        _rig->backend.respond(
            "intent.route", {{"ok", true}, {"intent", ""}, {"confidence", 0.0}, {"atom_hint", ""}});
    }
    // A round trip on the same connection: whatever the backend wrote before its answer has
    // been handled by then, and whatever the view model wrote before has reached the backend.
    bool barrier() {
        // The lambda captures done by reference. qWaitFor keeps the event loop running until the
        // reply arrives. init registers an answer for test.barrier, so the backend replies to it.
        bool done = false;
        _rig->client.callRpc("test.barrier", {}, std::nullopt, this,
                             [&](const auto&) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }
    bool waitFor(const QString& method, int count = 1) {
        // This only counts the requests the fake backend has recorded for the method. It passes
        // once count of them have arrived and says nothing about replies.
        return QTest::qWaitFor([&] { return _rig->backend.requestsFor(method).size() >= count; },
                               5000);
    }
    // Sends one request and waits until it has ended (tool opened, or the turn answered).
    bool runRequest(const QString& text) {
        // A finished request adds exactly two messages, the user's and the bot's. Also requiring a
        // final status rules out a bot entry that is still thinking or executing.
        const qsizetype before = _vm->messages().size();
        _vm->send(text);
        return QTest::qWaitFor(
            [&] {
                return _vm->messages().size() == before + 2 && !_vm->busy() &&
                       (_vm->messages().last().status == MsgStatus::success ||
                        _vm->messages().last().status == MsgStatus::error);
            },
            5000);
    }
    // Starts a turn whose chat.send the backend holds.
    bool startHeldTurn(const QString& text = "hi") {
        // The route answer is set before the hold, so only chat.send stays unanswered. The turn
        // then stays busy with its bot entry in the thinking state, which the notification tests
        // depend on.
        routeNowhere();
        _rig->backend.hold("chat.send");
        _vm->send(text);
        return waitFor("chat.send");
    }
    // Callers must make sure messages is not empty first.
    MsgStatus lastStatus() const { return _vm->messages().last().status; }

private slots:
    void init() {
        // A new rig per test gives every test function its own backend and request log, so request
        // counts start at zero.
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        // Registered before anything else so that barrier() always gets an answer.
        _rig->backend.respond("test.barrier", {{"ok", true}});
        _clock = new test::ManualTimerSource;
        // The default view model runs on the system timers; tests that need stepped time call
        // makeVm(true).
        makeVm(false);
    }
    void cleanup() {
        // The view model may still refer to the clock and the client, so it goes first, then the
        // clock, then the rig.
        delete _vm;
        _vm = nullptr;
        delete _clock;
        _rig.reset();
    }

    // Text that is blank after trimming adds no message on its own. With one attachment it is sent
    // as an empty message.
    void blankTextCountsOnlyWithAnAttachment() {
        routeNowhere();
        _rig->backend.respond("chat.send", {{"ok", true}, {"reply", "好的"}});
        _vm->send("   \n ");
        QVERIFY(_vm->messages().isEmpty());
        _vm->send("  ", {QString("shot.png")});
        QCOMPARE(_vm->messages().size(), 1);
        QCOMPARE(_vm->messages()[0].text, QString());
        QCOMPARE(_vm->messages()[0].role, MsgRole::user);
        QTRY_VERIFY(_vm->messages().size() == 2 && lastStatus() == MsgStatus::success);
        QVERIFY(!_vm->busy());
        QCOMPARE(_vm->messages()[1].text, QString("好的"));
        const auto reqs = _rig->backend.requests();
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].method, QString("intent.route"));
        // The routing request carries only the trimmed text, which is empty here.
        QCOMPARE(reqs[0].params, QVariantMap({{"text", ""}}));
        QCOMPARE(reqs[1].method, QString("chat.send"));
        QCOMPARE(reqs[1].params.value("message").toString(), QString());
        // Attachments are not passed on; the request itself is the last history entry.
        // Streaming, on by default, adds its own two members.
        QStringList keys = reqs[1].params.keys();
        keys.removeAll("request_id");
        keys.removeAll("stream");
        QCOMPARE(keys, QStringList({"history", "message"}));
        QCOMPARE(reqs[1].params.value("history").toList(),
                 QVariantList({QVariantMap{{"role", "user"}, {"content", ""}}}));
        // What QML reads.
        const QVariantMap shown = _vm->messageList().at(1).toMap();
        QCOMPARE(shown.value("role").toString(), QString("bot"));
        QCOMPARE(shown.value("status").toString(), QString("success"));
        // Every entry QML reads has its own id, so the user row and the bot row differ.
        QVERIFY(shown.value("id").toString() != _vm->messageList().at(0).toMap().value("id"));
    }

    // Each row counts the history entries in the final turn's chat.send. Every earlier request
    // leaves two messages, and the final turn adds its question plus a pending answer.
    void historyHoldsTheLastTwentyLessTheTurnAndFailures_data() {
        QTest::addColumn<int>("toolRequests");
        QTest::addColumn<int>("failedTurns");
        QTest::addColumn<int>("expected");
        // Twelve tool requests leave 24 messages, and the final turn brings the total to 26. The
        // last 20 then start at index 6, and leaving out the turn's own pending answer gives 19.
        QTest::newRow("25 messages, all kept") << 12 << 0 << 19;
        // The window covers indexes 6 to 25: three tool pairs give 6 entries, the six failed pairs
        // give 6 questions once their errors drop out, and "now" makes 13.
        QTest::newRow("failed answers drop out") << 6 << 6 << 13;
        // Six messages all fit in the window, and without the pending answer 5 remain.
        QTest::newRow("short conversation") << 2 << 0 << 5;
    }
    void historyHoldsTheLastTwentyLessTheTurnAndFailures() {
        QFETCH(int, toolRequests);
        QFETCH(int, failedTurns);
        QFETCH(int, expected);
        // Texts that start with "tool" get a confident, complete match and open a tool without any
        // chat.send. Every other text falls through to a chat turn.
        _rig->backend.respondWith("intent.route", [](const FakeBackend::Request& r) {
            const bool tool = r.params.value("text").toString().startsWith("tool");
            return QVariantMap{{"ok", true},
                               {"intent", tool ? "翻译" : ""},
                               {"confidence", tool ? 0.9 : 0.0},
                               {"atom_hint", tool ? "translate" : ""}};
        });
        // Messages that start with "fail" get ok:false. Their error text becomes a failed bot
        // message, which must not appear in later history.
        _rig->backend.respondWith("chat.send", [](const FakeBackend::Request& r) {
            const QString message = r.params.value("message").toString();
            if (message.startsWith("fail"))
                return QVariantMap{{"ok", false}, {"error", "不行"}};
            return QVariantMap{{"ok", true}, {"reply", "r:" + message}};
        });
        for (int i = 0; i < toolRequests; ++i)
            QVERIFY(runRequest(QString("tool %1").arg(i)));
        for (int i = 0; i < failedTurns; ++i)
            QVERIFY(runRequest(QString("fail %1").arg(i)));
        QVERIFY(runRequest("now"));
        const QVariantList history =
            _rig->backend.requestsFor("chat.send").last().params.value("history").toList();
        QCOMPARE(history.size(), expected);
        QCOMPARE(history.last(), QVariant(QVariantMap{{"role", "user"}, {"content", "now"}}));
        // Oldest first: the window starts six messages in once there are 26.
        const qsizetype total = _vm->messages().size();
        // max covers the short row, where fewer than 20 messages exist and the window starts at
        // index 0.
        const ChatMessage& firstInWindow = _vm->messages().at(std::max<qsizetype>(0, total - 20));
        QCOMPARE(history.first().toMap().value("content").toString(), firstInWindow.text);
        for (const QVariant& entry : history) {
            const QVariantMap e = entry.toMap();
            // Bot entries reach the backend with the role "assistant", while messageList shows
            // them as "bot".
            QVERIFY(e.value("role") == "user" || e.value("role") == "assistant");
            QVERIFY(e.value("content") != "不行");
        }
    }

    // Only an answer that has an intent, a non-empty atom_hint and a confidence of at least 0.7
    // opens the tool. Any missing part, or a protocol error, falls back to chat.send.
    void intentRoutingNeedsAConfidentCompleteMatch_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("opensTool");
        // route leaves out any member passed as an invalid QVariant, so a row can test a member
        // that is absent rather than empty.
        const auto route = [](const QVariant& intent, const QVariant& confidence,
                              const QVariant& hint) {
            QVariantMap m{{"ok", true}};
            if (intent.isValid())
                m["intent"] = intent;
            if (confidence.isValid())
                m["confidence"] = confidence;
            if (hint.isValid())
                m["atom_hint"] = hint;
            return m;
        };
        QTest::newRow("0.69 runs a turn") << route("翻译", 0.69, "translate") << false;
        QTest::newRow("0.7 opens the tool") << route("翻译", 0.7, "translate") << true;
        // An integer confidence counts as a number just like a double.
        QTest::newRow("integer 1 opens the tool") << route("翻译", 1, "translate") << true;
        QTest::newRow("no atom hint") << route("翻译", 0.95, "") << false;
        QTest::newRow("no intent") << route(QVariant(), 0.95, "translate") << false;
        QTest::newRow("no confidence") << route("翻译", QVariant(), "translate") << false;
        // An error object in place of a result: routing fails and the request goes on as a chat
        // turn.
        QTest::newRow("protocol error")
            << QVariantMap{{"error", QVariantMap{{"code", -32601}, {"message", "nope"}}}} << false;
    }
    void intentRoutingNeedsAConfidentCompleteMatch() {
        QFETCH(QVariantMap, answer);
        QFETCH(bool, opensTool);
        _rig->backend.respond("intent.route", answer);
        _rig->backend.respond("chat.send", {{"ok", true}, {"reply", "聊天"}});
        QSignalSpy matches(_vm, &ChatVm::intentMatchChanged);
        QVERIFY(runRequest("帮我翻译"));
        // The barrier lets any late intentMatchChanged arrive before the spy is counted.
        QVERIFY(barrier());
        if (opensTool) {
            QCOMPARE(matches.size(), 1);
            QCOMPARE(_vm->intentMatch()->atomHint, QString("translate"));
            QCOMPARE(_vm->intentMatch()->intent, QString("翻译"));
            QCOMPARE(_vm->messages().last().text, QString("已为您打开工具：翻译"));
            QCOMPARE(lastStatus(), MsgStatus::success);
            QVERIFY(_rig->backend.requestsFor("chat.send").isEmpty());
            // Clearing removes the match both as the C++ value and as the QVariant that QML reads.
            _vm->clearIntentMatch();
            QVERIFY(!_vm->intentMatch());
            QVERIFY(!_vm->intentMatchValue().isValid());
        } else {
            QCOMPARE(matches.size(), 0);
            QVERIFY(!_vm->intentMatch());
            QCOMPARE(_rig->backend.requestsFor("chat.send").size(), 1);
            QCOMPARE(_vm->messages().last().text, QString("聊天"));
        }
    }

    // A row executes at once only if the phase is exactly "thinking", agent or action is
    // non-empty, and every member is text within its length limit. All other rows wait for the
    // timer.
    void thinkingNotificationRules_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("executesAtOnce");
        // Boundary lengths: 256 is the longest accepted agent or action, and 257 the shortest
        // refused.
        const QString long256(256, 'a'), long257(257, 'a');
        QTest::newRow("thinking with agent")
            << QVariantMap{{"phase", "thinking"}, {"agent", "planner"}} << true;
        QTest::newRow("thinking with action")
            << QVariantMap{{"phase", "thinking"}, {"action", "read file"}} << true;
        QTest::newRow("agent of 256")
            << QVariantMap{{"phase", "thinking"}, {"agent", long256}} << true;
        QTest::newRow("thinking, empty agent and action")
            << QVariantMap{{"phase", "thinking"}, {"agent", ""}, {"action", ""}} << false;
        QTest::newRow("other phase")
            << QVariantMap{{"phase", "acting"}, {"agent", "planner"}} << false;
        QTest::newRow("agent of 257")
            << QVariantMap{{"phase", "thinking"}, {"agent", long257}} << false;
        QTest::newRow("action of 257")
            << QVariantMap{{"phase", "thinking"}, {"agent", "a"}, {"action", long257}} << false;
        QTest::newRow("phase over 64")
            << QVariantMap{{"phase", "thinking" + QString(60, ' ')}, {"agent", "a"}} << false;
        QTest::newRow("agent not a text")
            << QVariantMap{{"phase", "thinking"}, {"agent", 5}} << false;
        QTest::newRow("phase not a text") << QVariantMap{{"phase", 1}, {"agent", "a"}} << false;
    }
    void thinkingNotificationRules() {
        QFETCH(QVariantMap, params);
        QFETCH(bool, executesAtOnce);
        // The manual clock lets the fallback timer be stepped one millisecond at a time.
        makeVm(true);
        QVERIFY(startHeldTurn());
        QCOMPARE(lastStatus(), MsgStatus::thinking);
        _rig->backend.notify("thinking.thinking_step", params);
        // The notification is written before the barrier's answer on the same connection, so it
        // has been handled by the time barrier returns.
        QVERIFY(barrier());
        if (executesAtOnce) {
            QCOMPARE(lastStatus(), MsgStatus::executing);
            return;
        }
        QCOMPARE(lastStatus(), MsgStatus::thinking);
        // The four-second timer still moves it on.
        _clock->advanceTo(3999);
        QCOMPARE(lastStatus(), MsgStatus::thinking);
        _clock->advanceTo(4000);
        QCOMPARE(lastStatus(), MsgStatus::executing);
    }

    // Once chat.send is answered, the turn's strict call has ended and its handlers are removed. A
    // confirmation request that arrives afterwards is therefore ignored.
    void notificationsReachTheViewModelOnlyDuringAStrictCall() {
        makeVm(true);
        routeNowhere();
        _rig->backend.respond("chat.send", {{"ok", true}});
        _vm->send("hi");
        QVERIFY(waitFor("chat.send"));
        // QTRY is needed because the answer arrives asynchronously after the request was recorded.
        QTRY_COMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 0);
        _rig->backend.notify("command.confirm_request", QVariantMap{{"pattern_key", "k"}});
        QVERIFY(barrier());
        QVERIFY(!_vm->pendingConfirmation());
    }

    // Another screen's strict call opens the view model's ears as well, once per waiting call.
    void aStrictCallOfAnotherScreenAlsoReachesTheViewModel() {
        // A completed first turn leaves no handlers of its own, so the counts below come only from
        // the memory.clear calls.
        routeNowhere();
        _rig->backend.respond("chat.send", {{"ok", true}});
        QVERIFY(runRequest("hi"));
        QCOMPARE(lastStatus(), MsgStatus::success);
        _rig->backend.hold("memory.clear");
        int answered = 0;
        // Each of the two held strict calls registers the view model once per notification, which
        // gives counts of 2.
        for (int i = 0; i < 2; ++i)
            _rig->client.rpc(
                "memory.clear", {}, this, [&](const QVariantMap&) { ++answered; },
                [](const QString& e) { QFAIL(qPrintable(e)); });
        // The registrations already exist right after rpc returns, before either request reaches
        // the backend.
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 2);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 2);
        QVERIFY(waitFor("memory.clear", 2));
        _rig->backend.notify("command.confirm_request", QVariantMap{{"pattern_key", "k"}});
        QVERIFY(barrier());
        QCOMPARE(_vm->pendingConfirmation()->patternKey, QString("k"));
        for (const auto& request : _rig->backend.requestsFor("memory.clear"))
            _rig->backend.reply(request, {{"ok", true}});
        QTRY_COMPARE(answered, 2);
        // Each answered call removes its own registration, so both counts return to 0.
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 0);
        // A view model that is gone is not registered by later strict calls.
        delete _vm;
        _vm = nullptr;
        // With the view model deleted, a new strict call registers nothing, yet it still completes
        // normally.
        _rig->client.rpc(
            "memory.clear", {}, this, [&](const QVariantMap&) { ++answered; },
            [](const QString& e) { QFAIL(qPrintable(e)); });
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 0);
        QVERIFY(waitFor("memory.clear", 3));
        _rig->backend.reply(_rig->backend.requestsFor("memory.clear").last(), {{"ok", true}});
        QTRY_COMPARE(answered, 3);
    }

    void confirmationIsDeniedAfterItsTimeoutAndRestartedByASecondRequest() {
        makeVm(true);
        // The timeout is in seconds and the clock in milliseconds. The first request would expire
        // at 30000, but the second, arriving at 15000, moves the deadline to 45000.
        _vm->setConfirmTimeout(30);
        QVERIFY(startHeldTurn());
        QSignalSpy pending(_vm, &ChatVm::pendingConfirmationChanged);
        _rig->backend.notify("command.confirm_request",
                             QVariantMap{{"command", "rm -rf build"},
                                         {"description", "清理"},
                                         {"pattern_key", "k1"},
                                         {"pattern_keys", QVariantList{"k1"}}});
        QVERIFY(barrier());
        QCOMPARE(_vm->pendingConfirmation()->patternKey, QString("k1"));
        QCOMPARE(_vm->pendingConfirmationValue().toMap().value("patternKey").toString(),
                 QString("k1"));
        _clock->advanceTo(15000);
        _rig->backend.notify("command.confirm_request",
                             QVariantMap{{"command", "x"}, {"pattern_key", "k2"}});
        QVERIFY(barrier());
        QCOMPARE(_vm->pendingConfirmation()->patternKey, QString("k2"));
        // The first request's 30 s are over, but the second one started them again.
        _clock->advanceTo(44999);
        QVERIFY(barrier());
        QVERIFY(_rig->backend.requestsFor("command.confirm_pending").isEmpty());
        _clock->advanceTo(45000);
        QVERIFY(waitFor("command.confirm_pending"));
        // The automatic deny names the latest key, the default session and the timeout reason.
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending")[0].params,
                 QVariantMap({{"choice", "deny"},
                              {"pattern_key", "k2"},
                              {"session", "default"},
                              {"reason", "timeout"}}));
        QVERIFY(!_vm->pendingConfirmation());
        // Three changes: set by k1, replaced by k2, cleared by the timeout.
        QCOMPARE(pending.size(), 3);
        // Long after any deadline there is still just one deny, so the timer does not fire again.
        _clock->advanceTo(200000);
        QVERIFY(barrier());
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending").size(), 1);
    }

    // A command may be up to 4096 characters. When present, command, description and pattern_key
    // must be text and pattern_keys a list. A null member counts as absent, and an empty map is
    // accepted.
    void confirmationRequestFilters_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("command of 4096")
            << QVariantMap{{"command", QString(4096, 'c')}, {"pattern_key", "p"}} << true;
        QTest::newRow("command of 4097")
            << QVariantMap{{"command", QString(4097, 'c')}, {"pattern_key", "p"}} << false;
        QTest::newRow("nothing but a map") << QVariantMap{} << true;
        QTest::newRow("command not a text")
            << QVariantMap{{"command", QVariantList{"ls"}}} << false;
        QTest::newRow("description not a text") << QVariantMap{{"description", 3}} << false;
        QTest::newRow("pattern_key not a text") << QVariantMap{{"pattern_key", true}} << false;
        QTest::newRow("pattern_keys not a list") << QVariantMap{{"pattern_keys", "k"}} << false;
        QTest::newRow("null members count as missing")
            << QVariantMap{{"command", QVariant::fromValue(nullptr)}, {"pattern_key", "p"}} << true;
    }
    void confirmationRequestFilters() {
        QFETCH(QVariantMap, params);
        QFETCH(bool, accepted);
        makeVm(true);
        QVERIFY(startHeldTurn());
        _rig->backend.notify("command.confirm_request", params);
        QVERIFY(barrier());
        QCOMPARE(bool(_vm->pendingConfirmation()), accepted);
        // By 60000 on the manual clock an accepted request has timed out and been denied exactly
        // once. A refused one never sends a deny.
        _clock->advanceTo(60000);
        QVERIFY(barrier());
        QCOMPARE(_rig->backend.requestsFor("command.confirm_pending").size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(
                _rig->backend.requestsFor("command.confirm_pending")[0].params.value("pattern_key"),
                params.value("pattern_key").toString());
    }

    // A new turn drops the old confirmation without answering it, so no deny reaches the backend
    // even long after the timeout.
    void aNewTurnCancelsThePendingConfirmationSilently() {
        makeVm(true);
        QVERIFY(startHeldTurn("first"));
        _rig->backend.notify("command.confirm_request", QVariantMap{{"pattern_key", "k"}});
        QVERIFY(barrier());
        QVERIFY(_vm->pendingConfirmation());
        // Answering the held chat.send ends the first turn, after which its handlers are removed.
        _rig->backend.reply(_rig->backend.requestsFor("chat.send")[0], {{"ok", true}});
        QTRY_VERIFY(_rig->subscriber.handlerCount("thinking.thinking_step") == 0);
        _clock->advanceTo(80);
        QVERIFY(!_vm->busy());
        _vm->send("second");
        // Once the second chat.send has arrived the new turn has started, and by then the old
        // confirmation is gone.
        QVERIFY(waitFor("chat.send", 2));
        QVERIFY(!_vm->pendingConfirmation());
        _clock->advanceTo(120000);
        QVERIFY(barrier());
        QVERIFY(_rig->backend.requestsFor("command.confirm_pending").isEmpty());
    }

    // A success with a blank, missing or non-text reply shows the fallback text. Failures show the
    // error string, the message of an error object, or the generic failure text. ok must be the
    // boolean true, so the string "true" counts as a failure.
    void answerTexts_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank reply")
            << QVariantMap{{"ok", true}, {"reply", " \n "}} << true << "处理完成";
        QTest::newRow("no reply") << QVariantMap{{"ok", true}} << true << "处理完成";
        QTest::newRow("reply not a text")
            << QVariantMap{{"ok", true}, {"reply", 5}} << true << "处理完成";
        QTest::newRow("reply") << QVariantMap{{"ok", true}, {"reply", "答案"}} << true << "答案";
        QTest::newRow("error text")
            << QVariantMap{{"ok", false}, {"error", "坏了"}} << false << "坏了";
        QTest::newRow("no error") << QVariantMap{{"ok", false}} << false << "请求失败";
        QTest::newRow("ok is not true")
            << QVariantMap{{"ok", "true"}, {"reply", "x"}} << false << "请求失败";
        QTest::newRow("error object")
            << QVariantMap{{"error", QVariantMap{{"code", 1}, {"message", "m"}}}} << false << "m";
    }
    void answerTexts() {
        QFETCH(QVariantMap, answer);
        QFETCH(bool, success);
        QFETCH(QString, text);
        routeNowhere();
        _rig->backend.respond("chat.send", answer);
        QSignalSpy busy(_vm, &ChatVm::busyChanged);
        QVERIFY(runRequest("问题"));
        // busy changes twice per turn: on when it starts and off when it ends.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(lastStatus(), success ? MsgStatus::success : MsgStatus::error);
        QCOMPARE(_vm->messages().last().text, text);
    }

    // The view model's texts are those of the catalogue it is given, Chinese without one.
    void labelsComeFromTheGivenCatalogue() {
        routeNowhere();
        _rig->backend.respond("chat.send", {{"ok", true}});
        delete _vm;
        // This view model gets the English catalogue, so its fallback reply text is English.
        // makeVm passes none and gets the Chinese texts.
        _vm = new ChatVm(_rig->client, TimerSource::system(), nullptr, &S::english());
        QVERIFY(runRequest("a"));
        QCOMPARE(_vm->messages().last().text, QString("Done"));
        makeVm(false);
        routeNowhere();
        _rig->backend.respond("chat.send", {{"ok", true}});
        QVERIFY(runRequest("b"));
        QCOMPARE(_vm->messages().last().text, QString("处理完成"));
        // The connection-failure label joins its prefix and the error text.
        QCOMPARE(VmLabels(S::chinese()).vmConnectionFailedWithError("x"), QString("连接失败：x"));
        QCOMPARE(VmLabels(S::english()).vmConnectionFailedWithError("x"),
                 QString("Connection failed: x"));
        QCOMPARE(VmLabels(S::chinese()).vmToolOpened(), QString("已为您打开工具："));
        QCOMPARE(VmLabels(S::english()).vmRequestFailed(), QString("Request failed"));
    }

    // Closing the backend's client sockets while chat.send is held ends the turn with the
    // connection error text.
    void connectionFailuresEndTheTurnWithTheError() {
        routeNowhere();
        _rig->backend.hold("chat.send");
        _vm->send("hi");
        QVERIFY(waitFor("chat.send"));
        QVERIFY(_vm->busy());
        _rig->backend.closeClients();
        QTRY_VERIFY(!_vm->busy());
        QCOMPARE(lastStatus(), MsgStatus::error);
        QCOMPARE(_vm->messages().last().text, QString("连接失败：连接失败"));

        // The strict call gives up after its time-out.
        _rig->client.setRpcTimeout(std::chrono::milliseconds(100));
        // After a 100 ms time-out the turn fails with the same text as a dropped connection.
        QVERIFY(runRequest("again"));
        QCOMPARE(_vm->messages().last().text, QString("连接失败：连接失败"));

        // No backend at all: routing yields nothing, the turn cannot connect.
        const quint16 port = _rig->backend.port();
        _rig->backend.stop();
        _rig->backend.writeTcpPortFile(QByteArray::number(port));
        // The test waits for the disconnect first, so the turn is sure to start without a
        // connection.
        QTRY_VERIFY(!_rig->connection.isConnected());
        QVERIFY(runRequest("third"));
        QCOMPARE(lastStatus(), MsgStatus::error);
        QVERIFY(_vm->messages().last().text.startsWith("连接失败："));
        QVERIFY(_vm->messages().last().text.contains(QString::number(port)));
    }

    // While a turn is busy, a second send adds no message and no routing request. The two messages
    // are the first turn's question and its thinking entry.
    void sendIsIgnoredWhileATurnRuns() {
        QVERIFY(startHeldTurn("first"));
        QVERIFY(_vm->busy());
        _vm->send("second");
        QCOMPARE(_vm->messages().size(), 2);
        QVERIFY(barrier());
        QCOMPARE(_rig->backend.requestsFor("intent.route").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstChatVm)
#include "tst_chat_vm.moc"
