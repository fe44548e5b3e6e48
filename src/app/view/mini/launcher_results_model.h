#pragma once

#include "mini_catalogue.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ks {

// What the result list is drawn from: the input and the answers that belong to it.
struct ResultInputs {
    QString text;
    bool searching = false;
    bool liveScan = false;
    QStringList files;
    QVariantList apps; // maps with name and path
    bool aiThinking = false;
    QString aiSuggestion;
};

// The launcher's result list: spinner, application, file and action rows, headers and the AI
// card, built from ResultInputs and the catalogue. A new build replaces only the rows that
// differ (rows inserted, removed or changed), never the whole list, and moving the highlighted
// file or application changes the `selected` role of the two rows concerned and nothing
// else, so the view keeps its row items while the pointer moves.
class LauncherResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its result list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int fileSelection READ fileSelection NOTIFY fileSelectionChanged)
    Q_PROPERTY(int appSelection READ appSelection NOTIFY appSelectionChanged)
public:
    enum Role {
        TypeRole = Qt::UserRole + 1, // spinner, header, group, app, file, action, ai, empty
        EntryRole,                   // the row's fields as a map, `type` among them
        SelectedRole,                // the highlighted file or application
        KeyRole,                     // action and AI rows: the tool key or "entry:" + act
        PathRole,                    // file and application rows
    };
    Q_ENUM(Role)

    explicit LauncherResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_rows.size()); }
    // The row's fields with `type`, `row` and `selected` added; empty for a bad row.
    QVariantMap rowAt(int row) const;
    // Every row as rowAt gives it.
    QVariantList rows() const;

    // Rebuilds the rows. Selections stay where they are (clamped to the new results).
    void update(const ResultInputs& inputs, const QList<mini::ToolRecord>& catalogue);
    // New results arrived: the first file and the first application are highlighted.
    void selectFirst();
    void clearSelection();

    int fileSelection() const { return _fileSelection; }
    int appSelection() const { return _appSelection; }
    void setFileSelection(int index);
    void setAppSelection(int index);
    // The pointer rests on a row: a file or application row becomes the highlighted one.
    void hoverRow(int row);
    // Arrow keys: the next (or previous) file, wrapping around; false without files.
    bool moveFileSelection(bool forward);
    // The highlighted file's path, or empty.
    QString selectedFile() const;

signals:
    void countChanged();
    void fileSelectionChanged();
    void appSelectionChanged();

private:
    struct Row {
        QString type;
        QVariantMap fields;
        bool operator==(const Row&) const = default;
    };
    QList<Row> build(const ResultInputs& inputs, const QList<mini::ToolRecord>& catalogue) const;
    void replaceRows(QList<Row> rows);
    // The row that shows the index-th result of this type (app or file), or -1.
    int rowOf(const QString& type, int index) const;
    void selectionMoved(const QString& type, int from, int to);

    QList<Row> _rows;
    int _fileCount = 0;
    int _appCount = 0;
    int _fileSelection = -1;
    int _appSelection = -1;
};

} // namespace ks
