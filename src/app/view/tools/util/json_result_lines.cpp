#include "json_result_lines.h"

#include "json_tokens.h"

namespace ks {

JsonResultLines::JsonResultLines(QObject* parent) : QAbstractListModel(parent) {}

int JsonResultLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QStringView JsonResultLines::line(int row) const {
    if (row < 0 || row >= count())
        return {};
    const qsizetype start = _starts.at(row);
    qsizetype end = row + 1 < count() ? _starts.at(row + 1) - 1 : _text.size();
    if (end > start && _text.at(end - 1) == u'\r')
        --end;
    return QStringView(_text).mid(start, end - start);
}

QVariant JsonResultLines::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case NumberRole:
        return index.row() + 1;
    case HtmlRole:
        return jsontext::colouredLine(line(index.row()));
    case TextRole:
        return line(index.row()).toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> JsonResultLines::roleNames() const {
    return {{NumberRole, "number"}, {HtmlRole, "html"}, {TextRole, "lineText"}};
}

void JsonResultLines::reset(QString text, QList<qsizetype> starts) {
    const int before = count();
    beginResetModel();
    _text = std::move(text);
    _starts = _text.isEmpty() ? QList<qsizetype>{} : std::move(starts);
    endResetModel();
    if (before != count())
        emit countChanged();
}

QList<qsizetype> JsonResultLines::lineStarts(const QString& text) {
    QList<qsizetype> starts;
    if (text.isEmpty())
        return starts;
    starts.append(0);
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        starts.append(i + 1);
    return starts;
}

} // namespace ks
