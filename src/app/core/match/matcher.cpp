/*
 * Matches one query against one name at a time. evaluate splits the name into units, tries the
 * contiguous search and then, when allowed, the fuzzy search. It leaves the winning kind in _kind
 * and its alignment in _steps. scoreOfSteps and match read those members, so they are only
 * meaningful right after a successful evaluate on the same instance. The plain score overload
 * first tries PlainScore and skips the unit path entirely when that applies.
 */
#include "app/core/match/matcher.h"

namespace ks {

Matcher::Matcher(MatchOptions options) : _options(options) {}

void Matcher::setQuery(QStringView query) {
    _query = MatchQuery(query);
}

std::optional<Match> Matcher::match(QStringView name) {
    const NameText text(name);
    return match(text.view());
}

bool Matcher::evaluate(const NameView& name, const Hints& hints, Scored* facts) {
    if (_query.isEmpty() || name.length == 0)
        return false;
    splitUnits(name, _options.pinyin, _units);
    const std::vector<char32_t>& query = _query.codePoints();
    // A unit absorbs at most one query character, or with pinyin up to kMaxSyllableLength letters
    // of one reading. A longer query cannot fit: without pinyin, 3 units reject a 4-character
    // query at once.
    const long reach =
        static_cast<long>(_units.size()) * (_options.pinyin ? PinyinTable::kMaxSyllableLength : 1);
    if (static_cast<long>(query.size()) > reach)
        return false;

    // Prefix and exact matches run from the first unit; nothing else reaches them.
    const bool firstOnly = hints.least >= MatchKind::Prefix;
    std::optional<MatchKind> kind =
        hints.mayRun ? _contiguous.find(_units, query, _steps, firstOnly) : std::nullopt;
    if (firstOnly && !kind) {
        if (facts)
            facts->belowLeast = true;
        return false;
    }
    // Fuzzy runs only when nothing contiguous matched or the contiguous kind is below WordStart,
    // because only an acronym result could raise it.
    if (_options.fuzzy && (!kind || *kind < MatchKind::WordStart)) {
        if (_fuzzy.find(_units, query, _fuzzySteps)) {
            // An acronym outranks a run inside a word; a scattered match does not.
            if (runsStartWords(_units, _fuzzySteps)) {
                kind = MatchKind::WordStart;
                _steps.swap(_fuzzySteps);
            } else if (!kind) {
                kind = MatchKind::Fuzzy;
                _steps.swap(_fuzzySteps);
            }
        }
    }
    if (!kind)
        return false;
    _kind = *kind;
    return true;
}

int Matcher::scoreOfSteps() const {
    int matchedUnits = 0;
    int lastUnit = -1;
    // Several query characters can land on one Han unit through its reading; adjacent steps on the
    // same unit count it only once.
    for (const MatchStep& step : _steps) {
        if (step.unit != lastUnit)
            ++matchedUnits;
        lastUnit = step.unit;
    }
    return finalScore(_kind, alignmentPoints(_units, _steps), static_cast<int>(_units.size()),
                      matchedUnits);
}

std::optional<int> Matcher::score(const NameView& name) {
    if (PlainScore::applies(name, _options.pinyin))
        return _plain.score(name, _query.codePoints(), _options.fuzzy);
    if (!evaluate(name, Hints(), nullptr))
        return std::nullopt;
    return scoreOfSteps();
}

Matcher::Scored Matcher::score(const NameView& name, const Hints& hints) {
    Scored scored;
    if (!evaluate(name, hints, &scored))
        return scored;
    scored.matched = true;
    scored.score = scoreOfSteps();
    return scored;
}

std::optional<Match> Matcher::match(const NameView& name) {
    if (!evaluate(name, Hints(), nullptr))
        return std::nullopt;
    Match result;
    result.kind = _kind;
    result.score = scoreOfSteps();
    int lastUnit = -1;
    // Each matched unit is emphasised once and whole, covering its combining marks and both
    // surrogate halves.
    for (const MatchStep& step : _steps) {
        if (step.unit == lastUnit)
            continue;
        lastUnit = step.unit;
        const MatchUnit& unit = _units[step.unit];
        for (int i = 0; i < unit.length; ++i)
            result.positions.append(unit.begin + i);
    }
    return result;
}

} // namespace ks
