/*
 * Tests MethodChannel pairs that a ChannelHub joins by name. An App side and a Host side with the
 * same name reach each other's handler, and the reply returns to the caller. The tests check the
 * result kinds, that calls are queued and delivered in order, and that arguments are copied and
 * limited to plain values. They also check which threads run the handler and the reply, and what
 * happens when a handler is removed or the caller dies. callAndWait turns each asynchronous call
 * into a result within two seconds.
 */
#include "channel/method_channel.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace ks;

class TstMethodChannel : public QObject {
    Q_OBJECT

    // Calls `method` from the app side and waits for the reply.
    MethodResult callAndWait(MethodChannel& caller, const QString& method,
                             const QVariant& args = {}) {
        // The reply callback fills got. Its context is this, so the callback stays valid for the
        // whole wait.
        std::optional<MethodResult> got;
        caller.invokeMethod(method, args, this, [&](const MethodResult& r) { got = r; });
        // On a timeout an error result comes back instead, so the test fails on a comparison
        // rather than hanging.
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 2000))
            return MethodResult::error(QStringLiteral("timeout"));
        return *got;
    }

private slots:
    void resultKinds_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("success") << "ok" << int(MethodResult::Kind::Success) << ""
                                 << QVariant(QVariantMap{{"w", 720}});
        QTest::newRow("error") << "bad" << int(MethodResult::Kind::Error) << "E_BAD" << QVariant();
        QTest::newRow("not implemented")
            << "other" << int(MethodResult::Kind::NotImplemented) << "" << QVariant();
    }
    void resultKinds() {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QVariant, value);
        ChannelHub hub;
        MethodChannel host(&hub, "kestrova/window", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/window", ChannelSide::App);
        // The handler maps each method name to one result kind.
        host.setMethodCallHandler(this, [](const MethodCall& call, const Reply& reply) {
            if (call.method == "ok")
                reply(MethodResult::success(QVariantMap{{"w", 720}}));
            else if (call.method == "bad")
                reply(MethodResult::error("E_BAD", "broken"));
            else
                reply(MethodResult::notImplemented());
        });
        const MethodResult r = callAndWait(app, method);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.code, code);
        // The error and not-implemented rows carry no value, so both compare equal to an invalid
        // QVariant.
        QCOMPARE(r.value, value);
    }

    void noHandlerIsDistinguishableAndRetryable() {
        ChannelHub hub;
        MethodChannel app(&hub, "kestrova/hotkey", ChannelSide::App);
        // With no Host channel the call still completes, with NoHandler rather than Error, so it
        // can be retried once a handler exists.
        QCOMPARE(int(callAndWait(app, "set_card_expanded").kind),
                 int(MethodResult::Kind::NoHandler));
        // A handler on the *same* side does not answer its own calls.
        app.setMethodCallHandler(
            this, [](const MethodCall&, const Reply& r) { r(MethodResult::success()); });
        QCOMPARE(int(callAndWait(app, "x").kind), int(MethodResult::Kind::NoHandler));
        // Adding the Host side later answers the same method successfully.
        MethodChannel host(&hub, "kestrova/hotkey", ChannelSide::Host);
        host.setMethodCallHandler(
            this, [](const MethodCall&, const Reply& r) { r(MethodResult::success(true)); });
        QVERIFY(callAndWait(app, "set_card_expanded").isSuccess());
    }

    void deliveryIsAsynchronousAndOrdered() {
        ChannelHub hub;
        MethodChannel host(&hub, "kestrova/hotkey", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/hotkey", ChannelSide::App);
        QStringList seen;
        app.setMethodCallHandler(this, [&](const MethodCall& call, const Reply& reply) {
            seen << call.method;
            reply(MethodResult::success(call.method));
        });
        QStringList replies;
        for (const char* m : {"toggle_capsule", "show_main", "esc_collapse"})
            host.invokeMethod(m, {}, this,
                              [&](const MethodResult& r) { replies << r.value.toString(); });
        QVERIFY2(seen.isEmpty(), "a call must not run inside invokeMethod");
        QTRY_COMPARE(replies.size(), 3);
        // The handler sees the calls in the order they were made, and the replies come back in
        // that same order.
        QCOMPARE(seen, QStringList({"toggle_capsule", "show_main", "esc_collapse"}));
        QCOMPARE(replies, seen);
    }

    void valuesAreCopiedAndOnlyPlainValuesCross() {
        ChannelHub hub;
        MethodChannel host(&hub, "kestrova/window", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/window", ChannelSide::App);
        QVariantMap received;
        host.setMethodCallHandler(this, [&](const MethodCall& call, const Reply& reply) {
            received = call.arguments.toMap();
            reply(MethodResult::success());
        });
        // The list mixes an integer, a double, a string and a null, and all four arrive.
        QVariantMap args{{"title", "青梭"}, {"list", QVariantList{1, 2.5, "x", QVariant()}}};
        std::optional<MethodResult> got;
        app.invokeMethod("setTitle", args, this, [&](const MethodResult& r) { got = r; });
        // The change made after invokeMethod does not reach the handler, because the call kept its
        // own copy.
        args["title"] = "changed after sending";
        QTRY_VERIFY(got.has_value());
        QCOMPARE(received.value("title").toString(), QString("青梭"));
        QCOMPARE(received.value("list").toList().size(), 4);

        // A QObject pointer is not a plain value, so the call ends with the bad-arguments error.
        const MethodResult bad = callAndWait(app, "setTitle", QVariant::fromValue<QObject*>(this));
        QCOMPARE(int(bad.kind), int(MethodResult::Kind::Error));
        QCOMPARE(bad.code, QString("bad-arguments"));
    }

    void handlerRunsOnItsContextThreadAndReplyOnCallers() {
        ChannelHub hub;
        QThread worker;
        QObject receiver;
        // The handler's context object lives on the worker thread.
        receiver.moveToThread(&worker);
        worker.start();
        MethodChannel host(&hub, "kestrova/smtc", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/smtc", ChannelSide::App);
        QThread* handlerThread = nullptr;
        host.setMethodCallHandler(&receiver, [&](const MethodCall&, const Reply& reply) {
            handlerThread = QThread::currentThread();
            reply(MethodResult::success());
        });
        QThread* replyThread = nullptr;
        bool done = false;
        app.invokeMethod("play_pause", {}, this, [&](const MethodResult&) {
            replyThread = QThread::currentThread();
            done = true;
        });
        QTRY_VERIFY(done);
        // The handler runs on its context object's thread, while the reply returns on the thread
        // of the caller's context.
        QCOMPARE(handlerThread, &worker);
        QCOMPARE(replyThread, QThread::currentThread());
        // The worker is stopped and joined before the QThread is destroyed.
        worker.quit();
        worker.wait();
    }

    void handlerRemovedWhileQueuedAnswersNoHandler() {
        ChannelHub hub;
        MethodChannel host(&hub, "kestrova/window", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/window", ChannelSide::App);
        bool ran = false;
        host.setMethodCallHandler(this, [&](const MethodCall&, const Reply& r) {
            ran = true;
            r(MethodResult::success());
        });
        std::optional<MethodResult> got;
        app.invokeMethod("hideOffScreen", {}, this, [&](const MethodResult& r) { got = r; });
        // The handler is cleared before the queued call is delivered. It never runs, and the
        // caller still gets NoHandler.
        host.clearMethodCallHandler();
        QTRY_VERIFY(got.has_value());
        QVERIFY(!ran);
        QCOMPARE(int(got->kind), int(MethodResult::Kind::NoHandler));
    }

    void replyAfterCallerGoneIsDropped() {
        ChannelHub hub;
        MethodChannel host(&hub, "kestrova/window", ChannelSide::Host);
        MethodChannel app(&hub, "kestrova/window", ChannelSide::App);
        int handled = 0;
        host.setMethodCallHandler(this, [&](const MethodCall&, const Reply& r) {
            ++handled;
            r(MethodResult::success());
        });
        bool replied = false;
        {
            // The caller dies at the end of this block. The handler still runs, but its reply is
            // dropped.
            QObject caller;
            app.invokeMethod("x", {}, &caller, [&](const MethodResult&) { replied = true; });
        }
        QTRY_COMPARE(handled, 1);
        // The extra wait gives a reply time to arrive if one were going to be delivered.
        QTest::qWait(20);
        QVERIFY(!replied);
    }
};

QTEST_GUILESS_MAIN(TstMethodChannel)
#include "tst_method_channel.moc"
