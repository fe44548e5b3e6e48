/*
 * Exercises StreamSubscriber, which keeps an ordered list of handlers per message name, each tied
 * to an owner object and either a member function or a string key with a callable. on() appends an
 * entry, dispatch() runs every entry for one name with the same parameters, and off() takes one
 * matching entry away. The tests fix the run order, how duplicates behave, what a throwing handler
 * does to the rest of a dispatch, and removal from inside a handler or by deleting the owner.
 */
#include "app/core/backend/stream_subscriber.h"

#include <QTest>
#include <stdexcept>

using namespace ks;

namespace {

// A handler owner with two distinct operations.
class Listener : public QObject {
public:
    // Both fields must be set before any handler runs, because log is dereferenced without a
    // check; each entry reads as name, operation and the "v" parameter.
    QStringList* log = nullptr;
    QString name;
    void first(const QVariantMap& p) { *log << name + ".first:" + p.value("v").toString(); }
    void second(const QVariantMap& p) { *log << name + ".second:" + p.value("v").toString(); }
    // Throws instead of logging, so the log shows which later handlers were skipped.
    void fails(const QVariantMap&) { throw std::runtime_error("handler broke"); }
};

} // namespace

class TstStreamSubscriber : public QObject {
    Q_OBJECT

private slots:
    void dispatchRunsHandlersInRegistrationOrderWithTheSameParams() {
        StreamSubscriber s;
        QStringList log;
        Listener a, b;
        a.log = b.log = &log;
        a.name = "a";
        b.name = "b";
        s.on("m", &b, &Listener::second);
        s.on("m", &a, &Listener::first);
        s.on("other", &a, &Listener::second);
        s.dispatch("m", {{"v", 7}});
        // Order follows the on() calls, not the objects: b was registered first, so it runs first,
        // and the handler for "other" stays silent.
        QCOMPARE(log, QStringList({"b.second:7", "a.first:7"}));
        log.clear();
        s.dispatch("nobody", {{"v", 1}});
        QVERIFY(log.isEmpty());
    }

    void sameHandlerTwiceRunsTwiceAndOffRemovesOneOccurrence() {
        StreamSubscriber s;
        QStringList log;
        Listener a;
        a.log = &log;
        a.name = "a";
        s.on("m", &a, &Listener::first);
        s.on("m", &a, &Listener::second);
        s.on("m", &a, &Listener::first);
        s.dispatch("m", {{"v", 1}});
        QCOMPARE(log, QStringList({"a.first:1", "a.second:1", "a.first:1"}));

        log.clear();
        // Of the two first entries the earlier one goes, so the remaining order is second, then
        // first.
        s.off("m", &a, &Listener::first);
        s.dispatch("m", {{"v", 2}});
        QCOMPARE(log, QStringList({"a.second:2", "a.first:2"}));

        // Another operation of the same object, another object, another method: no effect.
        Listener b;
        s.off("m", &b, &Listener::second);
        s.off("x", &a, &Listener::second);
        // A wrong owner or a wrong name matches nothing, so both entries remain.
        QCOMPARE(s.handlerCount("m"), 2);
        s.off("m", &a, &Listener::second);
        s.off("m", &a, &Listener::first);
        QCOMPARE(s.handlerCount("m"), 0);
    }

    void throwingHandlerStopsThatDispatchOnly() {
        StreamSubscriber s;
        QStringList log;
        Listener a;
        a.log = &log;
        a.name = "a";
        s.on("m", &a, &Listener::first);
        s.on("m", &a, &Listener::fails);
        s.on("m", &a, &Listener::second);
        s.dispatch("m", {{"v", 1}});
        // fails throws, so second never runs, yet dispatch returns normally.
        QCOMPARE(log, QStringList({"a.first:1"}));
        s.dispatch("m", {{"v", 2}});
        // The next dispatch starts again from the top, and fails still stops it before second.
        QCOMPARE(log, QStringList({"a.first:1", "a.first:2"}));
    }

    void handlerMayUnregisterDuringDispatchAndDeadOwnersAreSkipped() {
        StreamSubscriber s;
        QStringList log;
        auto* gone = new Listener;
        gone->log = &log;
        gone->name = "gone";
        Listener a;
        a.log = &log;
        a.name = "a";
        s.on("m", &a, "self-removing", [&](const QVariantMap&) {
            log << "removing";
            s.off("m", &a, "self-removing");
        });
        s.on("m", gone, &Listener::first);
        s.on("m", &a, &Listener::second);
        // The owner is deleted while its entry is still registered, so dispatch must not call into
        // it.
        delete gone;
        s.dispatch("m", {{"v", 3}});
        QCOMPARE(log, QStringList({"removing", "a.second:3"}));
        QCOMPARE(s.handlerCount("m"), 2);
    }
};

QTEST_GUILESS_MAIN(TstStreamSubscriber)
#include "tst_stream_subscriber.moc"
