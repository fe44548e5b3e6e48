// The capsule's card with scriptable window operations and time moved by hand: a reply opens
// from its pill into the card and folds again (Escape, a click elsewhere, the cross); a reply
// that streams in updates the open card; a confirmation takes the card, counts down, keeps it
// against other commands and sends the user's answer over the link exactly once.
#include "app/capsule/bar/capsule_card.h"
#include "app/capsule/bar/capsule_process_shell_model.h"
#include "app/capsule/bar/pipe_service.h"
#include "capsule_bar_rig.h"
#include "channel/capsule_frame.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

QVariantMap answer(const QString& id, const QString& text, bool done = true) {
    return {{"cmd", "render"}, {"type", "answer"}, {"id", id}, {"question", "2 加 2 等于几？"},
            {"text", text},    {"done", done}};
}

QVariantMap confirm(const QString& id, int seconds = 30) {
    return {{"cmd", "render"},       {"type", "confirm"}, {"id", id}, {"command", "rm -rf ~/tmp/x"},
            {"description", "清理"}, {"seconds", seconds}};
}

QVariantMap render(const QString& type) {
    return {{"cmd", "render"}, {"type", type}};
}

// The bar's parts as the capsule process builds them, with the card, and a link whose far
// end the test holds.
struct CardRig {
    test::ManualTimerSource timers;
    test::FakeWindowOps ops;
    QDateTime now{QDate(2024, 3, 4), QTime(9, 5)};
    SZh texts;
    QStringList copied;
    QTemporaryDir tmp;
    QLocalServer server;
    QLocalSocket* host = nullptr;
    test::ManualTimerSource linkTimers;
    std::unique_ptr<PipeService> pipe;
    CapsuleContent content{texts, [this] { return now; },
                           [] {
                               return true;
                           }};
    CapsuleShapeMachine shapes{content, ops, timers, [this] { return qint64(timers.now()); },
                               [](const QString&) {
                               }};
    CapsuleCard card{timers, [this](const QString& t) {
                         copied << t;
                     }};
    std::unique_ptr<CapsuleProcessShellModel> model;
    CapsuleFrameReader reader;
    QList<QByteArray> sent;

    bool start() {
        if (!server.listen(tmp.filePath("cap.sock")))
            return false;
        pipe = std::make_unique<PipeService>(tmp.filePath("cap.sock"), linkTimers);
        model = std::make_unique<CapsuleProcessShellModel>(content, shapes, card, pipe.get(),
                                                           [](const QString&) {});
        model->start();
        advance(0);
        if (!server.waitForNewConnection(3000))
            return false;
        host = server.nextPendingConnection();
        return QTest::qWaitFor([this] { return pipe->isConnected(); }, 3000);
    }
    void advance(int ms) { timers.advanceTo(timers.now() + ms); }
    QString shape() const { return shapes.shape(); }
    void command(const QVariantMap& m) {
        model->_onPipeCommand(m);
        advance(0);
    }
    // The clicks that reached the far end, after the "ready" the link sends first.
    QList<QByteArray> clicks(int atLeast) {
        QTest::qWaitFor(
            [&] {
                reader.append(host->readAll());
                while (auto body = reader.next())
                    sent << *body;
                return sent.size() >= atLeast + 1;
            },
            3000);
        QTest::qWait(50);
        reader.append(host->readAll());
        while (auto body = reader.next())
            sent << *body;
        return sent.mid(1);
    }
};

} // namespace

class TstCapsuleCard : public QObject {
    Q_OBJECT

    std::unique_ptr<CardRig> rig() {
        auto r = std::make_unique<CardRig>();
        if (!r->start())
            return nullptr;
        return r;
    }

private slots:
    void aReplyShowsItsFirstLineAndOpensIntoTheCard() {
        auto r = rig();
        QVERIFY(r);
        r->command(answer("1", "## 答案\n\n**4**。\n\n```\n2 + 2\n```"));
        QCOMPARE(r->shape(), QStringLiteral("pill"));
        QCOMPARE(r->content.pillContent(), QStringLiteral("answer"));
        QCOMPARE(r->content.answerLine(), QStringLiteral("答案"));
        QVERIFY(!r->content.busy());
        QSignalSpy raised(r->model.get(), &CapsuleProcessShellModel::raiseWindowRequested);
        QSignalSpy activated(r->model.get(), &CapsuleProcessShellModel::activateWindowRequested);
        r->model->pressedOnPill();
        // Opened by a click: above the other windows, and with the keyboard for Escape.
        QCOMPARE(raised.size(), 1);
        QCOMPARE(activated.size(), 1);
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        QVERIFY(r->ops.calls.last().endsWith(QStringLiteral("420x520")));
        QCOMPARE(r->card.kindName(), QStringLiteral("answer"));
        QCOMPARE(r->card.question(), QStringLiteral("2 加 2 等于几？"));
        QVERIFY(r->card.answerText().startsWith(QStringLiteral("## 答案")));
        // The reader keeps it: neither a return to rest nor the pill's own time folds it.
        r->command(render("idle"));
        r->command({{"cmd", "hide"}});
        r->advance(60000);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        // New work does.
        r->command(render("executing"));
        QCOMPARE(r->shape(), QStringLiteral("pill"));
        QCOMPARE(r->card.kindName(), QStringLiteral("none"));
    }

    void theCardFolds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a click elsewhere") << "focus";
        QTest::newRow("the cross") << "close";
    }
    void theCardFolds() {
        QFETCH(QString, how);
        auto r = rig();
        QVERIFY(r);
        r->command(answer("1", "4"));
        r->model->pressedOnPill();
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        // Gaining the keyboard never folds it.
        r->model->windowActiveChanged(true);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        if (how == QLatin1String("escape"))
            r->model->escapePressed();
        else if (how == QLatin1String("focus"))
            r->model->windowActiveChanged(false);
        else
            r->model->closeCard();
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("line"));
        // Read: the pill no longer offers it, and a press on the pill folds as before.
        QVERIFY(r->content.pillContent() != QLatin1String("answer"));
        r->command(render("carousel"));
        r->model->pressedOnPill();
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("line"));
    }

    void anUnreadReplyFoldsByItselfAndStaysOnOfferToTheHover() {
        auto r = rig();
        QVERIFY(r);
        r->command(answer("1", "4"));
        r->advance(9999);
        QCOMPARE(r->shape(), QStringLiteral("pill"));
        r->advance(1);
        QCOMPARE(r->shape(), QStringLiteral("line"));
        r->model->pointerEntered();
        r->advance(CapsuleShapeMachine::kHoverOpenMs);
        QCOMPARE(r->shape(), QStringLiteral("pill"));
        QCOMPARE(r->content.pillContent(), QStringLiteral("answer"));
        // Opened by the hover, it still opens into the card, and leaving does not fold that.
        r->model->pressedOnPill();
        r->advance(0);
        r->model->pointerExited();
        r->advance(1000);
        QCOMPARE(r->shape(), QStringLiteral("card"));
    }

    void aStreamingReplyGrowsInThePillAndInTheOpenCard() {
        auto r = rig();
        QVERIFY(r);
        r->command(render("executing"));
        r->command(answer("9", "第一", false));
        QCOMPARE(r->content.pillContent(), QStringLiteral("answer"));
        QCOMPARE(r->content.answerLine(), QStringLiteral("第一"));
        QVERIFY(r->content.streaming());
        QVERIFY(r->shapes.flowRunning());
        // No time limit while it streams.
        r->advance(60000);
        QCOMPARE(r->shape(), QStringLiteral("pill"));
        r->model->pressedOnPill();
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        QVERIFY(r->card.streaming());
        r->command(answer("9", "第一段，第二段", false));
        r->command(answer("9", "第一段，第二段。完", true));
        QCOMPARE(r->shape(), QStringLiteral("card"));
        QCOMPARE(r->card.answerText(), QStringLiteral("第一段，第二段。完"));
        QVERIFY(!r->card.streaming());
        QVERIFY(!r->content.streaming());
        r->advance(60000);
        QCOMPARE(r->shape(), QStringLiteral("card"));
    }

    void copyPutsTheReplyOnTheClipboardAndSaysSoForAMoment() {
        auto r = rig();
        QVERIFY(r);
        r->command(answer("1", "**4**"));
        r->model->copyAnswer(); // not open: nothing
        QVERIFY(r->copied.isEmpty());
        r->model->pressedOnPill();
        r->advance(0);
        r->model->copyAnswer();
        QCOMPARE(r->copied, QStringList{"**4**"});
        QVERIFY(r->card.copied());
        r->advance(CapsuleCard::kCopiedMs);
        QVERIFY(!r->card.copied());
        QCOMPARE(r->shape(), QStringLiteral("card"));
    }

    void followUpAsksForTheLauncherAndFolds() {
        auto r = rig();
        QVERIFY(r);
        r->command(answer("1", "4"));
        r->model->followUp(); // the card is not open: nothing
        r->model->pressedOnPill();
        r->advance(0);
        r->model->followUp();
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("line"));
        QCOMPARE(r->clicks(1),
                 (QList<QByteArray>{R"({"cmd":"button_click","id":"answer_followup"})"}));
    }

    void aConfirmationIsAnsweredOnceOverTheLink_data() {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QByteArray>("click");
        QTest::newRow("allow") << true
                               << QByteArray(R"({"cmd":"button_click","id":"confirm_allow:3"})");
        QTest::newRow("deny") << false
                              << QByteArray(R"({"cmd":"button_click","id":"confirm_deny:3"})");
    }
    void aConfirmationIsAnsweredOnceOverTheLink() {
        QFETCH(bool, allow);
        QFETCH(QByteArray, click);
        auto r = rig();
        QVERIFY(r);
        QSignalSpy raised(r->model.get(), &CapsuleProcessShellModel::raiseWindowRequested);
        QSignalSpy activated(r->model.get(), &CapsuleProcessShellModel::activateWindowRequested);
        r->command(confirm("3"));
        QCOMPARE(r->shape(), QStringLiteral("card"));
        // Above the launcher, but the keyboard stays where the user types.
        QCOMPARE(raised.size(), 1);
        QCOMPARE(activated.size(), 0);
        QCOMPARE(r->card.kindName(), QStringLiteral("confirm"));
        QCOMPARE(r->card.command(), QStringLiteral("rm -rf ~/tmp/x"));
        QCOMPARE(r->card.secondsLeft(), 30);
        r->advance(1000);
        QCOMPARE(r->card.secondsLeft(), 29);
        // Nothing but its own end takes the card away; Escape and a click elsewhere do not
        // answer it.
        for (const QVariantMap& m :
             {render("idle"), render("status"), render("executing"), answer("1", "4")})
            r->command(m);
        r->model->escapePressed();
        r->model->windowActiveChanged(false);
        r->command(QVariantMap{{"cmd", "render"}, {"type", "confirm_closed"}, {"id", "2"}});
        QCOMPARE(r->shape(), QStringLiteral("card"));
        QCOMPARE(r->card.kindName(), QStringLiteral("confirm"));
        r->model->decideConfirm(allow);
        r->model->decideConfirm(!allow);
        r->model->decideConfirm(allow);
        r->advance(0);
        QCOMPARE(r->shape(), QStringLiteral("line"));
        QCOMPARE(r->clicks(1), QList<QByteArray>{click});
        // The main process's close after the answer changes nothing.
        r->command(QVariantMap{{"cmd", "render"}, {"type", "confirm_closed"}, {"id", "3"}});
        QCOMPARE(r->shape(), QStringLiteral("line"));
    }

    void anUnansweredConfirmationFoldsWhenItsTimeRunsOutOrIsClosed() {
        auto r = rig();
        QVERIFY(r);
        r->command(confirm("4", 3));
        r->advance(2999);
        QCOMPARE(r->shape(), QStringLiteral("card"));
        QCOMPARE(r->card.secondsLeft(), 1);
        r->advance(1);
        QCOMPARE(r->card.secondsLeft(), 0);
        QCOMPARE(r->shape(), QStringLiteral("line"));
        r->model->decideConfirm(true);
        // Closed by the main process before it ran out.
        r->command(confirm("5", 60));
        QCOMPARE(r->shape(), QStringLiteral("card"));
        r->command(QVariantMap{{"cmd", "render"}, {"type", "confirm_closed"}, {"id", "5"}});
        QCOMPARE(r->shape(), QStringLiteral("line"));
        r->model->decideConfirm(false);
        QCOMPARE(r->clicks(0), QList<QByteArray>{});
    }
};

QTEST_GUILESS_MAIN(TstCapsuleCard)
#include "tst_capsule_card.moc"
