/*
 * Turns an alignment of query characters over a name's units into points. Each step earns its
 * landing points, plus a lead bonus for the first step, a consecutive bonus when it directly
 * follows the previous step, or a gap charge otherwise. finalScore places the points inside the
 * band of the match kind.
 */
#include "app/core/match/match_score.h"

#include <algorithm>

namespace ks {

// For example, (2, 3) then (2, 4) is consecutive, and so is (2, 4) then (3, 0). (2, 4) then (3, 1)
// is not.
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

// True when each run of consecutive steps begins at offset 0 of a unit marked wordStart.
bool runsStartWords(const std::vector<MatchUnit>& units, const std::vector<MatchStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && isConsecutive(steps[i - 1], steps[i]))
            continue;
        if (steps[i].offset != 0 || !units[steps[i].unit].wordStart)
            return false;
    }
    return true;
}

// Unmatched units cost one point each, with at most 64 counted. For example, 10 units with 3
// matched subtract 7. Clamping keeps the result inside the kind's band.
int finalScore(MatchKind kind, int points, int unitCount, int matchedUnits) {
    const int unmatched = std::min(unitCount - matchedUnits, 64);
    // Points of the longest query stay inside the kind's span.
    const int inside = std::clamp(points + MatchPoints::InsideBase - unmatched, 0, kKindSpan - 1);
    return static_cast<int>(kind) * kKindSpan + inside;
}

} // namespace ks
