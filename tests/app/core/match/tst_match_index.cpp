/*
 * Checks that MatchIndex::search returns the same hits as running a fresh Matcher over every name:
 * same order, scores, highlight positions and kinds. bruteForce() is that reference: it matches
 * each name, adds the boosts for its item number, sorts stably by score and cuts the list to the
 * limit. The random tests type each query one character at a time, flip the fuzzy and pinyin
 * switches, and add boosts and new names between rounds. They repeat all of this with the list
 * split into several shares, so any narrowing or sharing the index does is compared against the
 * full answer.
 */
#include "app/core/match/match_index.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace ks;

namespace {

QStringList fixtureNames() {
    // KS_MATCH_FIXTURES is a path macro joined to the file name as a string literal; a file that
    // cannot be opened yields an empty list.
    QFile file(QStringLiteral(KS_MATCH_FIXTURES "/names.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The same ranking done the slow way: every name through a fresh matcher.
QList<MatchIndex::Hit> bruteForce(const QStringList& names, const QString& query,
                                  MatchOptions options, int limit,
                                  const MatchIndex::Boosts& boosts) {
    Matcher matcher(options);
    matcher.setQuery(query);
    QList<MatchIndex::Hit> hits;
    for (int i = 0; i < names.size(); ++i) {
        if (auto match = matcher.match(names[i])) {
            // Every pair naming this item adds its extra, so the order inside boosts does not
            // matter, and a repeated item would count twice.
            for (const auto& [item, extra] : boosts)
                match->score += item == i ? extra : 0;
            hits.append({i, *match});
        }
    }
    // Stable, so equal scores keep ascending item order; the index must break ties the same way.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.match.score > b.match.score; });
    // mid() also copes with fewer hits than the limit.
    return hits.mid(0, limit);
}

QString describe(const QList<MatchIndex::Hit>& hits) {
    QStringList parts;
    for (const auto& hit : hits)
        parts.append(QStringLiteral("%1:%2").arg(hit.item).arg(hit.match.score));
    return parts.join(u' ');
}

void compareHits(const QList<MatchIndex::Hit>& actual, const QList<MatchIndex::Hit>& expected,
                 const QString& context) {
    QVERIFY2(actual.size() == expected.size(),
             qPrintable(context + "\n" + describe(actual) + "\n" + describe(expected)));
    for (int i = 0; i < actual.size(); ++i) {
        // Item and score are checked together, so a failure message prints both hit lists whole.
        QVERIFY2(actual[i].item == expected[i].item &&
                     actual[i].match.score == expected[i].match.score,
                 qPrintable(context + "\n" + describe(actual) + "\n" + describe(expected)));
        QCOMPARE(actual[i].match.positions, expected[i].match.positions);
        QCOMPARE(actual[i].match.kind, expected[i].match.kind);
    }
}

} // namespace

class TstMatchIndex : public QObject {
    Q_OBJECT

private slots:
    void fixtureTopResults() {
        MatchIndex index;
        const QStringList names = fixtureNames();
        for (const QString& name : names)
            index.add(name);
        // A limit of 2 asks for the best two; jdbg covers the initials of 季度报告 at positions 0 to
        // 3.
        const auto hits = index.search(u"jdbg", {}, 2);
        QCOMPARE(hits.size(), 2);
        QCOMPARE(names[hits[0].item], QStringLiteral("季度报告.docx"));
        QCOMPARE(hits[0].match.positions, QList<int>({0, 1, 2, 3}));
        QCOMPARE(names[hits[1].item], QStringLiteral("季度报告-2024Q3.pdf"));
        // An empty query and a limit of 0 both give nothing. {false, true} turns fuzzy off with
        // pinyin on, so the scattered wrd finds nothing.
        QCOMPARE(index.search(u"", {}, 5).size(), 0);
        QCOMPARE(index.search(u"wrd", {}, 0).size(), 0);
        QCOMPARE(index.search(u"wrd", {false, true}, 5).size(), 0);
    }

    // Typing query after query, with the switches flipped and names added in between, gives
    // exactly what ranking every name afresh gives, whether one thread searches or several
    // share the list.
    void agreesWithRankingEveryName_data() {
        QTest::addColumn<int>("shares");
        QTest::newRow("one thread") << 1;
        QTest::newRow("three shares") << 3;
        QTest::newRow("seven shares") << 7;
    }

    void agreesWithRankingEveryName() {
        QFETCH(int, shares);
        // The pieces mix ASCII, Han with readings, an accented letter, an emoji surrogate pair, a
        // lone combining mark and a digit.
        const QList<QString> pieces = {
            "a",  "b",  "c",  "o",  "r",  "d",  "e",  "s",  " ",  "-", "W",          "X",      "重",
            "行", "绿", "季", "度", "报", "告", "格", "式", "化", "é", "\U0001F600", "\u0301", "2"};
        // Fixed seed, so the names and queries are the same on every run and a failure can be
        // replayed.
        QRandomGenerator random(7);
        auto text = [&](int minPieces, int maxPieces) {
            QString result;
            const int count = minPieces + random.bounded(maxPieces - minPieces + 1);
            for (int i = 0; i < count; ++i)
                result += pieces[random.bounded(pieces.size())];
            return result;
        };
        QStringList names = fixtureNames();
        // 400 random names of 1 to 14 pieces follow the fixture names, whose item numbers come
        // first.
        for (int i = 0; i < 400; ++i)
            names.append(text(1, 14));
        MatchIndex index;
        index.setParallelism(shares, 1);
        for (const QString& name : names)
            index.add(name);
        const QList<MatchOptions> switches = {{true, true}, {false, true}, {true, false}};
        const QStringList typed = {"jdbg", "jidubaogao", "wrd",  "geshihua", "vsc",  "chong",
                                   "rose", "hang",       "季度", "lvs",      "ab-2", "zzz"};
        for (int round = 0; round < 120; ++round) {
            // The first 12 rounds use the typed queries; the rest use random queries of 1 to 5
            // pieces.
            const QString query = round < typed.size() ? typed[round] : text(1, 5);
            const MatchOptions options = switches[round % switches.size()];
            MatchIndex::Boosts boosts;
            // Odd rounds boost five items spaced 37 apart from round. Round 3 gives items 3, 40,
            // 77, 114 and 151 with extras 500, 2500, 4500, 6500 and 8500, then reverses them
            // because 3 % 4 == 3.
            if (round % 2) {
                for (int b = 0; b < 5; ++b)
                    boosts.push_back({b * 37 + round, 2000 * b + 500});
                if (round % 4 == 3) // given in any order
                    std::reverse(boosts.begin(), boosts.end());
            }
            // Limits cycle from 1 to 12 across the rounds.
            const int limit = 1 + round % 12;
            // Every prefix is searched in turn, as the keystrokes would arrive.
            for (int length = 1; length <= query.size(); ++length) {
                const QString prefix = query.left(length);
                compareHits(index.search(prefix, options, limit, boosts),
                            bruteForce(names, prefix, options, limit, boosts),
                            QStringLiteral("query %1, fuzzy %2, pinyin %3, limit %4")
                                .arg(prefix)
                                .arg(options.fuzzy)
                                .arg(options.pinyin)
                                .arg(limit));
            }
            if (round % 5 == 4) {
                // New names must be seen by the next keystroke, narrowing or not.
                names.append(query + QStringLiteral("x"));
                // The name is added to both the list and the index, which keeps item numbers in
                // step between index.search and bruteForce.
                index.add(names.last());
            }
        }
    }

    // A list long enough that the best ceilings come in several bands, and queries that find
    // fewer names than asked for, so every band is looked at; ü typed as u and as v.
    void agreesWithRankingManyNames_data() {
        QTest::addColumn<int>("shares");
        QTest::newRow("one thread") << 1;
        QTest::newRow("three shares") << 3;
    }

    void agreesWithRankingManyNames() {
        QFETCH(int, shares);
        const QList<QString> pieces = {"l",  "u",  "n",  "v",  "a",  "e",  " ",  "_",
                                       "绿", "女", "律", "旅", "重", "长", "行", "L"};
        // A small alphabet over 6000 names of 1 to 9 pieces makes many names match and many scores
        // tie.
        QRandomGenerator random(31);
        QStringList names;
        for (int i = 0; i < 6000; ++i) {
            QString name;
            for (int k = 0, count = 1 + random.bounded(9); k < count; ++k)
                name += pieces[random.bounded(pieces.size())];
            names.append(name);
        }
        MatchIndex index;
        index.setParallelism(shares, 1);
        for (const QString& name : names)
            index.add(name);
        const QStringList typed = {"lvnv",  "lunu",  "nvlv",   "zhang", "chongxing",
                                   "绿lv",  "ulna",  "lvxing", "lulu",  "a_l",
                                   "vvvvv", "uuuuu", "eeeee",  "aaaaa", "nnnnn"};
        for (int round = 0; round < typed.size() * 2; ++round) {
            const QString& query = typed[round % typed.size()];
            // The first pass over typed runs with fuzzy on and the second with fuzzy off; pinyin
            // stays on throughout.
            const MatchOptions options = {round < typed.size(), true};
            // Odd rounds ask for 30 hits and even rounds for 120.
            const int limit = round % 2 ? 30 : 120;
            for (int length = 1; length <= query.size(); ++length) {
                const QString prefix = query.left(length);
                compareHits(index.search(prefix, options, limit),
                            bruteForce(names, prefix, options, limit, {}),
                            QStringLiteral("query %1, fuzzy %2").arg(prefix).arg(options.fuzzy));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstMatchIndex)
#include "tst_match_index.moc"
