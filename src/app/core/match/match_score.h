#pragma once

#include "app/core/match/match_types.h"
#include "app/core/match/match_units.h"

#include <vector>

namespace ks {

// Where one query character landed: a unit, and for a Han unit matched by a reading, the
// letter's offset in that reading (0 for everything else).
struct MatchStep {
    int unit = 0;
    int offset = 0;
};

// The points the contiguous search and the fuzzy search both maximise. Runs of adjacent
// characters and word starts earn most; gaps and a late first character cost a little.
namespace MatchPoints {
constexpr int Base = 16;
constexpr int WordStart = 10;
constexpr int FirstUnit = 6;
constexpr int Consecutive = 14;
constexpr int GapStart = 5;
constexpr int GapExtend = 1;
constexpr int LeadPerUnit = 1;
constexpr int LeadMax = 10;
constexpr int MaxPerCharacter = Base + WordStart + FirstUnit + Consecutive;
// Lifts every in-kind score above zero before shorter names are preferred.
constexpr int InsideBase = 100;

inline int landing(const MatchUnit& unit, int unitIndex, int offset) {
    if (offset != 0)
        return Base;
    return Base + (unit.wordStart ? WordStart : 0) + (unitIndex == 0 ? FirstUnit : 0);
}
inline int lead(int unitIndex) {
    return -LeadPerUnit * (unitIndex < LeadMax ? unitIndex : LeadMax);
}
inline int gap(int skippedUnits) {
    return -(GapStart + GapExtend * (skippedUnits - 1));
}
} // namespace MatchPoints

bool isConsecutive(const MatchStep& previous, const MatchStep& step);

// Points of a whole alignment, before the kind is added.
int alignmentPoints(const std::vector<MatchUnit>& units, const std::vector<MatchStep>& steps);

// Every run of the alignment begins on a word start: an acronym such as "vsc".
bool runsStartWords(const std::vector<MatchUnit>& units, const std::vector<MatchStep>& steps);

// Final score: the kind first, then the points, then shorter names.
int finalScore(MatchKind kind, int points, int unitCount, int matchedUnits);

} // namespace ks
