#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ks::documents {

// The records of a CSV text. A double quote switches quoting on and off; inside quotes two
// double quotes give one, and commas and line breaks belong to the field. A line break
// outside quotes (LF, CR LF or CR) ends a record; blank lines are no records. Every field is
// trimmed.
struct CsvTable {
    QList<QStringList> rows; // the first `keep` records
    qsizetype totalRows = 0; // every record of the text
    int columns = 0;         // fields of the first record
};

// Reads the whole text but keeps only the first `keep` records (all when negative), so a
// sheet of 100,000 rows costs a count, not a copy.
CsvTable parseCsv(QStringView text, qsizetype keep = -1);

// One record as a CSV line (no line break): fields with a comma, quote or line break, or
// with blanks at either end, are quoted, their quotes doubled.
QString csvLine(const QStringList& fields);

} // namespace ks::documents
