/*
 * Finds the highest-scoring placement of each query character, in order, on a name's units, where
 * a character may land on a unit's own code point or on a letter of one of its pinyin readings.
 * buildSlots flattens the units into slots. find fills one score row per query character across
 * all slots and records, in a parallel table, which slot each landing came from. After each row,
 * the best score per unit is kept so the next row can look up whole units instead of single slots.
 * The path is then traced back into steps.
 */
#include "app/core/match/fuzzy_search.h"

#include <climits>

namespace ks {

namespace {
// Marks a cell that no alignment reaches, far below any real score; every sum first checks for it.
constexpr int kNone = INT_MIN / 4;

// Exact equality otherwise; only reading letters take the u-for-v substitution, never a unit's own
// code point.
bool letterMatches(char32_t query, char32_t letter, bool reading) {
    return query == letter || (reading && letter == U'v' && query == U'u');
}
} // namespace

// Slots of unit u occupy one contiguous run: its code point first, then each reading's letters in
// order. For a unit with the reading "ba" that is three slots, with offsets 0, 0 and 1. The code
// point and the first letter of each reading share offset 0.
void FuzzySearch::buildSlots(const std::vector<MatchUnit>& units) {
    _slots.clear();
    _unitSlotBegin.clear();
    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
        const MatchUnit& unit = units[u];
        _unitSlotBegin.push_back(static_cast<int>(_slots.size()));
        _slots.push_back({unit.codePoint, u, 0, false});
        for (int r = 0; r < unit.readings.count; ++r) {
            const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
            for (int k = 0; k < static_cast<int>(reading.size()); ++k)
                _slots.push_back({static_cast<char32_t>(reading[k]), u, k, true});
        }
    }
    // The closing entry lets [u, u + 1) bound the last unit's slots like any other.
    _unitSlotBegin.push_back(static_cast<int>(_slots.size()));
}

bool FuzzySearch::find(const std::vector<MatchUnit>& units, const std::vector<char32_t>& query,
                       std::vector<MatchStep>& steps) {
    const int unitCount = static_cast<int>(units.size());
    const int querySize = static_cast<int>(query.size());
    if (unitCount == 0 || querySize == 0)
        return false;
    buildSlots(units);
    const int slotCount = static_cast<int>(_slots.size());
    // Checked before assign, so an oversized name or query never allocates the tables.
    if (static_cast<long>(slotCount) * querySize > kMaxCells)
        return false;
    _score.assign(static_cast<size_t>(slotCount) * querySize, kNone);
    _from.assign(static_cast<size_t>(slotCount) * querySize, -1);
    _unitBest.assign(unitCount, kNone);
    _unitBestSlot.assign(unitCount, -1);

    for (int i = 0; i < querySize; ++i) {
        int* row = &_score[static_cast<size_t>(i) * slotCount];
        int* from = &_from[static_cast<size_t>(i) * slotCount];
        const int* previous = i > 0 ? &_score[static_cast<size_t>(i - 1) * slotCount] : nullptr;
        // Best earlier landing two or more units back, already charged for the gap to unit u.
        int carry = kNone;
        int carrySlot = -1;
        bool any = false;
        for (int u = 0; u < unitCount; ++u) {
            // carry keeps the best previous-row landing two or more units back. A new gap from
            // unit u - 2 costs gap(1). An older carry loses GapExtend per further unit. On a tie
            // the nearer unit wins. Unit 0 and unit 1 never get a carry.
            if (i > 0 && u >= 2) {
                const int extended = carry == kNone ? kNone : carry - MatchPoints::GapExtend;
                const int opened =
                    _unitBest[u - 2] == kNone ? kNone : _unitBest[u - 2] + MatchPoints::gap(1);
                if (opened >= extended) {
                    carry = opened;
                    carrySlot = _unitBestSlot[u - 2];
                } else {
                    carry = extended;
                }
            }
            for (int s = _unitSlotBegin[u]; s < _unitSlotBegin[u + 1]; ++s) {
                const Slot& slot = _slots[s];
                if (!letterMatches(query[i], slot.letter, slot.reading))
                    continue;
                const int landing = MatchPoints::landing(units[u], u, slot.offset);
                int best = kNone;
                int bestFrom = -1;
                // The first character may only land at offset 0, so it cannot begin in the middle
                // of a reading.
                if (i == 0) {
                    if (slot.offset == 0)
                        best = landing + MatchPoints::lead(u);
                } else if (slot.offset > 0) {
                    // Inside a reading only the letter before it can lead here.
                    if (previous[s - 1] != kNone) {
                        best = previous[s - 1] + MatchPoints::Consecutive + landing;
                        bestFrom = s - 1;
                    }
                } else {
                    // At offset 0 the previous character must sit anywhere in unit u - 1, or come
                    // through carry. So unit 0 can only take the first character.
                    if (u >= 1 && _unitBest[u - 1] != kNone) {
                        best = _unitBest[u - 1] + MatchPoints::Consecutive + landing;
                        bestFrom = _unitBestSlot[u - 1];
                    }
                    if (carry != kNone && carry + landing > best) {
                        best = carry + landing;
                        bestFrom = carrySlot;
                    }
                }
                if (best != kNone) {
                    row[s] = best;
                    from[s] = bestFrom;
                    any = true;
                }
            }
        }
        // If a character lands nowhere, no later row can chain from it, so the search stops early.
        if (!any)
            return false;
        // This row's best per unit feeds the next character.
        for (int u = 0; u < unitCount; ++u) {
            _unitBest[u] = kNone;
            _unitBestSlot[u] = -1;
            for (int s = _unitSlotBegin[u]; s < _unitSlotBegin[u + 1]; ++s) {
                if (row[s] > _unitBest[u]) {
                    _unitBest[u] = row[s];
                    _unitBestSlot[u] = s;
                }
            }
        }
    }

    // The strict > keeps the lowest-indexed slot among equal bests. The walk back stops after row
    // 0, whose from is -1.
    const int* last = &_score[static_cast<size_t>(querySize - 1) * slotCount];
    int bestSlot = -1;
    for (int s = 0; s < slotCount; ++s) {
        if (last[s] != kNone && (bestSlot < 0 || last[s] > last[bestSlot]))
            bestSlot = s;
    }
    if (bestSlot < 0)
        return false;
    steps.assign(querySize, MatchStep{});
    for (int i = querySize - 1, s = bestSlot; i >= 0; --i) {
        steps[i] = {_slots[s].unit, _slots[s].offset};
        s = _from[static_cast<size_t>(i) * slotCount + s];
    }
    return true;
}

} // namespace ks
