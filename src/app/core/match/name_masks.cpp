#include "app/core/match/name_masks.h"

#include "app/core/match/match_score.h"
#include "app/core/match/match_units.h"

#include <algorithm>

namespace ks {

namespace {

std::uint32_t readingLetterBit(char letter) {
    const std::uint32_t bit = maskBit(static_cast<unsigned char>(letter));
    return letter == 'v' ? bit | maskBit(U'u') : bit; // ü typed as u
}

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

std::uint64_t pairsOf(const std::vector<MatchUnit>& units) {
    std::uint64_t pairs = 0;
    std::vector<char32_t> next;
    for (size_t u = 0; u < units.size(); ++u) {
        const MatchUnit& unit = units[u];
        if (u + 1 < units.size())
            entryLetters(units[u + 1], next);
        else
            next.clear();
        auto pairWithNext = [&](char32_t a) {
            for (char32_t b : next)
                typedAs(a, [&](char32_t x) {
                    typedAs(b, [&](char32_t y) { pairs |= pairBit(x, y); });
                });
        };
        pairWithNext(unit.codePoint);
        for (int r = 0; r < unit.readings.count; ++r) {
            const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
            for (size_t k = 0; k < reading.size(); ++k) {
                const char32_t a = static_cast<unsigned char>(reading[k]);
                // Any start of a reading can hand over to the next character.
                pairWithNext(a);
                if (k + 1 < reading.size()) {
                    const char32_t b = static_cast<unsigned char>(reading[k + 1]);
                    typedAs(a, [&](char32_t x) {
                        typedAs(b, [&](char32_t y) { pairs |= pairBit(x, y); });
                    });
                }
            }
        }
    }
    return pairs;
}

} // namespace

std::uint64_t pairBit(char32_t a, char32_t b) {
    return std::uint64_t(1) << ((a * 37u + b * 11u) % 64u);
}

std::uint32_t maskBit(char32_t cp) {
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
                masks.all |= readingLetterBit(reading[k]);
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
    masks.pairs = pairsOf(units);
    masks.unitCount = static_cast<std::uint16_t>(std::min<size_t>(units.size(), 0xFFFF));
    return masks;
}

QueryMasks::QueryMasks(const MatchQuery& query) : size(query.size()) {
    auto make = [this](MatchKind kind, bool firstUnit, bool wordStart) {
        const int score = scoreCeiling(kind, size, {firstUnit, wordStart, size});
        const int floor = static_cast<int>(kind) * kKindSpan;
        // A score capped at the top of its kind does not shrink with length.
        const bool byLength = kind != MatchKind::Exact && score - floor < kKindSpan - 1;
        return Case{score, floor, byLength};
    };
    cases[0] = make(MatchKind::Exact, true, true);
    cases[1] = make(MatchKind::Prefix, true, true);
    cases[2] = make(MatchKind::WordStart, true, true);
    cases[3] = make(MatchKind::WordStart, false, true);
    cases[4] = make(MatchKind::Substring, false, false);
    for (int i = 0; i < 4; ++i)
        cases[5 + i] = make(MatchKind::Fuzzy, i & 2, i & 1);
    const std::vector<char32_t>& points = query.codePoints();
    if (points.size() >= 2)
        firstPair = pairBit(points[0], points[1]);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            first = maskBit(points[i]);
        else
            rest |= maskBit(points[i]);
        if (i == 1)
            second = maskBit(points[i]);
    }
}

} // namespace ks

namespace ks {

int QueryMasks::ceiling(const NameMasks& name) const {
    const bool firstUnit = name.first & first;
    const bool wordStart = name.starts & first;
    int which;
    // Each query character lands on one unit at most: more units than characters is no
    // exact match.
    if (firstUnit && (second == 0 || (name.second & second)))
        which = name.unitCount <= size ? 0 : 1;
    else if (wordStart)
        which = firstUnit ? 2 : 3;
    else if (firstPair == 0 || (name.pairs & firstPair))
        which = 4;
    else
        which = 5 + (firstUnit ? 2 : 0) + (wordStart ? 1 : 0);
    const Case& c = cases[which];
    if (!c.byLength)
        return c.score;
    const int unmatched = std::clamp(name.unitCount - size, 0, 64);
    return std::max(c.score - unmatched, c.floor);
}

} // namespace ks
