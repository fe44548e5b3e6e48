/*
 * Parses CSV in one pass. parseCsv tracks only whether it is inside quotes and hands characters,
 * field ends and record ends to CsvBuilder. CsvBuilder trims and stores the fields, counts records
 * and stops storing after `keep` of them. csvLine goes the other way and quotes a field only when
 * it holds separators, quotes or blanks at either end.
 */
#include "app/core/documents/csv_table.h"

namespace ks::documents {

namespace {

// Builds records one character at a time.
class CsvBuilder {
public:
    CsvBuilder(CsvTable& table, qsizetype keep) : _table(table), _keep(keep) {}

    void add(QChar c) { _field.append(c); }
    void endField() {
        if (keeping())
            _record.append(_field.trimmed());
        ++_fields;
        _field.clear();
        _touched = true;
    }
    void endRecord() {
        // A blank line is a single empty field that nothing touched.
        const bool blank = _fields == 0 && !_touched && _field.isEmpty();
        if (!blank) {
            endField();
            // columns comes from the first record even when it is not kept, as with keep 0.
            if (_table.totalRows == 0)
                _table.columns = _fields;
            if (keeping())
                _table.rows.append(_record);
            ++_table.totalRows;
        }
        _record.clear();
        _field.clear();
        _fields = 0;
        _touched = false;
    }
    // A quote was seen: the record is not blank even if its field stays empty.
    void touch() { _touched = true; }

private:
    // Example: with keep 2, records 0 and 1 are stored, and later ones are only counted.
    bool keeping() const { return _keep < 0 || _table.totalRows < _keep; }

    CsvTable& _table;
    qsizetype _keep;
    QStringList _record;
    QString _field;
    int _fields = 0;
    bool _touched = false;
};

} // namespace

CsvTable parseCsv(QStringView text, qsizetype keep) {
    CsvTable table;
    CsvBuilder b(table, keep);
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            b.touch();
            // Inside quotes a doubled quote adds one quote. Outside quotes, "" switches quoting on
            // and off and adds nothing, so a"b"c reads as abc.
            if (quoted && i + 1 < n && text[i + 1] == u'"') {
                b.add(u'"');
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (quoted) {
            b.add(c);
        } else if (c == u',') {
            b.endField();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as a single break; a lone CR also ends a record.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            b.endRecord();
        } else {
            b.add(c);
        }
    }
    // Closes a last record that has no line break. After a trailing break, this sees a blank
    // record and adds nothing.
    b.endRecord();
    return table;
}

QString csvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        const bool needsQuotes = f.contains(u',') || f.contains(u'"') || f.contains(u'\n') ||
                                 f.contains(u'\r') || (!f.isEmpty() && f.trimmed() != f);
        if (!needsQuotes) {
            out.append(f);
            continue;
        }
        QString q = f;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        // Example: say "hi" becomes "say ""hi""".
        out.append(u'"' + q + u'"');
    }
    return out.join(u',');
}

} // namespace ks::documents
