#pragma once

#include "app/core/match/match_types.h"
#include "mini_catalogue.h"

#include <QAbstractListModel>
#include <QHash>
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
    QVariantList apps; // maps with name, path and (own matches) the name's positions
    bool aiThinking = false;
    QString aiSuggestion;
    // No model service is configured: one row offers its settings.
    bool modelMissing = false;
    // Clipboard history entries that match the text (clipMatches).
    QVariantList clips;
    // How tools and quick entries are matched, and the launch history's points by key.
    MatchOptions options;
    QHash<QString, int> boosts;
    // "搜索工具结果": tools are offered for the text.
    bool tools = true;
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
    // The row Enter acts on (shown with the focus ring); -1: the send row above the list.
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    // "发送给助手：<text>" above the rows, what Enter does when no row is current; empty
    // without text.
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY sendTitleChanged)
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
    // New results arrived: the first file and the first application are highlighted, and the
    // default row becomes current, unless the user chose a row (arrow keys, pointer) for this
    // same text that is still there: Enter then acts on that choice.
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

    int current() const { return _current; }
    QString sendTitle() const { return _sendTitle; }
    // Whether Enter or a click does something with the row (files, applications, actions,
    // the AI card, the model settings row).
    bool isActionable(int row) const;
    // Arrow keys: the next (or previous) actionable row, wrapping around; a file or
    // application row also becomes the highlighted one. False without such rows.
    bool moveCurrent(bool forward);
    // The row new results make current: a web address first, else the first application,
    // else the first file, else the first clipboard entry, else the first tool or quick entry
    // found by its name, else none (the send row).
    int defaultCurrent() const;

signals:
    void currentChanged();
    void sendTitleChanged();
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
    int _current = -1;
    QString _sendTitle;
    // The text the rows were built for, and the one the user chose the current row for.
    QString _text;
    QString _choiceText;
    void setCurrent(int row);
    // What identifies the current row across rebuilds: its type and index or key.
    QString identity(int row) const;
};

} // namespace ks
