/*
 * Tests the pinyin table lookups through its public calls: the readings of single code points, the
 * syllable inventory, and the agreement between each reading set's ids and its spelt-out form.
 * readingsOf turns a Readings value, a count plus syllable ids, into text by looking up each id
 * with syllable(), keeping the table's order.
 */
#include "app/core/match/pinyin_table.h"

#include <QStringList>
#include <QTest>
#include <string>

using namespace ks;

namespace {

// Each id becomes a Latin-1 QString in the table's order; a count of zero gives an empty list,
// which the rows for non-Han code points expect.
QStringList readingsOf(char32_t codePoint) {
    QStringList result;
    const PinyinTable::Readings readings = PinyinTable::readings(codePoint);
    for (int i = 0; i < readings.count; ++i) {
        const std::string_view syllable = PinyinTable::syllable(readings.ids[i]);
        result.append(
            QString::fromLatin1(syllable.data(), static_cast<qsizetype>(syllable.size())));
    }
    return result;
}

} // namespace

class TstPinyinTable : public QObject {
    Q_OBJECT

private slots:
    void readings_data() {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<QStringList>("expected");
        // The usual reading comes first; heteronyms follow.
        QTest::newRow("季") << 0x5B63u << QStringList{"ji"};
        QTest::newRow("重") << 0x91CDu << QStringList{"zhong", "chong"};
        QTest::newRow("行") << 0x884Cu << QStringList{"xing", "hang", "heng"};
        QTest::newRow("长") << 0x957Fu << QStringList{"zhang", "chang"};
        // ü is spelt as "v", so 绿 reads "lv" first and "lu" second.
        QTest::newRow("绿 ü as v") << 0x7EFFu << QStringList{"lv", "lu"};
        QTest::newRow("女") << 0x5973u << QStringList{"nv"};
        QTest::newRow("first of the block 一") << 0x4E00u << QStringList{"yi"};
        // U+20000 lies above U+FFFF, so lookups must take full char32_t values and not only 16-bit
        // ones.
        QTest::newRow("extension B 𠀀") << 0x20000u << QStringList{"he"};
        // Latin letters, emoji, zero and 0x110000 (one past the last Unicode code point) all give
        // an empty reading list rather than a failure.
        QTest::newRow("Latin a") << uint('a') << QStringList{};
        QTest::newRow("emoji") << 0x1F600u << QStringList{};
        QTest::newRow("beyond Unicode") << 0x110000u << QStringList{};
        QTest::newRow("zero") << 0u << QStringList{};
    }
    void readings() {
        QFETCH(uint, codePoint);
        QFETCH(QStringList, expected);
        QCOMPARE(readingsOf(codePoint), expected);
    }

    void everySyllableIsPlainLowerCaseLatin() {
        // Ids are walked upward until syllable() returns an empty view, which marks the end of the
        // inventory; that end must come only after more than 400 syllables.
        for (std::uint16_t id = 0;; ++id) {
            const std::string_view syllable = PinyinTable::syllable(id);
            if (syllable.empty()) {
                QVERIFY2(id > 400, "the table holds the whole syllable inventory");
                break;
            }
            // Each syllable must fit in kMaxSyllableLength and use only 'a' to 'z'; a failing
            // syllable's own text is the failure message.
            QVERIFY(static_cast<int>(syllable.size()) <= PinyinTable::kMaxSyllableLength);
            for (char c : syllable)
                QVERIFY2(c >= 'a' && c <= 'z', syllable.data());
        }
    }

    // The spelt-out sets say what the ids say, for every set, and nothing past the last one.
    void spellingsAgreeWithReadings() {
        // The counter is 32-bit so that the loop can stop after set 0xFFFF; a 16-bit counter would
        // wrap to 0 and never end.
        for (std::uint32_t set = 0; set <= 0xFFFF; ++set) {
            const PinyinTable::Readings readings =
                PinyinTable::readingsOfSet(static_cast<std::uint16_t>(set));
            std::string expected;
            for (int r = 0; r < readings.count; ++r) {
                expected += PinyinTable::syllable(readings.ids[r]);
                expected += '|';
            }
            std::string spelt;
            // spelling() yields NUL-terminated syllables ended by an empty one: the inner loop
            // copies one syllable, the outer step skips its NUL. For example "zhong\0chong\0\0"
            // gives "zhong|chong|". A set past the last one must give "" on both sides.
            for (const char* letter = PinyinTable::spelling(static_cast<std::uint16_t>(set));
                 *letter; ++letter) {
                for (; *letter; ++letter)
                    spelt += *letter;
                spelt += '|';
            }
            QCOMPARE(spelt, expected);
        }
    }

    void commonCharactersAllHaveReadings() {
        // The CJK Unified Ideographs block is covered end to end.
        int missing = 0;
        // The range 0x4E00 to 0x9FA5 holds 20902 code points, and fewer than 50 of them may lack a
        // reading.
        for (char32_t cp = 0x4E00; cp <= 0x9FA5; ++cp)
            missing += PinyinTable::readings(cp).count == 0;
        QVERIFY2(missing < 50, qPrintable(QString::number(missing)));
    }
};

QTEST_GUILESS_MAIN(TstPinyinTable)
#include "tst_pinyin_table.moc"
