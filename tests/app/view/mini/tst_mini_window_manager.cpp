/*
 * Checks MiniWindowManager's tab bookkeeping using only its public calls: opening tools and
 * function pages, activating and closing tabs, going home and going to search. Each test builds a
 * fresh Fixture, whose three callbacks record every side effect. One counts focus requests. One
 * runs each mutation and counts it as a notify. One records each guard value in milliseconds. The
 * tests can then assert exactly how many redraws, focus requests and guard changes each call
 * causes, and in what order.
 */
#include "app/core/mini_window_manager.h"

#include <QTest>

using namespace ks;

class TstMiniWindowManager : public QObject {
    Q_OBJECT

    struct Fixture {
        int notifies = 0;
        int focusRequests = 0;
        QList<int> guards;
        // The mutation callback must call m() itself, because the manager's change only takes
        // effect then; notifies is counted after the change has been applied.
        MiniWindowManager manager{[this] { ++focusRequests; },
                                  [this](const MiniWindowManager::Mutation& m) {
                                      m();
                                      ++notifies;
                                  },
                                  [this](int ms) {
                                      guards.append(ms);
                                  }};
        QStringList ids() const {
            QStringList out;
            for (const MiniWindowTab& t : manager.tabs())
                out.append(t.id);
            return out;
        }
    };

private slots:
    // A repeated key reuses tab t1 but still counts as a navigation: the test expects two notifies
    // and two guard entries of 600000.
    void openingTheSameToolTwiceKeepsOneTab() {
        Fixture f;
        f.manager.goTool("toolJsonFmt");
        f.manager.goTool("toolJsonFmt");
        QCOMPARE(f.ids(), QStringList{"t1"});
        QCOMPARE(f.manager.tag(), QString("toolJsonFmt"));
        QCOMPARE(f.manager.view(), WView::tool);
        QCOMPARE(f.guards, (QList<int>{600000, 600000}));
        QCOMPARE(f.notifies, 2);
    }

    // The same key "settings" opened by goTool and by goFunc gives two tabs, so a tab is told
    // apart by its kind as well as its key. Activating t1 switches the view back to tool.
    void toolAndFunctionPageWithOneKeyAreDifferentTabs() {
        Fixture f;
        f.manager.goTool("settings");
        f.manager.goFunc("settings");
        QCOMPARE(f.ids(), (QStringList{"t1", "t2"}));
        QCOMPARE(f.manager.view(), WView::func);
        f.manager.activateTab("t1");
        QCOMPARE(f.manager.view(), WView::tool);
        QCOMPARE(f.manager.activeId(), QString("t1"));
    }

    void closingTabsPicksTheNeighbour() {
        Fixture f;
        f.manager.goTool("A");
        f.manager.goTool("B");
        f.manager.goFunc("C");
        QCOMPARE(f.ids(), (QStringList{"t1", "t2", "t3"}));
        // The closed tab t3 was active and last, so the tab before it (t2) becomes active, along
        // with its tool view.
        f.manager.closeTab("t3");
        QCOMPARE(f.manager.activeId(), QString("t2"));
        QCOMPARE(f.manager.view(), WView::tool);
        // t2 is active, so closing t1 must cost exactly one notify and no guard call. guards is
        // cleared first, so the isEmpty check sees only this close.
        const int before = f.notifies;
        f.guards.clear();
        f.manager.closeTab("t1");
        QCOMPARE(f.manager.activeId(), QString("t2"));
        QCOMPARE(f.notifies, before + 1); // redraw only
        QVERIFY(f.guards.isEmpty());
        QCOMPARE(f.ids(), QStringList{"t2"});
    }

    void closingTheMiddleActiveTabActivatesTheOneAfterIt() {
        Fixture f;
        f.manager.goTool("A");
        f.manager.goFunc("B");
        f.manager.goTool("C");
        f.manager.activateTab("t2");
        // With t2 active among t1..t3, closing it activates t3, the tab after it, rather than t1.
        f.manager.closeActiveTab();
        QCOMPARE(f.manager.activeId(), QString("t3"));
        QCOMPARE(f.manager.view(), WView::tool);
    }

    void closingTheOnlyTabGoesHomeWithoutFocus() {
        Fixture f;
        f.manager.goTool("A");
        f.guards.clear();
        f.manager.closeTab("t1");
        // Closing the last tab lands on home with no active tab and no tag, and sets a guard of 0.
        // Unlike goHome, it makes no focus request.
        QCOMPARE(f.manager.view(), WView::home);
        QVERIFY(!f.manager.activeTab());
        QVERIFY(!f.manager.hasTag());
        QCOMPARE(f.guards, QList<int>{0});
        QCOMPARE(f.focusRequests, 0);
    }

    void goHomeClearsEverythingAndFocusesButNeverReusesIds() {
        Fixture f;
        f.manager.goTool("A");
        f.manager.goTool("B");
        f.manager.goFunc("skills");
        f.guards.clear();
        f.manager.goHome();
        QVERIFY(f.manager.tabs().isEmpty());
        QCOMPARE(f.manager.tag(), QString());
        QCOMPARE(f.manager.view(), WView::home);
        QCOMPARE(f.guards, QList<int>{0});
        QCOMPARE(f.focusRequests, 1);
        // Ids keep counting after goHome: t1..t3 were already used, so the next tab is t4.
        f.manager.goTool("A");
        QCOMPARE(f.ids(), QStringList{"t4"});
    }

    void searchKeepsTabsAndDropsTheGuard() {
        Fixture f;
        f.manager.goTool("A");
        f.manager.goSearch();
        QCOMPARE(f.manager.view(), WView::search);
        QVERIFY(f.manager.hasTag());
        // Search keeps the tab and its tag but sets the guard to 0, which is the last value
        // recorded.
        QCOMPARE(f.guards.last(), 0);
    }

    void unknownIdsAndNoTabsDoNothing() {
        Fixture f;
        // With no tabs and an unknown id t9, none of these calls notifies, and the view stays
        // home.
        f.manager.closeActiveTab();
        f.manager.activateTab("t9");
        f.manager.closeTab("t9");
        QCOMPARE(f.notifies, 0);
        QCOMPARE(f.manager.view(), WView::home);
    }
};

// Only a core application object is created; the manager and its callbacks need no GUI.
QTEST_GUILESS_MAIN(TstMiniWindowManager)
#include "tst_mini_window_manager.moc"
