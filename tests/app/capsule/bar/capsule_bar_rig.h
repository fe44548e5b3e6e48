#pragma once

// The capsule bar's parts built the way the capsule process's owner builds them, with
// scriptable window operations, time moved by hand and a fixed local time.
#include "app/capsule/bar/capsule_content.h"
#include "app/capsule/bar/capsule_process_shell_model.h"
#include "app/capsule/bar/capsule_shape_machine.h"
#include "app/capsule/bar/capsule_window_ops.h"
#include "app/l10n/strings.h"
#include "support/manual_timer_source.h"

#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <deque>

namespace ks::test {

// Records every window operation; answers at once, or holds the answers until told.
class FakeWindowOps final : public CapsuleWindowOps {
public:
    QStringList calls;
    bool hold = false;
    double centerX = 960;
    std::deque<Done> held;

    void setWindowSize(double w, double h, Done done) override {
        calls << QStringLiteral("size %1x%2").arg(w).arg(h);
        answer(std::move(done));
    }
    void setTopCenter(Done done) override {
        calls << QStringLiteral("topCenter");
        answer(std::move(done));
    }
    void setWindowBounds(double x, double y, double w, double h, Done done) override {
        calls << QStringLiteral("bounds %1,%2 %3x%4").arg(x).arg(y).arg(w).arg(h);
        answer(std::move(done));
    }
    void readCenterX(std::function<void(double, const QString&)> done) override {
        calls << QStringLiteral("centerX");
        done(centerX, {});
    }
    void show(Done done) override {
        calls << QStringLiteral("show");
        done({});
    }
    // Answers the oldest held operation.
    void release(const QString& error = {}) {
        QVERIFY(!held.empty());
        Done d = std::move(held.front());
        held.pop_front();
        d(error);
    }

private:
    void answer(Done done) {
        if (hold)
            held.push_back(std::move(done));
        else
            done({});
    }
};

// Members in the owner's start-up order; they go in reverse.
struct CapsuleBarRig {
    ManualTimerSource timers;
    FakeWindowOps ops;
    bool weatherOn = true;
    QDateTime now{QDate(2024, 3, 4), QTime(9, 5)};
    QStringList traces;
    SZh texts;
    CapsuleContent content{texts, [this] { return now; },
                           [this] {
                               return weatherOn;
                           }};
    CapsuleShapeMachine shapes{content, ops, timers, [this] { return qint64(timers.now()); },
                               [this](const QString& t) {
                                   traces << t;
                               }};
    CapsuleProcessShellModel model;

    explicit CapsuleBarRig(PipeService* pipe = nullptr)
        : model(content, shapes, pipe, [this](const QString& t) { traces << t; }) {}

    // Starts the bar and lets the window be placed.
    void start() {
        model.start();
        advance(0);
    }
    void advance(int ms) { timers.advanceTo(timers.now() + ms); }
    QString shape() const { return shapes.shape(); }
};

} // namespace ks::test
