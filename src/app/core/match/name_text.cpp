/*
 * Folds a name for matching while keeping one entry per original QChar. foldName walks the name by
 * code point and marks combining marks and low surrogate halves as continuations. It flags word
 * starts by comparing each character's class with the previous non-mark one, and it records each
 * unit's pinyin reading set. Folding never changes a code point's UTF-16 width, so folded index i
 * stays original index i. NameText::view hands out pointers into NameText's own buffers, so the
 * view is valid only while that NameText lives unchanged.
 */
#include "app/core/match/name_text.h"

#include "app/core/match/pinyin_table.h"

#include <QList>

namespace ks {

namespace {

enum class Class { Separator, Lower, Upper, OtherLetter, Digit, Han };

Class classOf(char32_t cp) {
    // Han is tested first because Han ideographs are letters that would otherwise fall through to
    // OtherLetter.
    if (QChar::script(cp) == QChar::Script_Han && QChar::isLetter(cp))
        return Class::Han;
    if (QChar::isDigit(cp))
        return Class::Digit;
    if (QChar::isLower(cp))
        return Class::Lower;
    if (QChar::isUpper(cp) || QChar::isTitleCase(cp))
        return Class::Upper;
    if (QChar::isLetterOrNumber(cp))
        return Class::OtherLetter;
    return Class::Separator;
}

// Where a reader's eye sees a new word: after separators, at camelCase humps, at letter/digit
// changes, and at every Han character.
bool startsWord(Class previous, Class current) {
    if (current == Class::Separator)
        return false;
    if (current == Class::Han || previous == Class::Separator || previous == Class::Han)
        return true;
    if (current == Class::Digit)
        return previous != Class::Digit;
    if (previous == Class::Digit)
        return true;
    // Among letters, only a lower-to-upper change starts a word: in "fooBar" the B does, while
    // "FOO" stays one word.
    return previous == Class::Lower && current == Class::Upper;
}

} // namespace

char32_t foldCodePoint(char32_t cp) {
    // Only code points from 0xC0 up are decomposed, which leaves ASCII untouched; the first code
    // point of a canonical decomposition is taken as the base letter.
    if (cp >= 0xC0 && QChar::decompositionTag(cp) == QChar::Canonical) {
        const QString parts = QChar::decomposition(cp);
        if (!parts.isEmpty()) {
            const char32_t base = QStringView(parts).toUcs4().value(0);
            // Only the base letter of a mark sequence; never a different kind of character.
            if (base != 0 && QChar::requiresSurrogates(base) == QChar::requiresSurrogates(cp))
                cp = base;
        }
    }
    const char32_t folded = QChar::toCaseFolded(cp);
    // A case fold that would change the UTF-16 width is dropped, which keeps folded text
    // index-aligned with the original.
    return QChar::requiresSurrogates(folded) == QChar::requiresSurrogates(cp) ? folded : cp;
}

void foldName(QStringView original, QString& text, QByteArray& flags,
              std::vector<std::uint16_t>& readingSets) {
    const qsizetype size = original.size();
    Class previous = Class::Separator;
    bool first = true;
    for (qsizetype i = 0; i < size;) {
        char32_t cp = original[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < size && original[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(original[i], original[i + 1]);
            width = 2;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD; // a lone half compares as nothing real
        }
        std::uint8_t flag = 0;
        std::uint16_t readingSet = 0;
        // A mark at the very start has nothing to attach to, so it starts a unit. Marks never
        // update previous, so word starts are judged past them.
        if (!first && QChar::isMark(cp)) {
            flag = NameFlag::Continuation;
        } else {
            const Class current = classOf(cp);
            if (first || startsWord(previous, current))
                flag |= NameFlag::WordStart;
            readingSet = PinyinTable::readingSet(cp);
            if (readingSet != 0)
                flag |= NameFlag::Han;
            previous = current;
            first = false;
        }
        const char32_t folded = foldCodePoint(cp);
        // A surrogate pair fills two slots. The second slot is flagged Continuation and has
        // reading set 0, so splitUnits merges it into the first.
        if (width == 2) {
            text.append(QChar::highSurrogate(folded));
            text.append(QChar::lowSurrogate(folded));
            flags.append(static_cast<char>(flag));
            flags.append(static_cast<char>(NameFlag::Continuation));
            readingSets.push_back(readingSet);
            readingSets.push_back(0);
        } else {
            text.append(QChar(static_cast<char16_t>(folded)));
            flags.append(static_cast<char>(flag));
            readingSets.push_back(readingSet);
        }
        i += width;
    }
}

NameText::NameText(QStringView original) {
    _text.reserve(original.size());
    _flags.reserve(original.size());
    _readingSets.reserve(original.size());
    foldName(original, _text, _flags, _readingSets);
}

NameView NameText::view() const {
    return {reinterpret_cast<const char16_t*>(_text.utf16()),
            reinterpret_cast<const std::uint8_t*>(_flags.constData()), _readingSets.data(),
            length()};
}

} // namespace ks
