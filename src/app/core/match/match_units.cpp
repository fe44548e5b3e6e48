/*
 * Turns a folded name into matching units. Each QChar flagged as a continuation joins the unit
 * before it. Every other QChar starts a unit that carries its code point, its word-start flag and,
 * when pinyin is on, its readings.
 */
#include "app/core/match/match_units.h"

#include <QChar>

namespace ks {

void splitUnits(const NameView& name, bool pinyin, std::vector<MatchUnit>& units) {
    units.clear();
    for (int i = 0; i < name.length; ++i) {
        const std::uint8_t flag = name.flags[i];
        // A continuation at index 0 has no unit to join, so it falls through and starts a unit of
        // its own.
        if ((flag & NameFlag::Continuation) && !units.empty()) {
            ++units.back().length;
            continue;
        }
        MatchUnit unit;
        unit.begin = i;
        char32_t cp = name.text[i];
        if (QChar::isHighSurrogate(cp) && i + 1 < name.length &&
            QChar::isLowSurrogate(name.text[i + 1]))
            cp = QChar::surrogateToUcs4(name.text[i], name.text[i + 1]);
        unit.codePoint = cp;
        unit.wordStart = flag & NameFlag::WordStart;
        if (pinyin && (flag & NameFlag::Han))
            unit.readings = name.readingSets ? PinyinTable::readingsOfSet(name.readingSets[i])
                                             : PinyinTable::readings(cp);
        units.push_back(unit);
    }
}

} // namespace ks
