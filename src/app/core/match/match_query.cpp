/*
 * Turns typed text into the folded code points a name is compared with. It trims outer spaces,
 * joins surrogate pairs, drops combining marks and folds each code point with foldCodePoint.
 */
#include "app/core/match/match_query.h"

#include "app/core/match/name_text.h"

#include <QChar>
#include <algorithm>

namespace ks {

MatchQuery::MatchQuery(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char32_t cp = trimmed[i].unicode();
        // A lone surrogate becomes U+FFFD.
        if (QChar::isHighSurrogate(cp) && i + 1 < trimmed.size() &&
            trimmed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(trimmed[i], trimmed[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(cp))
            cp = 0xFFFD;
        // Names keep marks as part of their letters, so a typed mark asks for nothing more.
        if (QChar::isMark(cp))
            continue;
        // Marks are skipped before this check, so they do not count toward the limit. The 257th
        // kept code point clears the query, which leaves it empty.
        if (static_cast<int>(_codePoints.size()) == kMaxLength) {
            _tooLong = true;
            _codePoints.clear();
            return;
        }
        _codePoints.push_back(foldCodePoint(cp));
    }
}

// A too-long query never extends or is extended. Equal queries extend each other.
bool MatchQuery::extends(const MatchQuery& other) const {
    return !_tooLong && !other._tooLong && other._codePoints.size() <= _codePoints.size() &&
           std::equal(other._codePoints.begin(), other._codePoints.end(), _codePoints.begin());
}

} // namespace ks
