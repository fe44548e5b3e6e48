#include "app/core/match/match_score.h"

#include <algorithm>

namespace ks {

bool isConsecutive(const MatchStep& previous, const MatchStep& step) {
    if (step.unit == previous.unit)
        return step.offset == previous.offset + 1;
    return step.unit == previous.unit + 1 && step.offset == 0;
}

int alignmentPoints(const std::vector<MatchUnit>& units, const std::vector<MatchStep>& steps) {
    int points = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const MatchStep& step = steps[i];
        points += MatchPoints::landing(units[step.unit], step.unit, step.offset);
        if (i == 0)
            points += MatchPoints::lead(step.unit);
        else if (isConsecutive(steps[i - 1], step))
            points += MatchPoints::Consecutive;
        else
            points += MatchPoints::gap(step.unit - steps[i - 1].unit - 1);
    }
    return points;
}

bool runsStartWords(const std::vector<MatchUnit>& units, const std::vector<MatchStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && isConsecutive(steps[i - 1], steps[i]))
            continue;
        if (steps[i].offset != 0 || !units[steps[i].unit].wordStart)
            return false;
    }
    return true;
}

namespace {
// Lifts every in-kind score above zero before shorter names are preferred.
constexpr int kInsideBase = 100;
} // namespace

int finalScore(MatchKind kind, int points, int unitCount, int matchedUnits) {
    const int unmatched = std::min(unitCount - matchedUnits, 64);
    // Points of the longest query stay inside the kind's span.
    const int inside = std::clamp(points + kInsideBase - unmatched, 0, kKindSpan - 1);
    return static_cast<int>(kind) * kKindSpan + inside;
}

int scoreCeiling(MatchKind kind, int querySize, const CeilingFacts& facts) {
    using namespace MatchPoints;
    // The first character: a run inside a word starts neither the name nor a word.
    long first = Base;
    if (kind == MatchKind::Exact || kind == MatchKind::Prefix) {
        first += WordStart + FirstUnit;
    } else if (kind != MatchKind::Substring) {
        first += (facts.wordStart ? WordStart : 0) + (facts.firstUnit ? FirstUnit : lead(1));
    } else {
        first += lead(1);
    }
    // Every later character at best starts a word right after the one before; a scattered
    // match has at least one gap.
    const long later = std::max(querySize - 1, 0);
    long points = first + later * (Base + WordStart + Consecutive);
    if (kind == MatchKind::Fuzzy && later > 0)
        points += gap(1) - Consecutive;
    const bool whole = kind == MatchKind::Exact;
    const long unmatched = whole ? 0 : std::clamp<long>(facts.unitCount - querySize, 0, 64);
    const long inside = std::clamp<long>(points + kInsideBase - unmatched, 0, kKindSpan - 1);
    return static_cast<int>(kind) * kKindSpan + static_cast<int>(inside);
}

} // namespace ks
