#pragma once

#include "app/core/match/match_score.h"
#include "app/core/match/match_types.h"

#include <optional>
#include <vector>

namespace ks {

// Finds the query as one unbroken run of the name. A Han character may give the run its full
// reading or any start of it, so "jdbg", "jidubaogao" and "jidubg" all run through 季度报告.
class ContiguousSearch {
public:
    // The best run: from the first unit, else from the first word start, else the first one.
    // fromFirstOnly: only a run from the first unit is looked for.
    std::optional<MatchKind> find(const std::vector<MatchUnit>& units,
                                  const std::vector<char32_t>& query, std::vector<MatchStep>& steps,
                                  bool fromFirstOnly = false);

private:
    bool runFrom(int unit, int queryIndex);

    const std::vector<MatchUnit>* _units = nullptr;
    const std::vector<char32_t>* _query = nullptr;
    std::vector<MatchStep>* _steps = nullptr;
    // Failures by (unit, query index): the same tail never runs twice.
    std::vector<bool> _failed;
    std::vector<MatchStep> _substring; // the first run inside a word, while looking for better
    int _endUnit = 0;
};

} // namespace ks
