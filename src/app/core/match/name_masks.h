#pragma once

#include "app/core/match/match_query.h"
#include "app/core/match/match_score.h"
#include "app/core/match/match_types.h"
#include "app/core/match/name_text.h"

#include <algorithm>
#include <cstdint>

namespace ks {

// Which characters a name offers, as bits: a bit per letter, everything else hashed into the
// rest. A query asking for a bit the name lacks cannot match it, which rejects most of a long
// list at a nanosecond a name.
struct NameMasks {
    std::uint64_t pairs = 0;     // hashed pairs of letters that can follow each other in a run
    std::uint64_t wordPairs = 0; // the same, for pairs whose first letter starts a word
    std::uint32_t entry = 0;     // what any character can start with (pinyin initials too)
    std::uint32_t all = 0;       // every letter on offer, inside readings too
    std::uint32_t first = 0;     // what the first character can start with
    std::uint32_t second = 0;    // what can follow it in a run from the start
    std::uint32_t starts = 0;    // what a word can start with
    std::uint16_t unitCount = 0;
    bool han = false; // some character matches by pinyin

    static NameMasks of(const NameView& name);
};

std::uint32_t maskBit(char32_t codePoint);
std::uint64_t pairBit(char32_t a, char32_t b);

// The pairs of a name once more, hashed four times as wide, read only for the names the masks
// admit: a long name, and above all one of many Han characters with their readings, offers so
// many pairs that 64 bits fill up, and the ceiling then takes every character as following the
// one before.
struct WidePairs {
    std::uint64_t bits[4] = {};
    // Every character of the name that is not a letter a-z (Han characters, digits,
    // punctuation), hashed: the 6 bits the small masks spare them let a query of Han
    // characters through nearly every Chinese name.
    std::uint64_t others = 0;

    static int indexOf(char32_t a, char32_t b) {
        return static_cast<int>((a * 37u + b * 11u) % 256u);
    }
    static std::uint64_t otherBit(char32_t cp) {
        return std::uint64_t(1) << ((cp * 2654435761u) >> 26);
    }
    bool has(int index) const { return bits[index / 64] >> (index % 64) & 1; }
    static WidePairs of(const NameView& name);
};

// The bits a query needs, and the best kind a name's bits allow it.
struct QueryMasks {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t rest = 0;
    std::uint64_t firstPair = 0; // the first two characters; 0 for a one-character query
    std::uint64_t others = 0;    // WidePairs::otherBit of every character not a letter a-z
    std::uint64_t allPairs = 0;  // every two neighbouring characters
    int size = 0;
    // Per character from the second on: its letter bit and its pair with the one before.
    static constexpr int kCounted = 32;
    std::uint32_t letterBits[kCounted] = {};
    std::uint64_t pairBits[kCounted] = {};
    std::uint8_t widePairs[kCounted] = {};

    explicit QueryMasks(const MatchQuery& query);
    // A run needs every two neighbouring characters of the query to follow each other in
    // the name somewhere.
    bool mayRun(const NameMasks& name) const { return (name.pairs & allPairs) == allPairs; }
    // Without fuzzy matching the query is one run.
    bool admits(const NameMasks& name, bool fuzzy) const {
        return (name.entry & first) && (name.all & rest) == rest && (fuzzy || mayRun(name));
    }
    // Every character that is not a letter a-z is one of the name's own.
    bool admits(const WidePairs& wide) const { return (wide.others & others) == others; }
    // The most a name with these bits can score; wide, when given, rules out more runs.
    // kNoLanding when some character can neither start a unit nor follow the one before it
    // inside a reading: no match exists. Inline: it runs for most names on every keystroke.
    static constexpr int kNoLanding = -1;
    int ceiling(const NameMasks& name, const WidePairs* wide = nullptr) const;
};

} // namespace ks
static_assert(sizeof(ks::NameMasks) == 40, "masks stay small: every keystroke reads them all");

namespace ks {

inline int QueryMasks::ceiling(const NameMasks& name, const WidePairs* wide) const {
    using namespace MatchPoints;
    const bool firstUnit = name.first & first;
    const bool wordStart = name.starts & first;
    // Each later character earns a word start only where the name has one with its letter,
    // and the run bonus only where the name has it right after the one before; else a gap.
    long later = 0;
    bool run = true;      // an unbroken run is possible
    bool wordRuns = true; // every character can start a word or continue a run
    // Every character lands on a unit's own character or a reading's first letter, or goes
    // on a reading right after the one before: an i, u or v after a Han character's initial
    // is possible only inside its reading.
    bool lands = true;
    const int counted = std::min(size, kCounted);
    for (int i = 1; i < counted; ++i) {
        const bool startsWord = name.starts & letterBits[i];
        const bool follows = (name.pairs & pairBits[i]) && (!wide || wide->has(widePairs[i]));
        later += Base + (startsWord ? WordStart : 0) + (follows ? Consecutive : gap(1));
        run = run && follows;
        wordRuns = wordRuns && (startsWord || follows);
        lands = lands && ((name.entry & letterBits[i]) || follows);
    }
    if (!lands)
        return kNoLanding;
    later += static_cast<long>(size - counted) * (Base + WordStart + Consecutive);
    // A word-start match has its second character right after a word-start first one, or
    // starting a word itself.
    if (size >= 2 && !(name.starts & second) && !(name.wordPairs & firstPair))
        wordRuns = false;

    MatchKind kind;
    long points;
    if (firstUnit && (second == 0 || (name.second & second)) && run) {
        // Each query character lands on one unit at most.
        kind = name.unitCount <= size ? MatchKind::Exact : MatchKind::Prefix;
        points = Base + WordStart + FirstUnit;
    } else if (wordStart && wordRuns) {
        kind = MatchKind::WordStart;
        points = Base + WordStart + (firstUnit ? FirstUnit : lead(1));
    } else if (run) {
        kind = MatchKind::Substring;
        points = Base + lead(1);
    } else {
        kind = MatchKind::Fuzzy;
        points = Base + (wordStart ? WordStart : 0) + (firstUnit ? FirstUnit : lead(1));
    }
    points += later;
    // A scattered match breaks its run somewhere.
    if (kind == MatchKind::Fuzzy && run && size >= 2)
        points += gap(1) - Consecutive;
    const long unmatched =
        kind == MatchKind::Exact ? 0 : std::clamp<long>(name.unitCount - size, 0, 64);
    const long inside = std::clamp<long>(points + InsideBase - unmatched, 0, kKindSpan - 1);
    return static_cast<int>(kind) * kKindSpan + static_cast<int>(inside);
}

} // namespace ks
