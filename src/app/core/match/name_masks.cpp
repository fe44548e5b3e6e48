#include "app/core/match/name_masks.h"

#include "app/core/match/match_units.h"

namespace ks {

std::uint64_t maskBit(char32_t cp) {
    if (cp >= U'a' && cp <= U'z')
        return std::uint64_t(1) << (cp - U'a');
    if (cp >= U'0' && cp <= U'9')
        return std::uint64_t(1) << (26 + (cp - U'0'));
    return std::uint64_t(1) << (36 + cp % 28);
}

NameMasks NameMasks::of(const NameView& name) {
    thread_local std::vector<MatchUnit> units;
    splitUnits(name, true, units);
    NameMasks masks;
    for (size_t u = 0; u < units.size(); ++u) {
        const MatchUnit& unit = units[u];
        std::uint64_t entry = maskBit(unit.codePoint);
        for (int r = 0; r < unit.readings.count; ++r) {
            const std::string_view reading = PinyinTable::syllable(unit.readings.ids[r]);
            entry |= maskBit(static_cast<unsigned char>(reading[0]));
            for (char letter : reading) {
                masks.all |= maskBit(static_cast<unsigned char>(letter));
                if (letter == 'v')
                    masks.all |= maskBit(U'u'); // ü typed as u
            }
            masks.han = true;
        }
        masks.entry |= entry;
        masks.all |= entry;
        if (unit.wordStart)
            masks.starts |= entry;
        if (u == 0)
            masks.first = entry;
    }
    return masks;
}

QueryMasks::QueryMasks(const MatchQuery& query) {
    const std::vector<char32_t>& points = query.codePoints();
    for (size_t i = 0; i < points.size(); ++i)
        (i == 0 ? first : rest) |= maskBit(points[i]);
}

} // namespace ks
