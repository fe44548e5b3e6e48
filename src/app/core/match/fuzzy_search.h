#pragma once

#include "app/core/match/match_score.h"

#include <vector>

namespace ks {

// Finds the alignment of the query's characters, in order and with gaps allowed, that earns
// the most points (dynamic programming over query characters × the letters a name offers).
class FuzzySearch {
public:
    // Names and queries beyond this many cells are not searched fuzzily (a few MB of memory).
    static constexpr long kMaxCells = 1L << 20;

    // Fills steps with the best alignment; false when there is none.
    bool find(const std::vector<MatchUnit>& units, const std::vector<char32_t>& query,
              std::vector<MatchStep>& steps);

private:
    struct Slot {
        char32_t letter;
        int unit;
        int offset;   // in the reading; 0 for a unit's own code point
        bool reading; // a reading letter, so a typed u also stands for v
    };

    void buildSlots(const std::vector<MatchUnit>& units);

    std::vector<Slot> _slots;
    std::vector<int> _unitSlotBegin; // units + 1 entries
    std::vector<int> _score;         // query size × slots
    std::vector<int> _from;          // the slot of the previous character, or -1
    std::vector<int> _unitBest;      // previous row's best score per unit
    std::vector<int> _unitBestSlot;
};

} // namespace ks
