/*
 * Drives a Frecency launch history with a fake clock and a temporary folder. It checks how
 * recorded launches lift results for a query, how they fade with age, how they survive a reload,
 * and how damaged or unwritable files are handled. Stores come from store(), whose clock reads the
 * shared _now, so moving _now ages every recorded launch without waiting. ranked() adds
 * Frecency::boosts to Matcher scores the way a result list would, so the ordering tests see
 * history and text match together. init() empties the temporary folder before every test, so each
 * test starts with no history file and no history folder.
 */
#include "app/core/match/frecency.h"
#include "app/core/match/matcher.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace ks;

namespace {

// One day in milliseconds, the unit the fake clock counts in; adding 7 * kDay moves _now a week
// ahead.
constexpr qint64 kDay = 24LL * 3600 * 1000;
// Fixed starting clock value, so decay results never depend on the real time of the run.
constexpr qint64 kStart = 1765000000000LL;

// The candidate names for ranked(); their order here breaks ties, because the sort below is
// stable.
const QStringList kNames = {"Chromium",  "Google Chrome", "Firefox",    "翻译",
                            "JSON 校验", "JSON 格式化",   "重命名工具", "Calculator"};

// Match score plus launch history, the way a result list is ordered.
QStringList ranked(const QString& query, const Frecency& frecency) {
    Matcher matcher;
    matcher.setQuery(query);
    // Boosts are fetched once per query and then looked up per name; a name with no history gets 0
    // from value().
    const QHash<QString, int> boosts = frecency.boosts(query);
    QList<std::pair<int, QString>> hits;
    for (const QString& name : kNames) {
        if (const auto match = matcher.match(name))
            hits.append({match->score + boosts.value(name), name});
    }
    // Stable, so names with equal totals stay in kNames order; without that the tie order is
    // unspecified and the first-place checks could flip.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList result;
    for (const auto& hit : hits)
        result.append(hit.second);
    return result;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

} // namespace

class TstFrecency : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    qint64 _now = kStart;
    // Kept one folder down, so the store itself must create history/ on its first write, since
    // init() removes that folder.
    QString path() const { return _dir.filePath(QStringLiteral("history/launches.json")); }
    // Each call builds a new store on the same file; the lambda reads _now when it is called, so a
    // later change to _now also moves the clock of stores already built.
    Frecency store() {
        return Frecency(path(), [this] { return _now; });
    }

private slots:
    // QTemporaryDir lives as long as the test object, so before every test function its contents
    // are wiped, its root is recreated and the clock is reset, which keeps the tests independent.
    void init() {
        QVERIFY(_dir.isValid());
        QDir(_dir.path()).removeRecursively();
        QDir().mkpath(_dir.path());
        _now = kStart;
    }

    void chosenLastWeekComesFirstToday() {
        Frecency history = store();
        history.load();
        // Before any launch, the text match alone puts 重命名工具 first for ch; the launch recorded
        // next must be strong enough, even a week later, to lift Google Chrome above it.
        QCOMPARE(ranked("ch", history).value(0), QStringLiteral("重命名工具"));
        QVERIFY(history.record(u"ch", "Google Chrome"));
        _now += 7 * kDay;
        QCOMPARE(ranked("ch", history).value(0), QStringLiteral("Google Chrome"));
        // Typed further than before: the launch still counts, less.
        QVERIFY(history.boost(u"chr", "Google Chrome") > 0);
        QVERIFY(history.boost(u"chr", "Google Chrome") < history.boost(u"ch", "Google Chrome"));
        // A query the launch never started with: only the faint whole-history share.
        QVERIFY(history.boost(u"go", "Google Chrome") < history.boost(u"chr", "Google Chrome"));
    }

    void orderFollowsFrequencyAndAge_data() {
        QTest::addColumn<int>("oldLaunches");
        QTest::addColumn<int>("oldAgeDays");
        QTest::addColumn<int>("newLaunches");
        QTest::addColumn<int>("newAgeDays");
        QTest::addColumn<QString>("first");
        // Firefox launched long ago, 翻译 lately, both for "f".
        QTest::newRow("many old lose to few new") << 10 << 90 << 2 << 1 << "翻译";
        QTest::newRow("many lately win") << 10 << 3 << 2 << 1 << "Firefox";
        QTest::newRow("same age: more wins") << 20 << 5 << 1 << 5 << "Firefox";
        QTest::newRow("same count: newer wins") << 3 << 30 << 3 << 2 << "翻译";
    }
    // Firefox gets its launches oldAgeDays before today and 翻译 gets its launches newAgeDays
    // before; today sits 100 days past kStart. Under the 14-day halving that
    // historySurvivesARestart checks, the first row gives Firefox about 10 × 0.012 = 0.12 against
    // 2 × 0.95 = 1.9 for 翻译.
    void orderFollowsFrequencyAndAge() {
        QFETCH(int, oldLaunches);
        QFETCH(int, oldAgeDays);
        QFETCH(int, newLaunches);
        QFETCH(int, newAgeDays);
        QFETCH(QString, first);
        Frecency history = store();
        history.load();
        const qint64 today = kStart + 100 * kDay;
        _now = today - oldAgeDays * kDay;
        for (int i = 0; i < oldLaunches; ++i)
            QVERIFY(history.record(u"f", "Firefox"));
        _now = today - newAgeDays * kDay;
        for (int i = 0; i < newLaunches; ++i)
            QVERIFY(history.record(u"f", "翻译"));
        _now = today;
        const QStringList order = ranked("f", history);
        QCOMPARE(order.value(0), first);
    }

    void frequentToolOutranksNeverOpened() {
        Frecency history = store();
        history.load();
        QCOMPARE(ranked("json", history).mid(0, 2), QStringList({"JSON 校验", "JSON 格式化"}));
        // Launched 20 times under gsh and never under json, so the lift for json comes only from
        // the whole-history share. It must still be enough to pass JSON 校验, which wins on text
        // alone.
        for (int i = 0; i < 20; ++i)
            QVERIFY(history.record(u"gsh", "JSON 格式化"));
        QCOMPARE(ranked("json", history).mid(0, 2), QStringList({"JSON 格式化", "JSON 校验"}));
    }

    void historySurvivesARestart() {
        {
            Frecency history = store();
            history.load();
            // A padded, mixed-case query; it is kept trimmed and folded, so it lands on the same
            // key as jidu below, giving 2 entries in all.
            QVERIFY(history.record(u"  JiDu ", "file:/home/u/季度报告.docx"));
            _now += kDay;
            QVERIFY(history.record(u"jidu", "file:/home/u/季度报告.docx"));
            QVERIFY(history.record(u"w", "app:word"));
        }
        _now += 3 * kDay;
        Frecency reloaded = store();
        reloaded.load();
        QCOMPARE(reloaded.size(), 2); // the query is kept folded and trimmed
        QCOMPARE(reloaded.error(), QString());
        // The launches happen at kStart and at kStart + 1 day and are read at kStart + 4 days, so
        // they are 4 and 3 days old; halved per 14 days, that gives about 0.820 + 0.862 = 1.682.
        const double expected = std::exp2(-3.0 / 14) + std::exp2(-4.0 / 14);
        QVERIFY(qAbs(reloaded.frecency(u"jidu", "file:/home/u/季度报告.docx") - expected) < 1e-9);
        QVERIFY(qAbs(reloaded.frecency(u"w", "app:word") - std::exp2(-3.0 / 14)) < 1e-9);
        // Written whole: one compact JSON file and no leftovers.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
                 QStringList("launches.json"));
        // The file must parse as a JSON object, the top-level shape that the corrupt-file rows
        // show load() insists on.
        QVERIFY(QJsonDocument::fromJson(readAll(path())).isObject());
    }

    void longQueriesKeepTheirStart() {
        // A 100-character query is cut to kMaxQueryLength; the second check shows that folding
        // drops accents and case as well as the outer spaces.
        QCOMPARE(Frecency::queryKey(QString(100, u'a')).size(), Frecency::kMaxQueryLength);
        QCOMPARE(Frecency::queryKey(u" Résumé "), QStringLiteral("resume"));
    }

    void corruptFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        // Cut off in the middle of a key.
        QTest::newRow("not JSON") << QByteArray("{\"version\":1,\"entries\":[{\"qu");
        // The length is given explicitly because the data holds a zero byte, which would end a C
        // string early.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
        QTest::newRow("an array") << QByteArray("[1,2,3]");
        QTest::newRow("newer version") << QByteArray(R"({"version":7,"entries":[]})");
        QTest::newRow("entries not a list") << QByteArray(R"({"version":1,"entries":{}})");
    }
    // Each row is a file that load() must refuse as a whole.
    void corruptFileIsSetAside() {
        QFETCH(QByteArray, content);
        // init() removed the history folder, so it is made again before the bad file can be
        // written.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeAll(path(), content);
        Frecency history = store();
        // Registered before load(); QTest then swallows the matching warning, and it fails the
        // test if no such warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("launch history .* kept as .*"));
        history.load();
        QCOMPARE(history.size(), 0);
        // Setting a file aside is not an error: error() stays empty and the store starts with no
        // entries.
        QCOMPARE(history.error(), QString());
        QDir folder(QFileInfo(path()).absolutePath());
        const QStringList aside = folder.entryList({"launches.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The aside copy must hold the original bytes exactly, so the recovery loses nothing.
        QCOMPARE(readAll(folder.filePath(aside.first())), content);
        // The store goes on with a fresh file.
        QVERIFY(history.record(u"a", "app:a"));
        Frecency reloaded = store();
        reloaded.load();
        QCOMPARE(reloaded.size(), 1);
    }

    void badEntriesAreSkippedAndTheOriginalKept() {
        // Four entries are bad: an empty id, a text count, a weight of 1e308 and the bare number
        // 7. The two good entries share query w and id app:word, and their last equals kStart, so
        // at _now = kStart they merge with no decay into 1.5 + 1 = 2.5.
        const QByteArray content = R"({"version":1,"entries":[
            {"query":"w","id":"app:word","count":2,"weight":1.5,"last":1765000000000},
            {"query":"x","id":"","count":1,"weight":1,"last":1765000000000},
            {"query":"y","id":"app:y","count":"many","weight":1,"last":1765000000000},
            {"query":"z","id":"app:z","count":1,"weight":1e308,"last":1765000000000},
            7,
            {"query":"w","id":"app:word","count":1,"weight":1,"last":1765000000000}]})";
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeAll(path(), content);
        Frecency history = store();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("4 unreadable entries skipped"));
        history.load();
        QCOMPARE(history.size(), 1);
        QVERIFY(qAbs(history.frecency(u"w", "app:word") - 2.5) < 1e-9);
        QDir folder(QFileInfo(path()).absolutePath());
        const QStringList aside = folder.entryList({"launches.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // A partly bad file is copied aside rather than moved, so the original stays in place
        // alongside the copy.
        QCOMPARE(readAll(folder.filePath(aside.first())), content);
        QCOMPARE(readAll(path()), content); // untouched until the next launch
    }

    void unwritableStoreReportsAndKeepsCounting() {
        // The store's folder is a file, so nothing can be written below it.
        writeAll(_dir.filePath("history"), "a file, not a folder");
        Frecency history = store();
        history.load();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("launch history: cannot write .*"));
        // record() returns false when the write fails, yet the launch is still counted in memory,
        // as the frecency check below shows.
        QVERIFY(!history.record(u"w", "app:word"));
        QVERIFY(history.error().contains(path()));
        QVERIFY(history.frecency(u"w", "app:word") > 0.99);
        // An empty id is refused outright.
        QCOMPARE(history.record(u"w", QString()), false);
    }

    void clockGoingBackDoesNotInflate() {
        Frecency history = store();
        history.load();
        QVERIFY(history.record(u"w", "app:word"));
        // With the clock moved back 30 days the launch lies in the future, and its frecency must
        // stay 1.0 rather than grow from a negative age.
        _now -= 30 * kDay;
        QVERIFY(qAbs(history.frecency(u"w", "app:word") - 1.0) < 1e-9);
        QVERIFY(history.record(u"w", "app:word"));
        // The test expects exactly 2.0 once the clock is back at kStart, so the launch stamped 30
        // days earlier is not aged by the jump back.
        _now += 30 * kDay;
        QVERIFY(qAbs(history.frecency(u"w", "app:word") - 2.0) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TstFrecency)
#include "tst_frecency.moc"
