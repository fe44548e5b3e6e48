#include "app/core/log/ui_error_hub.h"
#include "app/view/error_boundary.h"
#include "app/view/splash_controller.h"
#include "support/manual_timer_source.h"

#include <QSignalSpy>
#include <QTest>

using namespace ks;

class TstSplash : public QObject {
    Q_OBJECT
private slots:
    void timeline_data() {
        QTest::addColumn<int>("tapAt"); // -1: no tap
        QTest::addColumn<int>("fadeAt");
        QTest::newRow("untouched") << -1 << 900;
        QTest::newRow("tap at 100 ms") << 100 << 100;
        QTest::newRow("tap after fade") << 1000 << 900;
    }
    void timeline() {
        QFETCH(int, tapAt);
        QFETCH(int, fadeAt);
        test::ManualTimerSource clock;
        SplashController splash;
        splash.setTimerSource(&clock);
        QSignalSpy done(&splash, &SplashController::done);
        splash.start();
        for (int t = 0; t <= 1500; t += 50) {
            clock.advanceTo(t);
            if (t == tapAt)
                splash.tap();
            QCOMPARE(splash.fadingOut(), t >= fadeAt);
            // A tap never brings the end forward: done fires at 1400 ms exactly once.
            QCOMPARE(done.count(), t >= 1400 ? 1 : 0);
        }
        splash.start(); // a second "first show" changes nothing
        clock.advanceTo(5000);
        QCOMPARE(done.count(), 1);
    }

    // Two splashes on one clock, one deleted while its timers are pending: the live one still
    // runs to its end, the deleted one's timers are dropped without touching it (the
    // sanitizers would see a use after free) and nothing of it is ever reported.
    void timersAfterSplashIsGoneDoNothing() {
        test::ManualTimerSource clock;
        auto* gone = new SplashController;
        gone->setTimerSource(&clock);
        SplashController kept;
        kept.setTimerSource(&clock);
        QObject receiver;
        int goneDone = 0;
        int keptDone = 0;
        connect(gone, &SplashController::done, &receiver, [&] { ++goneDone; });
        connect(&kept, &SplashController::done, &receiver, [&] { ++keptDone; });
        gone->start();
        const int scheduledByOne = clock.pendingCount();
        QVERIFY(scheduledByOne > 0);
        kept.start();
        QCOMPARE(clock.pendingCount(), 2 * scheduledByOne);
        delete gone;
        clock.advanceTo(2000);
        QCOMPARE(clock.pendingCount(), 0);
        QCOMPARE(keptDone, 1);
        QVERIFY(kept.fadingOut());
        QCOMPARE(goneDone, 0);
    }

    void constants() {
        QCOMPARE(SplashController::kFadeInMs, 150);
        QCOMPARE(SplashController::kFadeOutMs, 500);
    }

    void errorBoundaryKeepsFirstErrorWhileOnScreen() {
        ErrorBoundaryState boundary;
        boundary.setOnScreen(false);
        UiErrorHub::report("while hidden");
        QVERIFY(!boundary.hasError());
        boundary.setOnScreen(true);
        UiErrorHub::report("first");
        UiErrorHub::report("second");
        QVERIFY(boundary.hasError());
        QCOMPARE(boundary.errorText(), QString("first"));
        boundary.retry();
        QVERIFY(!boundary.hasError());
        UiErrorHub::report("third");
        QCOMPARE(boundary.errorText(), QString("third"));
    }
};

QTEST_GUILESS_MAIN(TstSplash)
#include "tst_splash.moc"
