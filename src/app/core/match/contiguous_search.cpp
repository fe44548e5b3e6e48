/*
 * Searches a name's units for the query as one contiguous run, where a unit matches either by its
 * own code point or by leading letters of one of its pinyin readings. find tries each start unit
 * in turn with the recursive runFrom. runFrom writes one step per query character and memoises
 * failed (unit, query index) pairs in _failed. A run from the first unit or from a word start
 * decides the result at once; a plain substring run is kept aside while later starts are tried.
 */
#include "app/core/match/contiguous_search.h"

#include <algorithm>

namespace ks {

std::optional<MatchKind> ContiguousSearch::find(const std::vector<MatchUnit>& units,
                                                const std::vector<char32_t>& query,
                                                std::vector<MatchStep>& steps, bool fromFirstOnly) {
    _units = &units;
    _query = &query;
    _steps = &steps;
    const int unitCount = static_cast<int>(units.size());
    const int width = static_cast<int>(query.size()) + 1;
    // One flag per (unit, query index) pair, with units 0 through unitCount included; all flags
    // are reset on every call.
    _failed.assign(static_cast<size_t>(unitCount + 1) * width, false);
    steps.assign(query.size(), MatchStep{});

    std::vector<MatchStep>& substring = _substring;
    substring.clear();
    // With fromFirstOnly, only start 0 is tried; an empty name tries no start.
    for (int start = 0; start < (fromFirstOnly ? std::min(unitCount, 1) : unitCount); ++start) {
        if (!runFrom(start, 0))
            continue;
        // A run from the first unit wins at once: Exact when it used up every unit, otherwise
        // Prefix.
        if (start == 0)
            return _endUnit == unitCount ? MatchKind::Exact : MatchKind::Prefix;
        if (units[start].wordStart)
            return MatchKind::WordStart;
        // Only the first substring run is kept, copied out because later successful starts
        // overwrite steps.
        if (substring.empty())
            substring = steps;
    }
    if (substring.empty())
        return std::nullopt;
    // Later substring runs overwrote steps, so swapping restores the first one found.
    steps.swap(substring);
    return MatchKind::Substring;
}

bool ContiguousSearch::runFrom(int unitIndex, int queryIndex) {
    const std::vector<char32_t>& query = *_query;
    const int querySize = static_cast<int>(query.size());
    // The whole query has been placed; _endUnit records where the run stopped so find can tell
    // Exact from Prefix.
    if (queryIndex == querySize) {
        _endUnit = unitIndex;
        return true;
    }
    if (unitIndex == static_cast<int>(_units->size()))
        return false;
    const size_t memo = static_cast<size_t>(unitIndex) * (querySize + 1) + queryIndex;
    if (_failed[memo])
        return false;

    const MatchUnit& unit = (*_units)[unitIndex];
    // A direct code point match consumes one query character; the step is written only once the
    // rest of the run succeeds.
    if (unit.codePoint == query[queryIndex] && runFrom(unitIndex + 1, queryIndex + 1)) {
        (*_steps)[queryIndex] = {unitIndex, 0};
        return true;
    }
    for (int r = 0; r < unit.readings.count; ++r) {
        const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
        int common = 0;
        // common counts how far the rest of the query follows this reading letter by letter: for
        // the reading "shi" and the query rest "sh", common is 2.
        while (common < static_cast<int>(reading.size()) && queryIndex + common < querySize &&
               readingLetterMatches(query[queryIndex + common], reading[common]))
            ++common;
        // Shortest first: each character entered is a word start, so "gsh" reads 格式化 as
        // g+s+h rather than g+sh.
        for (int taken = 1; taken <= common; ++taken) {
            if (runFrom(unitIndex + 1, queryIndex + taken)) {
                for (int k = 0; k < taken; ++k)
                    (*_steps)[queryIndex + k] = {unitIndex, k};
                return true;
            }
        }
    }
    // Reached only after every way forward from this pair has failed, so the memo marks proven
    // failures only.
    _failed[memo] = true;
    return false;
}

} // namespace ks
