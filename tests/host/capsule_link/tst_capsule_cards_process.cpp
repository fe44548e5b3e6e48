// The real capsule process on a virtual X display, with this test as the main process's end
// of the link: a reply grows from its pill into the card on a click and "继续追问" comes back
// as a button click; a confirmation takes the card by itself and "允许" comes back once.
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/capsule_link/capsule_process_support.h"
#include "host/debug_log.h"
#include "host/window/window_state.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {

QString log() {
    return QString::fromUtf8(test::debugLogText());
}

// Where the capsule last placed a window of this size, once it has done so `after` times.
std::optional<QPoint> placed(const QString& size, int after) {
    const QRegularExpression at(
        QStringLiteral(R"(setWindowBounds: move=1 pos=\((-?\d+),(-?\d+)\) size=)") + size);
    QList<QPoint> found;
    for (const QRegularExpressionMatch& m : at.globalMatch(log()))
        found << QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    if (found.size() <= after)
        return std::nullopt;
    return found.last();
}

int placements(const QString& size) {
    return int(log().count(QStringLiteral("size=") + size));
}

bool click(const QPoint& p) {
    return QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(p.x()),
                                                         QString::number(p.y()), "click", "1"}) ==
           0;
}

} // namespace

class TstCapsuleCardsProcess : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;

private slots:
    void initTestCase() {
        _env.setPrivateFolders(_tmp.path());
        DebugLog::close();
    }

    void answerAndConfirmationCards() {
        ChannelHub hub;
        WindowState state;
        state.hotkeyChannelReady = true;
        QStringList clicks;
        hub.setHandler(QStringLiteral("kestrova/hotkey"), ChannelSide::App, this,
                       [&](const MethodCall& call, const Reply& reply) {
                           if (call.method == QLatin1String("capsule.button_click"))
                               clicks << call.arguments.toMap().value("id").toString();
                           reply(MethodResult::success());
                       });
        CapsuleLink::Options options;
        options.program = QStringLiteral(KS_DESK_EXE);
        CapsuleLink link(&hub, &state, options);
        QList<QByteArray> received;
        connect(&link, &CapsuleLink::messageReceived, this,
                [&](const QByteArray& body) { received.append(body); });
        QVERIFY(link.start());
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(R"({"cmd":"ready"})"), 20000);

        // A reply: its pill first, then the card on a click.
        link.send(R"({"cmd":"render","type":"answer","id":"1","question":"2 加 2 等于几？",)"
                  R"("text":"## 4\n\n- 二加二\n- 等于四","done":true,"duration":60})");
        std::optional<QPoint> pill;
        QTRY_VERIFY_WITH_TIMEOUT((pill = placed("340x56", 0)).has_value(), 10000);
        QCOMPARE(pill->y(), 0);
        std::optional<QPoint> card;
        for (int i = 0; i < 20 && !(card = placed("420x520", 0)); ++i) {
            QVERIFY(click(*pill + QPoint(170, 28)));
            QTest::qWait(400);
        }
        QVERIFY(card);
        QCOMPARE(card->y(), 0);
        // "继续追问" at the right end of the card's foot.
        for (int i = 0; i < 20 && clicks.isEmpty(); ++i) {
            QVERIFY(click(*card + QPoint(342, 482)));
            QTest::qWait(400);
        }
        QCOMPARE(clicks, QStringList{"answer_followup"});
        QVERIFY(received.contains(R"({"cmd":"button_click","id":"answer_followup"})"));

        // A confirmation opens the card by itself; "允许" answers it once.
        const int cards = placements("420x520");
        link.send(R"({"cmd":"render","type":"confirm","id":"5","command":"ls -l ~",)"
                  R"("description":"列出文件","seconds":60})");
        QTRY_VERIFY_WITH_TIMEOUT(placements("420x520") > cards, 10000);
        card = placed("420x520", 0);
        for (int i = 0; i < 20 && clicks.size() < 2; ++i) {
            QVERIFY(click(*card + QPoint(342, 482)));
            QTest::qWait(400);
        }
        QCOMPARE(clicks, (QStringList{"answer_followup", "confirm_allow:5"}));
        // The card folded with the answer: another click there finds nothing to answer.
        QVERIFY(click(*card + QPoint(342, 482)));
        QTest::qWait(800);
        QCOMPARE(clicks.size(), 2);
        link.stop();
    }
};

QTEST_GUILESS_MAIN(TstCapsuleCardsProcess)
#include "tst_capsule_cards_process.moc"
