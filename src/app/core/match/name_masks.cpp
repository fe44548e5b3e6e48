/*
 * Builds the bit summaries that let a caller reject or bound a name before matching it in full.
 * NameMasks::of splits the name with pinyin always on and, for each unit, records the letters it
 * can be entered with and every reading letter. It also records hashed pairs of letters that can
 * follow each other in a run. WidePairs::of hashes those same pairs into 256 bits. QueryMasks
 * holds the query's counterpart bits, so the header's checks reduce to a few ANDs.
 */
#include "app/core/match/name_masks.h"

#include "app/core/match/match_score.h"
#include "app/core/match/match_units.h"

#include <algorithm>

namespace ks {

namespace {

// A reading stores ü as v, but the query may type u, so v sets both bits.
std::uint32_t readingLetterBit(char letter) {
    const std::uint32_t bit = maskBit(static_cast<unsigned char>(letter));
    return letter == 'v' ? bit | maskBit(U'u') : bit; // ü typed as u
}

// A unit is entered by its own code point or by the first letter of any of its readings, so a Han
// unit sets its hashed own bit plus one initial per reading.
std::uint32_t entryOf(const MatchUnit& unit) {
    std::uint32_t entry = maskBit(unit.codePoint);
    for (int r = 0; r < unit.readings.count; ++r)
        entry |= readingLetterBit(PinyinTable::syllable(unit.readings.ids[r])[0]);
    return entry;
}

// The characters a run can enter a unit with: itself, or a reading's first letter.
void entryLetters(const MatchUnit& unit, std::vector<char32_t>& letters) {
    letters.clear();
    letters.push_back(unit.codePoint);
    for (int r = 0; r < unit.readings.count; ++r)
        letters.push_back(
            static_cast<unsigned char>(PinyinTable::syllable(unit.readings.ids[r])[0]));
}

// A letter as the query may type it: ü as v or u.
template <typename Fn> void typedAs(char32_t letter, Fn fn) {
    fn(letter);
    if (letter == U'v')
        fn(U'u');
}

// Pairs of letters a run can type one after the other: inside a reading, and from any start
// of a character (its reading's prefixes) to the next character's entry letters. add(a, b,
// fromStart) takes each pair as a letter may be typed (ü as v or u); fromStart tells a pair
// whose first letter begins a word.
template <typename Add> void forEachPair(const std::vector<MatchUnit>& units, Add add) {
    auto typed = [&](char32_t a, char32_t b, bool fromStart) {
        typedAs(a, [&](char32_t x) { typedAs(b, [&](char32_t y) { add(x, y, fromStart); }); });
    };
    std::vector<char32_t> next;
    // Pairs cross into the next unit only through its entry letters; the last unit has no
    // successor, so next is cleared.
    for (size_t u = 0; u < units.size(); ++u) {
        const MatchUnit& unit = units[u];
        if (u + 1 < units.size())
            entryLetters(units[u + 1], next);
        else
            next.clear();
        for (char32_t b : next)
            typed(unit.codePoint, b, unit.wordStart);
        for (int r = 0; r < unit.readings.count; ++r) {
            const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
            for (size_t k = 0; k < reading.size(); ++k) {
                const char32_t a = static_cast<unsigned char>(reading[k]);
                // Only pairs starting at a reading's first letter, on a unit that starts a word,
                // count as word pairs.
                const bool fromStart = k == 0 && unit.wordStart;
                for (char32_t b : next)
                    typed(a, b, fromStart);
                if (k + 1 < reading.size())
                    typed(a, static_cast<unsigned char>(reading[k + 1]), fromStart);
            }
        }
    }
}

void addPairs(const std::vector<MatchUnit>& units, NameMasks& masks) {
    forEachPair(units, [&](char32_t a, char32_t b, bool fromStart) {
        masks.pairs |= pairBit(a, b);
        if (fromStart)
            masks.wordPairs |= pairBit(a, b);
    });
}

} // namespace

std::uint64_t pairBit(char32_t a, char32_t b) {
    // The weights make the hash order-sensitive. For example, a (97) then b (98) gives 97*37 +
    // 98*11 = 4667, and 4667 % 64 = bit 59. A collision sets an extra bit in the name, so it can
    // only admit more names, never reject one.
    return std::uint64_t(1) << ((a * 37u + b * 11u) % 64u);
}

std::uint32_t maskBit(char32_t cp) {
    // Letters a-z take bits 0-25; every other code point shares one of the top six bits by cp % 6,
    // so '0' (48) lands on bit 26.
    if (cp >= U'a' && cp <= U'z')
        return std::uint32_t(1) << (cp - U'a');
    return std::uint32_t(1) << (26 + cp % 6);
}

NameMasks NameMasks::of(const NameView& name) {
    thread_local std::vector<MatchUnit> units;
    splitUnits(name, true, units);
    NameMasks masks;
    for (size_t u = 0; u < units.size(); ++u) {
        const MatchUnit& unit = units[u];
        const std::uint32_t entry = entryOf(unit);
        for (int r = 0; r < unit.readings.count; ++r) {
            const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
            for (size_t k = 0; k < reading.size(); ++k) {
                // Every letter inside any reading goes into all, so rest can demand letters that
                // are typed mid-syllable.
                masks.all |= readingLetterBit(reading[k]);
                // The first unit's reading can continue its run with its own second letter, so
                // that letter joins second alongside the next unit's entry letters.
                if (u == 0 && k == 1)
                    masks.second |= readingLetterBit(reading[k]);
            }
            masks.han = true;
        }
        masks.entry |= entry;
        masks.all |= entry;
        if (unit.wordStart)
            masks.starts |= entry;
        if (u == 0)
            masks.first = entry;
        if (u == 1)
            masks.second |= entry;
    }
    addPairs(units, masks);
    // The count saturates at 0xFFFF so that a huge name cannot wrap it.
    masks.unitCount = static_cast<std::uint16_t>(std::min<size_t>(units.size(), 0xFFFF));
    return masks;
}

WidePairs WidePairs::of(const NameView& name) {
    thread_local std::vector<MatchUnit> units;
    splitUnits(name, true, units);
    WidePairs wide;
    for (const MatchUnit& unit : units) {
        if (unit.codePoint < U'a' || unit.codePoint > U'z')
            wide.others |= WidePairs::otherBit(unit.codePoint);
    }
    forEachPair(units, [&](char32_t a, char32_t b, bool) {
        const int index = indexOf(a, b);
        wide.bits[index / 64] |= std::uint64_t(1) << (index % 64);
    });
    return wide;
}

QueryMasks::QueryMasks(const MatchQuery& query) : size(query.size()) {
    const std::vector<char32_t>& points = query.codePoints();
    if (points.size() >= 2)
        firstPair = pairBit(points[0], points[1]);
    // The per-character arrays stop at kCounted; later characters still add to allPairs and rest.
    for (size_t i = 1; i < points.size(); ++i) {
        allPairs |= pairBit(points[i - 1], points[i]);
        if (i < kCounted) {
            letterBits[i] = maskBit(points[i]);
            pairBits[i] = pairBit(points[i - 1], points[i]);
            widePairs[i] = static_cast<std::uint8_t>(WidePairs::indexOf(points[i - 1], points[i]));
        }
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] < U'a' || points[i] > U'z')
            others |= WidePairs::otherBit(points[i]);
        if (i == 0)
            first = maskBit(points[i]);
        else
            rest |= maskBit(points[i]);
        if (i == 1)
            second = maskBit(points[i]);
    }
}

} // namespace ks
