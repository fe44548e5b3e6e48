/*
 * Tests Matcher on its own: ranking over the fixture names, the highlight positions and kind of
 * single matches, the fuzzy and pinyin switches, inputs that must never match, very long names,
 * and invariants over random text. A Matcher takes a query through setQuery() and is then asked
 * about one name at a time. match() gives an empty optional for no match, and otherwise a score,
 * UTF-16 positions and a MatchKind. ranked() rebuilds result-list order from scores, so
 * expectations can be written as the top few names.
 */
#include "app/core/match/matcher.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace ks;

// Lets MatchKind serve as a QTest data column and be read back with QFETCH in highlights().
Q_DECLARE_METATYPE(ks::MatchKind)

namespace {

// Reads the shared fixture list; an unreadable file gives an empty list, which fixtureIsThere
// reports through its count.
QStringList fixtureNames() {
    QFile file(QStringLiteral(KS_MATCH_FIXTURES "/names.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return names;
}

// Every matching name, best first; equal scores keep the list's order.
QStringList ranked(const QStringList& names, const QString& query, MatchOptions options = {}) {
    Matcher matcher(options);
    matcher.setQuery(query);
    // Pairs of score and name index; the name is looked up again only after sorting.
    QList<std::pair<int, int>> hits;
    for (int i = 0; i < names.size(); ++i) {
        if (const auto match = matcher.match(names[i]))
            hits.append({match->score, i});
    }
    // Stable: on equal scores the fixture order decides, so the expected top lists also depend on
    // the order of names.txt.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList result;
    for (const auto& hit : hits)
        result.append(names[hit.second]);
    return result;
}

void checkPositionsSane(const Match& match, const QString& name) {
    for (int i = 0; i < match.positions.size(); ++i) {
        // Positions are UTF-16 indices into name and must rise strictly, so no unit is out of
        // range or highlighted twice.
        QVERIFY(match.positions[i] >= 0 && match.positions[i] < name.size());
        if (i > 0)
            QVERIFY(match.positions[i] > match.positions[i - 1]);
    }
}

} // namespace

class TstMatcher : public QObject {
    Q_OBJECT

private slots:
    // names.txt must hold exactly 41 names; the other expectations assume this file, so a changed
    // fixture shows up here first.
    void fixtureIsThere() { QCOMPARE(fixtureNames().size(), 41); }

    void topResults_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("top");
        // The tag doubles as the query text; fromUtf8 is needed because many queries hold Han or
        // accented letters.
        auto row = [](const char* query, QStringList top) {
            QTest::newRow(query) << QString::fromUtf8(query) << top;
        };
        row("jdbg", {"季度报告.docx", "季度报告-2024Q3.pdf"});
        row("jidu", {"季度报告.docx", "季度报告-2024Q3.pdf"});
        row("jidubaogao", {"季度报告.docx", "季度报告-2024Q3.pdf"});
        row("jidubg", {"季度报告.docx", "季度报告-2024Q3.pdf"});
        // Mixed case reads as the same pinyin; only the first place is pinned.
        row("JiDuBG", {"季度报告.docx"});
        row("季度", {"季度报告.docx", "季度报告-2024Q3.pdf"});
        // Matched as Han text: 报告模板 ranks above 季度报告, where the query does not start the name.
        row("报告", {"报告模板.docx", "季度报告.docx"});
        row("bg", {"报告模板.docx"});
        row("wrd", {"Word", "WordPad"});
        row("word", {"Word", "WordPad"});
        row("gsh", {"JSON 格式化"});
        row("geshihua", {"JSON 格式化"});
        row("json", {"JSON 校验", "JSON 格式化"});
        row("vsc", {"Visual Studio Code"});
        row("vs", {"Visual Studio", "Visual Studio Code"});
        row("xterm", {"XTerm", "xterm-256color.txt"});
        row("term", {"Terminal", "XTerm", "xterm-256color.txt"});
        row("chr", {"Chromium", "Google Chrome"});
        row("chrome", {"Google Chrome"});
        row("loc", {"LibreOffice Calc"});
        row("resume", {"Résumé.odt"});
        row("RÉSUMÉ", {"Résumé.odt"});
        // Heteronyms: each reading finds the character.
        row("chong", {"重命名工具"});
        row("cmm", {"重命名工具"});
        row("zhongyao", {"重要文件.txt"});
        row("zhong", {"重命名工具", "重要文件.txt"});
        row("hang", {"行程单.pdf", "银行流水.xlsx"});
        row("xingcheng", {"行程单.pdf"});
        row("yinhang", {"银行流水.xlsx"});
        row("changcheng", {"长城宽带账单.pdf"});
        row("zhangdan", {"长城宽带账单.pdf"});
        // ü typed as v or u.
        row("lvse", {"绿色软件"});
        row("luse", {"绿色软件"});
        row("nvzhuang", {"女装清单.xlsx"});
        row("fy", {"翻译", "AI 翻译"});
        row("fanyi", {"翻译", "AI 翻译"});
        row("jsq", {"计算器"});
        row("wscs", {"网速测试"});
        row("jietu", {"截图工具"});
        row("hyjy", {"会议纪要 2024-06-03.md"});
        row("2024", {"季度报告-2024Q3.pdf", "会议纪要 2024-06-03.md"});
        // The document summary tool by its initials, its full pinyin and its last word.
        row("wdzj", {"文档总结"});
        row("wendangzongjie", {"文档总结"});
        row("zongjie", {"文档总结", "年度总结.pptx"});
        row("zj", {"文档总结", "年度总结.pptx"});
    }
    void topResults() {
        QFETCH(QString, query);
        QFETCH(QStringList, top);
        const QStringList result = ranked(fixtureNames(), query);
        // Only the first top.size() results are compared, so more matches may follow; when there
        // are too few, the whole list is printed.
        QVERIFY2(result.size() >= top.size(), qPrintable(result.join(u", ")));
        QCOMPARE(result.mid(0, top.size()), top);
    }

    void nothingForUnrelatedQueries_data() {
        QTest::addColumn<QString>("query");
        // jdbgz and 季度q9 extend queries that do match by a letter or two, so these rows check that
        // the extra input still fails.
        for (const char* query : {"qqqq", "zzz", "xyzzy", "jdbgz", "季度q9", "chongqing"})
            QTest::newRow(query) << QString::fromUtf8(query);
    }
    void nothingForUnrelatedQueries() {
        QFETCH(QString, query);
        QCOMPARE(ranked(fixtureNames(), query), QStringList());
    }

    void highlights_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<MatchKind>("kind");
        auto row = [](const char* tag, QString name, const char* query, QList<int> positions,
                      MatchKind kind) {
            QTest::newRow(tag) << name << QString::fromUtf8(query) << positions << kind;
        };
        // jdbg covers 季度报告 one character per initial, hence positions 0 to 3.
        row("initials", "季度报告.docx", "jdbg", {0, 1, 2, 3}, MatchKind::Prefix);
        row("full pinyin", "季度报告.docx", "jidubaogao", {0, 1, 2, 3}, MatchKind::Prefix);
        row("partial reading", "季度报告.docx", "jid", {0, 1}, MatchKind::Prefix);
        row("scattered", "Word", "wrd", {0, 2, 3}, MatchKind::Fuzzy);
        row("exact", "Word", "WORD", {0, 1, 2, 3}, MatchKind::Exact);
        // Initials that cover the whole name count as Exact.
        row("exact by initials", "翻译", "fy", {0, 1}, MatchKind::Exact);
        row("after a space", "JSON 格式化", "gsh", {5, 6, 7}, MatchKind::WordStart);
        // The word starts in Visual Studio Code fall at 0, 7 and 14, because Visual and Studio are
        // each 7 UTF-16 units with their space.
        row("acronym", "Visual Studio Code", "vsc", {0, 7, 14}, MatchKind::WordStart);
        // A change from lower to upper case starts a word: Office begins at index 5 of
        // LibreOffice.
        row("camel hump", "LibreOffice Calc", "office", {5, 6, 7, 8, 9, 10}, MatchKind::WordStart);
        row("inside a word", "XTerm", "term", {1, 2, 3, 4}, MatchKind::Substring);
        // The unaccented query matches é in both places.
        row("letters with marks", "Résumé.odt", "resume", {0, 1, 2, 3, 4, 5}, MatchKind::Prefix);
        // The combining mark at index 4 is highlighted with the e before it, so 4 query letters
        // give 5 positions.
        row("combining mark kept with its letter", QStringLiteral("Cafe\u0301 Menu"), "cafe",
            {0, 1, 2, 3, 4}, MatchKind::Prefix);
        // U+20000 takes two UTF-16 units, so the h of the query highlights 0 and 1, and 文件 follows
        // at 2 and 3.
        row("Han outside the BMP by pinyin", QStringLiteral("\U00020000文件"), "hwj", {0, 1, 2, 3},
            MatchKind::Exact);
        // The query is the emoji written as UTF-8 bytes; after photo it occupies the surrogate
        // pair at 5 and 6.
        row("emoji", QStringLiteral("photo\U0001F600.png"), "\xF0\x9F\x98\x80", {5, 6},
            MatchKind::Substring);
        // hang is read from 行 at index 1, and 流水 follow through their initials l and s.
        row("heteronym inside", "银行流水.xlsx", "hangls", {1, 2, 3}, MatchKind::WordStart);
        // zong jie is read from 总结 at 2 and 3 and rated as a word start, though no space comes
        // before it.
        row("last word by pinyin", "文档总结", "zongjie", {2, 3}, MatchKind::WordStart);
    }
    void highlights() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(QList<int>, positions);
        QFETCH(MatchKind, kind);
        Matcher matcher;
        matcher.setQuery(query);
        const std::optional<Match> match = matcher.match(name);
        QVERIFY(match);
        QCOMPARE(match->positions, positions);
        QCOMPARE(match->kind, kind);
    }

    void switches_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<bool>("pinyin");
        QTest::addColumn<int>("kind"); // 0: no match
        auto row = [](const char* tag, const char* name, const char* query, bool fuzzy, bool pinyin,
                      int kind) {
            QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(query) << fuzzy
                               << pinyin << kind;
        };
        const int none = 0;
        const int fuzzyKind = int(MatchKind::Fuzzy);
        const int substring = int(MatchKind::Substring);
        const int wordStart = int(MatchKind::WordStart);
        const int prefix = int(MatchKind::Prefix);
        const int exact = int(MatchKind::Exact);
        row("fuzzy on: scattered", "Word", "wrd", true, true, fuzzyKind);
        row("fuzzy off: scattered", "Word", "wrd", false, true, none);
        row("fuzzy off: acronym", "Visual Studio Code", "vsc", false, true, none);
        row("fuzzy off: exact", "Word", "word", false, true, exact);
        row("fuzzy off: prefix", "WordPad", "word", false, true, prefix);
        row("fuzzy off: substring", "XTerm", "erm", false, true, substring);
        row("fuzzy off: word start", "Visual Studio Code", "studio", false, true, wordStart);
        row("fuzzy off: pinyin initials", "季度报告.docx", "jdbg", false, true, prefix);
        row("fuzzy off: pinyin inside", "JSON 格式化", "geshihua", false, true, wordStart);
        // jdg skips 报, so it needs fuzzy; with fuzzy on, the same query is rated WordStart.
        row("fuzzy off: pinyin gap", "季度报告.docx", "jdg", false, true, none);
        row("fuzzy on: pinyin gap", "季度报告.docx", "jdg", true, true, wordStart);
        // With pinyin off, Latin queries no longer reach Han names, while Han typed as Han and
        // Latin parts of names still match.
        row("pinyin off: initials", "季度报告.docx", "jdbg", true, false, none);
        row("pinyin off: full", "JSON 格式化", "geshihua", true, false, none);
        row("pinyin off: Han itself", "季度报告.docx", "报告", true, false, wordStart);
        row("pinyin off: Latin", "JSON 格式化", "json", true, false, prefix);
        // With both switches off, only plain text matching is left.
        row("both off: substring", "季度报告.docx", "ocx", false, false, substring);
        row("both off: pinyin", "季度报告.docx", "jidu", false, false, none);
    }
    void switches() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, fuzzy);
        QFETCH(bool, pinyin);
        QFETCH(int, kind);
        Matcher matcher({fuzzy, pinyin});
        matcher.setQuery(query);
        const std::optional<Match> match = matcher.match(name);
        QCOMPARE(match ? int(match->kind) : 0, kind);
    }

    void badInputsNeverMatchOrCrash_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        // Every row must finish and give no match; the first two show that an empty query and a
        // query of only whitespace never match.
        QTest::newRow("empty query") << "Word" << QString();
        QTest::newRow("spaces only") << "Word" << QStringLiteral("   \t ");
        QTest::newRow("marks only") << "Cafe\u0301" << QStringLiteral("\u0301\u0308");
        QTest::newRow("empty name") << QString() << QStringLiteral("a");
        QTest::newRow("huge query") << "Word" << QString(100000, u'w');
        // Even a 300-character query against an identical name is expected to give no match.
        QTest::newRow("huge query of the name") << QString(300, u'a') << QString(300, u'a');
        // A lone high surrogate, with no low half to form a character.
        QTest::newRow("lone high surrogate query") << "Word" << QString(QChar(0xD83D));
        // zhongzhong is longer than either reading of 重 used above, so it cannot be covered.
        QTest::newRow("query longer than the pinyin") << "重" << QStringLiteral("zhongzhong");
    }
    void badInputsNeverMatchOrCrash() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        Matcher matcher;
        matcher.setQuery(query);
        QVERIFY(!matcher.match(name));
    }

    void longNamesStayBounded() {
        // A name too long for the fuzzy table still gets its contiguous matches.
        QString name;
        // 20000 alternating units, half of them Han with readings, put needle at index 20000.
        for (int i = 0; i < 20000; ++i)
            name += i % 2 ? QStringLiteral("重") : QStringLiteral("x");
        name += QStringLiteral("needle");
        Matcher matcher;
        // A 200-letter query that appears nowhere must be rejected on this long name.
        matcher.setQuery(QString(200, u'q'));
        QVERIFY(!matcher.match(name));
        matcher.setQuery(QStringLiteral("needle"));
        const auto match = matcher.match(name);
        QVERIFY(match);
        // Six contiguous positions, starting right after the filler.
        QCOMPARE(match->positions.size(), 6);
        QCOMPARE(match->positions.first(), 20000);
    }

    void randomTextKeepsInvariants() {
        // Letters, Han with readings, marks, emoji and broken surrogates in any order.
        const QList<QString> pieces = {"a",
                                       "B",
                                       "z",
                                       " ",
                                       "-",
                                       "重",
                                       "行",
                                       "绿",
                                       "\u0301",
                                       "\U0001F600",
                                       "\U00020000",
                                       "e",
                                       QString(QChar(0xD800)),
                                       QString(QChar(0xDC00)),
                                       "é",
                                       "Z",
                                       "g"};
        // Fixed seed, so the 3000 rounds are the same on every run.
        QRandomGenerator random(31);
        auto text = [&](int maxPieces) {
            QString result;
            // Piece counts include zero, so empty names and queries are drawn too.
            const int count = random.bounded(maxPieces + 1);
            for (int i = 0; i < count; ++i)
                result += pieces[random.bounded(pieces.size())];
            return result;
        };
        // Each round runs the same query and name through a fuzzy-off matcher and a fuzzy-on
        // matcher.
        Matcher strict({false, true});
        Matcher loose({true, true});
        for (int round = 0; round < 3000; ++round) {
            const QString name = text(24);
            const QString query = text(6);
            strict.setQuery(query);
            loose.setQuery(query);
            const auto strictMatch = strict.match(name);
            const auto looseMatch = loose.match(name);
            // Fuzzy only ever adds matches.
            if (strictMatch) {
                QVERIFY(looseMatch);
                // With fuzzy on, the same match may score higher but never lower.
                QVERIFY(looseMatch->score >= strictMatch->score);
                checkPositionsSane(*strictMatch, name);
            }
            if (looseMatch) {
                checkPositionsSane(*looseMatch, name);
                // A match must highlight at least one unit.
                QVERIFY(!looseMatch->positions.isEmpty());
                // A match of the whole query also matches every start of it.
                const QString shorter = query.trimmed().chopped(1);
                // Also skips starts that MatchQuery reduces to nothing.
                if (!MatchQuery(shorter).isEmpty() && !shorter.back().isHighSurrogate()) {
                    // The next round sets the query of loose again before matching, so this
                    // replacement does not carry over.
                    loose.setQuery(shorter);
                    QVERIFY2(loose.match(name), qPrintable(name + " / " + query));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstMatcher)
#include "tst_matcher.moc"
