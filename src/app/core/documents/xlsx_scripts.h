#pragma once

#include <QString>

namespace ks::documents {

// The Python programs that read and write workbooks with openpyxl. Paths and numbers come in
// as command-line arguments, rows as JSON on standard input; a missing openpyxl exits with 3.
namespace xlsx {

// argv: path, row limit. Prints {"rows", "cols", "preview"} of the active sheet.
QString previewScript();
// argv: path, row limit. Prints {"rows", "text"}: the active sheet's first rows, cells
// joined by tabs.
QString textScript();
// argv: source, target. Writes the active sheet as UTF-8 CSV with a byte-order mark.
QString toCsvScript();
// argv: target, optional source workbook. Writes the rows of the source's active sheet, or
// the JSON list of rows on standard input, as a new workbook.
QString toXlsxScript();

constexpr int kMissingOpenpyxl = 3;

} // namespace xlsx
} // namespace ks::documents
