#pragma once

#include <QString>

namespace ks::documents {

// The text of a Word document (.docx): the paragraphs of word/document.xml, one per line,
// with tabs and line breaks kept. False with `error` set when the file is no such document.
bool readDocxText(const QString& path, QString* text, QString* error);

} // namespace ks::documents
