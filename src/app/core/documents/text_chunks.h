#pragma once

#include <QString>
#include <QStringList>

namespace ks::documents {

// A long text in pieces of at most `maxChars`, cut at paragraph breaks where it can, else at
// line ends, else at sentence ends, else hard. Pieces are trimmed; blank ones are dropped.
// A text within the limit is one piece.
QStringList splitIntoChunks(const QString& text, qsizetype maxChars);

} // namespace ks::documents
