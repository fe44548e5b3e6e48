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

bool Matcher::evaluate(const NameView& name, bool mayRun) {
    if (_query.isEmpty() || name.length == 0)
        return false;
    splitUnits(name, _options.pinyin, _units);
    const std::vector<char32_t>& query = _query.codePoints();
    const long reach =
        static_cast<long>(_units.size()) * (_options.pinyin ? PinyinTable::kMaxSyllableLength : 1);
    if (static_cast<long>(query.size()) > reach)
        return false;

    std::optional<MatchKind> kind = mayRun ? _contiguous.find(_units, query, _steps) : std::nullopt;
    if (_options.fuzzy && (!kind || *kind < MatchKind::WordStart) &&
        _fuzzy.find(_units, query, _fuzzySteps)) {
        // An acronym outranks a run inside a word; a scattered match does not.
        if (runsStartWords(_units, _fuzzySteps)) {
            kind = MatchKind::WordStart;
            _steps.swap(_fuzzySteps);
        } else if (!kind) {
            kind = MatchKind::Fuzzy;
            _steps.swap(_fuzzySteps);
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
    for (const MatchStep& step : _steps) {
        if (step.unit != lastUnit)
            ++matchedUnits;
        lastUnit = step.unit;
    }
    return finalScore(_kind, alignmentPoints(_units, _steps), static_cast<int>(_units.size()),
                      matchedUnits);
}

std::optional<int> Matcher::score(const NameView& name, bool mayRun) {
    if (!evaluate(name, mayRun))
        return std::nullopt;
    return scoreOfSteps();
}

std::optional<Match> Matcher::match(const NameView& name) {
    if (!evaluate(name))
        return std::nullopt;
    Match result;
    result.kind = _kind;
    result.score = scoreOfSteps();
    int lastUnit = -1;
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
