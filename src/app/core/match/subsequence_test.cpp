#include "app/core/match/subsequence_test.h"

#include "app/core/match/pinyin_table.h"

#include <QChar>
#include <algorithm>

namespace ks {

void SubsequenceTest::setQuery(const std::vector<char32_t>& query) {
    std::fill(std::begin(_ascii), std::end(_ascii), 0);
    std::fill(std::begin(_reading), std::end(_reading), 0);
    _others.clear();
    _size = static_cast<int>(query.size());
    _pairs = std::any_of(query.begin(), query.end(),
                         [](char32_t cp) { return QChar::requiresSurrogates(cp); });
    if (_size > kMaxQuery)
        return;
    for (int j = 0; j < _size; ++j) {
        const std::uint64_t bit = std::uint64_t(1) << j;
        const char32_t cp = query[j];
        if (cp < 128) {
            _ascii[cp] |= bit;
            continue;
        }
        auto it = std::find_if(_others.begin(), _others.end(),
                               [cp](const auto& other) { return other.first == cp; });
        if (it == _others.end())
            _others.push_back({cp, bit});
        else
            it->second |= bit;
    }
    std::copy(std::begin(_ascii), std::end(_ascii), std::begin(_reading));
    _reading['v'] |= _ascii['u'];
}

bool SubsequenceTest::mayMatch(const NameView& name, bool readings) const {
    if (_size == 0 || _size > kMaxQuery)
        return _size != 0;
    const std::uint64_t done = std::uint64_t(1) << _size;
    // Bit j: the first j query characters have landed on the units read so far. A mark or a
    // surrogate half read alone is never a query character, so a name's flags are not needed
    // unless the query holds a pair itself.
    std::uint64_t reached = 1;
    for (int i = 0; i < name.length; ++i) {
        char32_t cp = name.text[i];
        if (_pairs) {
            if ((name.flags[i] & NameFlag::Continuation) && i > 0)
                continue;
            if (QChar::isHighSurrogate(cp) && i + 1 < name.length &&
                QChar::isLowSurrogate(name.text[i + 1]))
                cp = QChar::surrogateToUcs4(name.text[i], name.text[i + 1]);
        }
        std::uint64_t next = (reached & positionsOf(cp)) << 1;
        // Only a Han character, never a mark or a low half, has a reading set.
        if (readings && name.readingSets[i] != 0) {
            // Each longer start of a reading takes one more query character.
            const char* letter = PinyinTable::spelling(name.readingSets[i]);
            while (*letter) {
                std::uint64_t run = reached;
                for (; *letter && run; ++letter) {
                    run = (run & _reading[static_cast<unsigned char>(*letter) & 0x7F]) << 1;
                    next |= run;
                }
                while (*letter)
                    ++letter;
                ++letter; // past the reading's end
            }
        }
        reached |= next;
        if (reached & done)
            return true;
    }
    return false;
}

} // namespace ks
