#pragma once

#include <QString>

namespace ks::documents {

// The text of a PDF, page by page (pages separated by a blank line). `pages` is the page
// count. False with `error` set when the file cannot be opened or is locked.
bool readPdfText(const QString& path, QString* text, int* pages, QString* error);

} // namespace ks::documents
