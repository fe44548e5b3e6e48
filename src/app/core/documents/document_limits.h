#pragma once

#include <QtGlobal>

namespace ks::documents {

// How much of a document is read at most: far more than a summary can use, little enough
// that a huge file cannot exhaust memory.
constexpr qsizetype kMaxDocumentChars = 4 * 1024 * 1024;
// Rows of a workbook read as text.
constexpr int kMaxSheetTextRows = 20000;

} // namespace ks::documents
