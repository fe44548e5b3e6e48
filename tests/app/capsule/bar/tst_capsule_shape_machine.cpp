// The capsule bar's shapes and their transitions with scriptable window operations and time
// moved by hand: the window's first placement, the order of resizes and displays, the corner
// morph, hover, press and timed reverts, and the change signals the view draws from.
#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_radius_morph.h"
#include "app/capsule/bar/capsule_shape_machine.h"
#include "capsule_bar_rig.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace ks;

class TstCapsuleShapeMachine : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CapsuleBarRig> _bar;

    // The machine started with its window placed; `from` is where it rests, with its corners
    // settled, `busy` whether a task runs.
    test::CapsuleBarRig& bar(const QString& from = QStringLiteral("line"), bool busy = false) {
        _bar = std::make_unique<test::CapsuleBarRig>();
        if (busy)
            _bar->content.apply(capsule_cmd::Executing{});
        _bar->shapes.start();
        _bar->advance(0);
        if (from == QLatin1String("pill")) {
            _bar->shapes._setShape(CapsuleShape::pill);
            _bar->advance(CapsuleRadiusMorph::kDurationMs);
        }
        _bar->ops.calls.clear();
        return *_bar;
    }

private slots:
    void cleanup() { _bar.reset(); }

    void startPlacesTheLineAtTheTopCentreAndShows() {
        auto b = std::make_unique<test::CapsuleBarRig>();
        b->shapes.start();
        // After the first frame, not before.
        QVERIFY(b->ops.calls.isEmpty());
        b->advance(0);
        QCOMPARE(b->ops.calls, (QStringList{"size 138x23", "topCenter", "centerX", "show"}));
        QCOMPARE(b->shape(), QStringLiteral("line"));
        QVERIFY(b->shapes.breathingRunning());
        QVERIFY(!b->shapes.flowRunning());
        // From now on resizes keep the window centred at the top edge.
        b->shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b->ops.calls.last(), QStringLiteral("bounds 790,0 340x56"));
        QVERIFY(b->traces.contains("applyWindowSize target=340.0x56.0"));
    }

    void failedWindowSetUpIsTracedAndStillShows() {
        test::CapsuleBarRig b;
        b.ops.hold = true;
        b.shapes.start();
        b.advance(0);
        b.ops.release(QStringLiteral("boom"));
        QCOMPARE(b.ops.calls, (QStringList{"size 138x23", "show"}));
        QVERIFY(b.traces.contains("initState err=boom"));
        // Without a known centre a resize goes through size + top centre.
        b.ops.hold = false;
        b.shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b.ops.calls.mid(2), (QStringList{"size 340x56", "topCenter"}));
    }

    // A timer object deleted while its callback is pending: the callback finds it cancelled
    // (and must not read the deleted object); a live timer beside it still fires once.
    void aDeletedTimerNeverFires() {
        test::ManualTimerSource timers;
        QObject context;
        int goneFired = 0;
        int keptFired = 0;
        auto gone = std::make_unique<CancellableTimer>(&timers, &context);
        CancellableTimer kept(&timers, &context);
        gone->start(100, [&] { ++goneFired; });
        kept.start(100, [&] { ++keptFired; });
        gone.reset();
        timers.advanceTo(200);
        QCOMPARE(goneFired, 0);
        QCOMPARE(keptFired, 1);
        QVERIFY(!kept.isPending());
    }

    // One event from a resting shape: where it ends, which window operations it takes, the
    // animations it leaves running and whether the pill plays its entrance.
    void transitions_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("windowOps");
        QTest::addColumn<bool>("flow");
        QTest::addColumn<bool>("breathing");
        QTest::addColumn<int>("entrances");
        QTest::addColumn<bool>("hovered");
        const QStringList toPill{"bounds 790,0 340x56"};
        const QStringList toLine{"bounds 891,0 138x23"};
        const QStringList none;
        QTest::newRow("line, pill requested") << "line" << false << "pill"
                                              << "pill" << toPill << false << false << 1 << false;
        QTest::newRow("line, pill requested while busy")
            << "line" << true << "pill"
            << "pill" << toPill << true << false << 1 << false;
        // The first resize after the placement sends the line's size again, now as bounds.
        QTest::newRow("line, line requested") << "line" << false << "line"
                                              << "line" << toLine << false << true << 0 << false;
        QTest::newRow("pill, pill requested") << "pill" << false << "pill"
                                              << "pill" << none << false << false << 0 << false;
        QTest::newRow("pill, line requested") << "pill" << false << "line"
                                              << "line" << toLine << false << true << 0 << false;
        QTest::newRow("busy pill, line requested")
            << "pill" << true << "line"
            << "line" << toLine << false << true << 0 << false;
        QTest::newRow("line, hovered long enough")
            << "line" << false << "hover"
            << "pill" << toPill << false << false << 1 << true;
        QTest::newRow("line, hovered too briefly") << "line" << false << "brief hover"
                                                   << "line" << none << false << true << 0 << false;
        QTest::newRow("line, hovered and left")
            << "line" << false << "hover and leave"
            << "line" << (toPill + toLine) << false << true << 1 << false;
        QTest::newRow("pill, hovered") << "pill" << false << "hover"
                                       << "pill" << none << false << false << 0 << true;
        QTest::newRow("pill, hovered and left") << "pill" << false << "hover and leave"
                                                << "pill" << none << false << false << 0 << false;
        QTest::newRow("pill, pressed") << "pill" << false << "press"
                                       << "line" << toLine << false << true << 0 << false;
        QTest::newRow("line, pressed") << "line" << false << "press"
                                       << "line" << none << false << true << 0 << false;
        QTest::newRow("pill, revert due") << "pill" << false << "revert"
                                          << "line" << toLine << false << true << 0 << false;
        QTest::newRow("line, revert due") << "line" << false << "revert"
                                          << "line" << none << false << true << 0 << false;
    }
    void transitions() {
        QFETCH(QString, from);
        QFETCH(bool, busy);
        QFETCH(QString, event);
        QFETCH(QString, to);
        QFETCH(QStringList, windowOps);
        QFETCH(bool, flow);
        QFETCH(bool, breathing);
        QFETCH(int, entrances);
        QFETCH(bool, hovered);
        test::CapsuleBarRig& b = bar(from, busy);
        QSignalSpy entrance(&b.shapes, &CapsuleShapeMachine::entranceRequested);
        const int serial = b.shapes.entranceSerial();
        auto& s = b.shapes;
        if (event == QLatin1String("pill")) {
            s._setShape(CapsuleShape::pill);
        } else if (event == QLatin1String("line")) {
            s._setShape(CapsuleShape::line);
        } else if (event == QLatin1String("hover")) {
            s.pointerEntered();
            b.advance(CapsuleShapeMachine::kHoverOpenMs);
        } else if (event == QLatin1String("brief hover")) {
            s.pointerEntered();
            b.advance(CapsuleShapeMachine::kHoverOpenMs - 1);
            s.pointerExited();
            b.advance(1000);
        } else if (event == QLatin1String("hover and leave")) {
            s.pointerEntered();
            b.advance(CapsuleShapeMachine::kHoverOpenMs);
            s.pointerExited();
            b.advance(CapsuleShapeMachine::kHoverCloseMs - 1);
            QCOMPARE(s.shape(), s.hoverExpanded() ? QStringLiteral("pill") : from);
            b.advance(1);
        } else if (event == QLatin1String("press")) {
            s.pressedOnPill();
        } else if (event == QLatin1String("revert")) {
            s._autoRevert(3);
            QCOMPARE(s.pendingRevertCount(), 1);
            b.advance(2999);
            QCOMPARE(s.shape(), from);
            b.advance(1);
            QCOMPARE(s.pendingRevertCount(), 0);
        } else {
            QFAIL("unknown event");
        }
        b.advance(CapsuleRadiusMorph::kDurationMs);
        QCOMPARE(s.shape(), to);
        QCOMPARE(s.isPill(), to == QLatin1String("pill"));
        QCOMPARE(b.ops.calls, windowOps);
        QCOMPARE(s.flowRunning(), flow);
        QCOMPARE(s.breathingRunning(), breathing);
        QCOMPARE(entrance.count(), entrances);
        QCOMPARE(s.entranceSerial(), serial + entrances);
        QCOMPARE(s.hovered(), hovered);
        QVERIFY(s.windowQueue().idle());
        const CapsuleRadii radii = capsuleShapeGeometry(s.displayedShape()).radii;
        QCOMPARE(s.radiusTop(), radii.top);
        QCOMPARE(s.radiusBottom(), radii.bottom);
    }

    // Any shape change cancels the pending reverts and the hover timer.
    void aShapeChangeCancelsTimers() {
        test::CapsuleBarRig& b = bar("pill");
        b.shapes._autoRevert(5);
        b.shapes._autoRevert(8);
        b.shapes.pointerEntered();
        QCOMPARE(b.shapes.pendingRevertCount(), 2);
        b.shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b.shapes.pendingRevertCount(), 0);
        b.advance(10000);
        QCOMPARE(b.shape(), QStringLiteral("pill"));
        QVERIFY(!b.shapes.hovered());
    }

    // A timed fold that comes due while the pointer rests on the pill waits for the pointer,
    // then folds kHeldRevertMs after it leaves; a new shape meanwhile forgets the held fold.
    void aFoldDueUnderThePointerWaitsForItToLeave_data() {
        QTest::addColumn<bool>("reshaped");
        QTest::newRow("left alone") << false;
        QTest::newRow("a new outcome came") << true;
    }
    void aFoldDueUnderThePointerWaitsForItToLeave() {
        QFETCH(bool, reshaped);
        test::CapsuleBarRig& b = bar("pill");
        b.shapes._autoRevert(3);
        b.advance(1000);
        b.shapes.pointerEntered();
        b.advance(CapsuleShapeMachine::kHoverOpenMs);
        QVERIFY(b.shapes.hovered());
        b.advance(60000);
        QCOMPARE(b.shape(), QStringLiteral("pill"));
        if (reshaped)
            b.shapes._setShape(CapsuleShape::pill);
        b.shapes.pointerExited();
        b.advance(CapsuleShapeMachine::kHoverCloseMs);
        QVERIFY(!b.shapes.hovered());
        b.advance(CapsuleShapeMachine::kHeldRevertMs - 1);
        QCOMPARE(b.shape(), QStringLiteral("pill"));
        b.advance(1 + CapsuleRadiusMorph::kDurationMs);
        QCOMPARE(b.shape(), reshaped ? QStringLiteral("pill") : QStringLiteral("line"));
    }

    // Growing: resize first, then show the pill, bottom corners 11 -> 21 over 680 ms.
    void growingResizesFirstAndMorphs() {
        test::CapsuleBarRig& b = bar();
        b.ops.hold = true;
        b.shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b.ops.calls, QStringList{"bounds 790,0 340x56"});
        QCOMPARE(b.shape(), QStringLiteral("line"));
        QCOMPARE(b.shapes.radiusBottom(), 11.0);
        b.ops.release();
        QCOMPARE(b.shape(), QStringLiteral("pill"));
        QCOMPARE(b.shapes.radiusBottom(), 11.0);
        b.advance(336);
        const double mid = b.shapes.radiusBottom();
        const double expected = 11 + 10 * CapsuleRadiusMorph::curve(true, 336.0 / 680);
        QVERIFY2(qAbs(mid - expected) < 1e-9, qPrintable(QString::number(mid)));
        QVERIFY(mid > 11 && mid < 21.5);
        QCOMPARE(b.shapes.radiusTop(), 6.0);
        b.advance(680 - 336);
        QCOMPARE(b.shapes.radiusBottom(), 21.0);
        // The completed morph re-applies the target size: the same size, so nothing is sent.
        QCOMPARE(b.ops.calls.size(), 1);
    }

    // Shrinking: the line first, then the window, corners straight to the line's.
    void shrinkingShowsTheLineFirst() {
        test::CapsuleBarRig& b = bar("pill");
        b.ops.hold = true;
        b.shapes._setShape(CapsuleShape::line);
        QCOMPARE(b.shape(), QStringLiteral("line"));
        QCOMPARE(b.ops.calls, QStringList{"bounds 891,0 138x23"});
        b.ops.release();
        QCOMPARE(b.shapes.radiusBottom(), 11.0);
        // And the next growth morphs from 11 again.
        b.ops.hold = false;
        b.shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b.shapes.radiusBottom(), 11.0);
        b.advance(680);
        QCOMPARE(b.shapes.radiusBottom(), 21.0);
    }

    // An overtaken request does not switch the display; operations keep their order.
    void anOvertakenRequestDoesNotSwitchTheDisplay() {
        test::CapsuleBarRig& b = bar();
        b.ops.hold = true;
        b.shapes._setShape(CapsuleShape::pill);
        b.shapes._setShape(CapsuleShape::line);
        QCOMPARE(b.shape(), QStringLiteral("line"));
        b.ops.release();
        QCOMPARE(b.shape(), QStringLiteral("line"));
        QCOMPARE(b.ops.calls, (QStringList{"bounds 790,0 340x56", "bounds 891,0 138x23"}));
        b.ops.release();
        QCOMPARE(b.shape(), QStringLiteral("line"));
        QVERIFY(b.shapes.windowQueue().idle());
    }

    // A shape that folds to the line takes the outcome off the pill with it.
    void foldingToTheLineEndsTheOutcome() {
        test::CapsuleBarRig& b = bar("pill");
        b.content.apply(capsule_cmd::Outcome{true, {}});
        QCOMPARE(b.content.pillContent(), QStringLiteral("status"));
        b.shapes._setShape(CapsuleShape::pill);
        QCOMPARE(b.content.pillContent(), QStringLiteral("status"));
        b.shapes._setShape(CapsuleShape::line);
        QCOMPARE(b.content.pillContent(), QStringLiteral("overview"));
    }

    // Each property has its own signal, sent when its value changes and only then.
    void eachPropertyAnnouncesItsOwnChange() {
        test::CapsuleBarRig& b = bar();
        CapsuleShapeMachine& s = b.shapes;
        QSignalSpy shape(&s, &CapsuleShapeMachine::shapeChanged);
        QSignalSpy isPill(&s, &CapsuleShapeMachine::isPillChanged);
        QSignalSpy hovered(&s, &CapsuleShapeMachine::hoveredChanged);
        QSignalSpy top(&s, &CapsuleShapeMachine::radiusTopChanged);
        QSignalSpy bottom(&s, &CapsuleShapeMachine::radiusBottomChanged);
        QSignalSpy flow(&s, &CapsuleShapeMachine::flowRunningChanged);
        QSignalSpy breathing(&s, &CapsuleShapeMachine::breathingRunningChanged);
        s.pointerEntered();
        b.advance(CapsuleShapeMachine::kHoverOpenMs);
        QCOMPARE(hovered.count(), 1);
        QCOMPARE(shape.count(), 1);
        QCOMPARE(isPill.count(), 1);
        QCOMPARE(breathing.count(), 1);
        QCOMPARE(flow.count(), 0);
        b.advance(CapsuleRadiusMorph::kDurationMs);
        // The pill's top corners are the line's: only the bottom ones move.
        QCOMPARE(top.count(), 0);
        QVERIFY(bottom.count() > 1);
        const int bottomMoves = bottom.count();
        s.pointerEntered();
        b.advance(CapsuleShapeMachine::kHoverOpenMs);
        QCOMPARE(hovered.count(), 1);
        QCOMPARE(shape.count(), 1);
        QCOMPARE(bottom.count(), bottomMoves);
    }
};

QTEST_GUILESS_MAIN(TstCapsuleShapeMachine)
#include "tst_capsule_shape_machine.moc"
