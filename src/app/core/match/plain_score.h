#pragma once

#include "app/core/match/name_text.h"

#include <optional>
#include <vector>

namespace ks {

// The matcher's score for a name whose every unit is one QChar matched only by itself (no
// marks, no surrogate pairs, no readings in play): the same runs, alignment and points, read
// straight off the folded text without building units or slots. Most Latin names are such.
class PlainScore {
public:
    // Whether a name qualifies: with pinyin on, a Han character brings readings.
    static bool applies(const NameView& name, bool pinyin);

    // Nothing when the query does not match; else exactly what Matcher::score gives.
    std::optional<int> score(const NameView& name, const std::vector<char32_t>& query, bool fuzzy);

private:
    // Best alignment of query in order with gaps into _fuzzy (unit per query character).
    bool align(const NameView& name, const std::vector<char32_t>& query);
    static int pointsOf(const NameView& name, const std::vector<int>& units);

    std::vector<int> _rows; // query size × units
    std::vector<int> _from;
    std::vector<int> _fuzzy;
    std::vector<int> _run;
};

} // namespace ks
