#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace ks {

// Per-QChar facts about a name, kept beside its folded text.
namespace NameFlag {
constexpr std::uint8_t Continuation = 1; // low surrogate or combining mark: part of the unit before
constexpr std::uint8_t WordStart = 2;    // a unit that begins a word (every Han character does)
constexpr std::uint8_t Han = 4;          // a unit that has pinyin readings
} // namespace NameFlag

// A folded name as the matcher reads it; text[i] and flags[i] describe original QChar i.
struct NameView {
    const char16_t* text = nullptr;
    const std::uint8_t* flags = nullptr;
    // Pinyin reading set of each unit's first QChar (0: none), looked up once per name.
    const std::uint16_t* readingSets = nullptr;
    int length = 0;
};

// A name folded once for many matches. Index i of text is index i of the original, so matched
// positions need no mapping back.
class NameText {
public:
    NameText() = default;
    explicit NameText(QStringView original);

    NameView view() const;
    int length() const { return static_cast<int>(_text.size()); }

private:
    QString _text;
    QByteArray _flags;
    std::vector<std::uint16_t> _readingSets;
};

// Case folding plus letters with marks as their base letter ("É" compares as "e").
char32_t foldCodePoint(char32_t codePoint);

// Appends the folded text, flags and reading sets of original, index for index.
void foldName(QStringView original, QString& text, QByteArray& flags,
              std::vector<std::uint16_t>& readingSets);

} // namespace ks
