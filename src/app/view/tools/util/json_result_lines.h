#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The formatted result, one row per line with its number and its coloured text. Lines are
// coloured when the view asks for them, so a result of many megabytes costs only the rows
// on screen.
class JsonResultLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The JSON formatter owns its result lines")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NumberRole = Qt::UserRole + 1, HtmlRole, TextRole };

    explicit JsonResultLines(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_starts.size()); }
    // `starts`: where each line begins in `text` (see lineStarts).
    void reset(QString text, QList<qsizetype> starts);
    const QString& text() const { return _text; }
    QStringView line(int row) const;

    static QList<qsizetype> lineStarts(const QString& text);

signals:
    void countChanged();

private:
    QString _text;
    QList<qsizetype> _starts;
};

} // namespace ks
