#pragma once

#include "app/core/match/contiguous_search.h"
#include "app/core/match/fuzzy_search.h"
#include "app/core/match/match_query.h"
#include "app/core/match/match_types.h"
#include "app/core/match/name_text.h"
#include "app/core/match/plain_score.h"

#include <optional>

namespace ks {

// Matches one query against names: exact and prefix first, then word starts and acronyms,
// then substrings, then (when fuzzy) any subsequence; Han characters also by their pinyin.
// Keeps scratch space between calls, so one instance serves one thread.
class Matcher {
public:
    explicit Matcher(MatchOptions options = {});

    void setOptions(MatchOptions options) { _options = options; }
    MatchOptions options() const { return _options; }
    void setQuery(QStringView query);
    const MatchQuery& query() const { return _query; }

    // Nothing for an empty or overlong query, or a name the query does not match.
    std::optional<Match> match(QStringView name);
    std::optional<Match> match(const NameView& name);
    // The score alone, without positions: for ranking many names before showing a few.
    std::optional<int> score(const NameView& name);

    // What a caller ranking many names knows before scoring one.
    struct Hints {
        // False: the query cannot run unbroken through the name, so only the subsequence
        // search is tried.
        bool mayRun = true;
        // Only a match of at least this kind is of use; below it the name is not looked at
        // in full.
        MatchKind least = MatchKind::Fuzzy;
    };
    struct Scored {
        bool matched = false;
        // Not matched because it could not reach hints.least; it may still match lower.
        bool belowLeast = false;
        int score = 0;
    };
    Scored score(const NameView& name, const Hints& hints);

private:
    // Fills _kind and _steps; false when the name does not match.
    bool evaluate(const NameView& name, const Hints& hints, Scored* facts);
    int scoreOfSteps() const;

    MatchKind _kind = MatchKind::Fuzzy;
    MatchOptions _options;
    MatchQuery _query;
    ContiguousSearch _contiguous;
    FuzzySearch _fuzzy;
    PlainScore _plain;
    std::vector<MatchUnit> _units;
    std::vector<MatchStep> _steps;
    std::vector<MatchStep> _fuzzySteps;
};

} // namespace ks
