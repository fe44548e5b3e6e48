/*
 * Scores a query against a name of plain units by comparing query code points with the folded text
 * directly. score first looks for a contiguous run; when fuzzy is on and the run ranks below
 * WordStart, align fills a scoring table and traces back a scattered placement. pointsOf prices
 * whichever unit list wins, and finalScore turns kind and points into the result. The table and
 * unit buffers are members, refilled for each name scored.
 */
#include "app/core/match/plain_score.h"

#include "app/core/match/fuzzy_search.h"
#include "app/core/match/match_score.h"

#include <climits>

namespace ks {

namespace {
// Marks a cell no alignment reaches; every use checks for it before adding to it.
constexpr int kNone = INT_MIN / 4;

bool startsWord(const NameView& name, int unit) {
    return name.flags[unit] & NameFlag::WordStart;
}

// Base, plus WordStart when the unit begins a word, plus FirstUnit when it is unit 0, so a first
// unit that starts a word earns all three.
int landingAt(const NameView& name, int unit) {
    using namespace MatchPoints;
    return Base + (startsWord(name, unit) ? WordStart : 0) + (unit == 0 ? FirstUnit : 0);
}
} // namespace

bool PlainScore::applies(const NameView& name, bool pinyin) {
    // A continuation unit always disqualifies; a Han unit does so only with pinyin on. An empty
    // name qualifies.
    const std::uint8_t excluded = NameFlag::Continuation | (pinyin ? NameFlag::Han : 0);
    for (int i = 0; i < name.length; ++i) {
        if (name.flags[i] & excluded)
            return false;
    }
    return true;
}

// Example: units 0, 1, 4 score landing(0)+lead(0), then landing(1)+Consecutive, then
// landing(4)+gap(2) for the two skipped units.
int PlainScore::pointsOf(const NameView& name, const std::vector<int>& units) {
    int points = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        points += landingAt(name, units[i]);
        if (i == 0)
            points += MatchPoints::lead(units[i]);
        else if (units[i] == units[i - 1] + 1)
            points += MatchPoints::Consecutive;
        else
            points += MatchPoints::gap(units[i] - units[i - 1] - 1);
    }
    return points;
}

// The same recurrence as FuzzySearch with one slot per unit, ties broken the same way.
bool PlainScore::align(const NameView& name, const std::vector<char32_t>& query) {
    const int n = name.length;
    const int q = static_cast<int>(query.size());
    // Past FuzzySearch's cell limit no alignment is tried, so the name can match only by a run.
    if (static_cast<long>(n) * q > FuzzySearch::kMaxCells)
        return false;
    _rows.assign(static_cast<size_t>(n) * q, kNone);
    _from.assign(static_cast<size_t>(n) * q, -1);
    // Cell (i, u) holds the best score with query[i] on unit u; from keeps the unit query[i-1]
    // sits on, or -1.
    for (int i = 0; i < q; ++i) {
        int* row = &_rows[static_cast<size_t>(i) * n];
        int* from = &_from[static_cast<size_t>(i) * n];
        const int* previous = i > 0 ? row - n : nullptr;
        int carry = kNone;
        int carryFrom = -1;
        bool any = false;
        for (int u = 0; u < n; ++u) {
            // carry is the best previous-row score reaching u across at least one skipped unit:
            // opening at u-2 adds gap(1), lengthening the older carry subtracts GapExtend. It
            // advances for every u, matched or not; a tie keeps the later opening.
            if (i > 0 && u >= 2) {
                const int extended = carry == kNone ? kNone : carry - MatchPoints::GapExtend;
                const int before = previous[u - 2];
                const int opened = before == kNone ? kNone : before + MatchPoints::gap(1);
                if (opened >= extended) {
                    carry = opened;
                    carryFrom = before == kNone ? -1 : u - 2;
                } else {
                    carry = extended;
                }
            }
            if (query[i] != static_cast<char32_t>(name.text[u]))
                continue;
            const int landing = landingAt(name, u);
            int best = kNone;
            int bestFrom = -1;
            if (i == 0) {
                best = landing + MatchPoints::lead(u);
            } else {
                // A direct successor wins ties: carry must score strictly more to replace it.
                if (u >= 1 && previous[u - 1] != kNone) {
                    best = previous[u - 1] + MatchPoints::Consecutive + landing;
                    bestFrom = u - 1;
                }
                if (carry != kNone && carry + landing > best) {
                    best = carry + landing;
                    bestFrom = carryFrom;
                }
            }
            if (best != kNone) {
                row[u] = best;
                from[u] = bestFrom;
                any = true;
            }
        }
        // A row with no reachable cell means this query character cannot follow the earlier ones
        // anywhere.
        if (!any)
            return false;
    }
    const int* last = &_rows[static_cast<size_t>(q - 1) * n];
    int bestUnit = -1;
    // Strict > keeps the earliest unit when scores tie.
    for (int u = 0; u < n; ++u) {
        if (last[u] != kNone && (bestUnit < 0 || last[u] > last[bestUnit]))
            bestUnit = u;
    }
    if (bestUnit < 0)
        return false;
    _fuzzy.assign(q, 0);
    for (int i = q - 1, u = bestUnit; i >= 0; --i) {
        _fuzzy[i] = u;
        u = _from[static_cast<size_t>(i) * n + u];
    }
    return true;
}

std::optional<int> PlainScore::score(const NameView& name, const std::vector<char32_t>& query,
                                     bool fuzzy) {
    const int n = name.length;
    const int q = static_cast<int>(query.size());
    if (n == 0 || q == 0 || q > n)
        return std::nullopt;

    // The run: from the first unit, else from the first word start, else the first one.
    auto runsAt = [&](int start) {
        for (int k = 0; k < q; ++k) {
            if (query[k] != static_cast<char32_t>(name.text[start + k]))
                return false;
        }
        return true;
    };
    std::optional<MatchKind> kind;
    int runStart = -1;
    // The loop stops at a run at unit 0 or at a word start; a plain substring only records its
    // first position and keeps looking for a word start.
    for (int start = 0; start + q <= n; ++start) {
        if (!runsAt(start))
            continue;
        if (start == 0) {
            kind = q == n ? MatchKind::Exact : MatchKind::Prefix;
            runStart = 0;
            break;
        }
        if (startsWord(name, start)) {
            kind = MatchKind::WordStart;
            runStart = start;
            break;
        }
        if (runStart < 0) {
            kind = MatchKind::Substring;
            runStart = start;
        }
    }
    const std::vector<int>* steps = nullptr;
    if (kind) {
        _run.resize(q);
        for (int k = 0; k < q; ++k)
            _run[k] = runStart + k;
        steps = &_run;
    }
    if (fuzzy && (!kind || *kind < MatchKind::WordStart) && align(name, query)) {
        // An acronym outranks a run inside a word; a scattered match does not.
        bool acronym = true;
        // Example: "fb" on "foo bar" lands on units 0 and 4; if both are word starts it is an
        // acronym. A character directly after the previous one needs no word start.
        for (int i = 0; i < q && acronym; ++i) {
            if (i > 0 && _fuzzy[i] == _fuzzy[i - 1] + 1)
                continue;
            acronym = startsWord(name, _fuzzy[i]);
        }
        if (acronym) {
            kind = MatchKind::WordStart;
            steps = &_fuzzy;
        } else if (!kind) {
            kind = MatchKind::Fuzzy;
            steps = &_fuzzy;
        }
    }
    if (!kind)
        return std::nullopt;
    return finalScore(*kind, pointsOf(name, *steps), n, q);
}

} // namespace ks
