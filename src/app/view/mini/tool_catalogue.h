#pragma once

#include "mini_catalogue.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ks {

class BackendClient;

// The launcher's one list of tools: the twenty built-in ones followed by what the backend
// knows (atoms, generated and registered tools), with the category chips, the registered
// tools' full items and the recently opened tools. The app panel, the tool menu, the
// all-tools page, the result list and the AI intent all read it. As a model each row is a
// record with the roles below, in catalogue order.
class ToolCatalogue : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its catalogue")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList recentTools READ recentTools NOTIFY recentToolsChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        DescRole,
        IconRole,      // the record's icon, else the atom icon (tool menu, all-tools page)
        PanelIconRole, // the built-in icon, else the generic one (app panel)
        ColorRole,
        TintRole,
        CategoryRole,
    };
    Q_ENUM(Role)

    static constexpr int kRecentMax = 8;

    explicit ToolCatalogue(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_records.size()); }
    const QList<mini::ToolRecord>& records() const { return _records; }
    QStringList categories() const { return _categories; }
    QVariantMap details() const { return _details; }
    QStringList recentTools() const { return _recentTools; }
    // The route of the backend's page for a key ("/tool/<name>", "/builtin/<atom>"), or "".
    QString pageRoute(const QString& key) const { return _pages.value(key); }
    // A load from the backend has been applied at least once (even one that found nothing).
    bool everLoaded() const { return _everLoaded; }
    // The name a key is shown by: its record's display name, else the text table's, else the
    // key itself.
    QString displayName(const QString& key) const;
    // The display names of every record, in order.
    QStringList toolNames() const;
    bool contains(const QString& key) const;

    // Rebuilds the list from the backend's three listings; a slower, older load is never
    // applied over a newer one. `loaded` follows once it is applied.
    void load(BackendClient& backend);
    // The key goes to the front of the recent tools (at most kRecentMax, each once).
    void noteOpened(const QString& key);

    // The views' lists, as maps with the role names as members.
    Q_INVOKABLE QVariantList menuTools() const;
    Q_INVOKABLE QVariantList categoryTools(const QString& category) const;
    Q_INVOKABLE QVariantList categoryChips(const QString& selected) const;
    // "all", "recent" or "pinned"; keys the catalogue does not know show as AI tools.
    Q_INVOKABLE QVariantList panelTools(const QString& view) const;
    // Which body a tool tab with this key shows (see mini::ToolView).
    Q_INVOKABLE QString toolView(const QString& key) const;

signals:
    void countChanged();
    void categoriesChanged();
    void recentToolsChanged();
    // A rebuild from the backend has been applied.
    void loaded();

private:
    QList<mini::ToolRecord> _records;
    QStringList _categories;
    QVariantMap _details;
    QHash<QString, QString> _pages;
    bool _everLoaded = false;
    QStringList _recentTools;
    // Grows with every load; only the newest one is applied.
    quint64 _load = 0;
};

} // namespace ks
