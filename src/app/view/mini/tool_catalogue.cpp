/*
 * Keeps the launcher's tool list as a Qt list model. It starts from the built-in catalogue and is
 * replaced by one built from three backend listings. `load` asks for `atom.list`, `auto_tool.list`
 * and `tool.list` in turn and gathers the answers in a shared `ToolListings`. The combined build
 * is applied only if no newer load began meanwhile. Records, details and page routes change
 * together under one model reset, while count and categories signal on their own, and `loaded`
 * follows every applied load. The recent tools are kept locally, and the views' lists are computed
 * by mini helpers over the current records.
 */
#include "tool_catalogue.h"

#include "app/core/backend/backend_client.h"
#include "mini_dynamic_tools.h"
#include "mini_tool_views.h"

#include <QPointer>
#include <memory>

namespace ks {

namespace {

// The three listings of one load, gathered as they arrive.
struct ToolListings {
    // A listing whose request brought no answer stays empty and is handed to
    // `buildDynamicCatalogue` as such.
    std::optional<QVariantMap> atoms;
    std::optional<QVariantMap> autoTools;
    std::optional<QVariantMap> tools;
};

} // namespace

// Before any load the model already shows the built-in records and categories, but `everLoaded`
// stays false until a backend load is applied.
ToolCatalogue::ToolCatalogue(QObject* parent) : QAbstractListModel(parent) {
    const mini::DynamicCatalogue builtIn = mini::builtInDynamicCatalogue();
    _records = builtIn.records;
    _categories = builtIn.categories;
    _recentTools = mini::defaultRecentTools();
}

int ToolCatalogue::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(_records.size());
}

QVariant ToolCatalogue::data(const QModelIndex& index, int role) const {
    // Out-of-range indexes and indexes with a parent give an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const mini::ToolRecord& r = _records.at(index.row());
    switch (role) {
    case KeyRole:
        return r.nameKey;
    case NameRole:
    case Qt::DisplayRole:
        return mini::toolName(r);
    case DescRole:
        return mini::toolDesc(r);
    case IconRole:
        // The panel icon below ignores the record's own icon.
        return r.icon.isEmpty() ? mini::atomIcon(r.nameKey) : r.icon;
    case PanelIconRole:
        return mini::builtInIcon(r.nameKey);
    case ColorRole:
        return r.color;
    case TintRole:
        return mini::toolTint(r.color);
    case CategoryRole:
        return r.catKey;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToolCatalogue::roleNames() const {
    return {{KeyRole, "key"},   {NameRole, "name"},           {DescRole, "desc"},
            {IconRole, "icon"}, {PanelIconRole, "panelIcon"}, {ColorRole, "color"},
            {TintRole, "tint"}, {CategoryRole, "cat"}};
}

QStringList ToolCatalogue::toolNames() const {
    QStringList names;
    for (const mini::ToolRecord& r : _records)
        names.append(mini::toolName(r));
    return names;
}

// A linear search; with duplicate keys the first record wins.
QString ToolCatalogue::displayName(const QString& key) const {
    for (const mini::ToolRecord& r : _records)
        if (r.nameKey == key)
            return mini::toolName(r);
    return mini::l10n(key);
}

bool ToolCatalogue::contains(const QString& key) const {
    return mini::inCatalogue(key, _records);
}

void ToolCatalogue::load(BackendClient& backend) {
    // Each call bumps `_load`, and `apply` compares against its own number. With loads 1 and 2
    // pending, load 1's answers arriving last are discarded.
    const quint64 load = ++_load;
    // Shared so the three chained callbacks fill one gathering that outlives this call.
    auto listings = std::make_shared<ToolListings>();
    QPointer<ToolCatalogue> self(this);
    auto apply = [self, load, listings] {
        if (!self || load != self->_load)
            return;
        mini::DynamicCatalogue built =
            mini::buildDynamicCatalogue(listings->atoms, listings->autoTools, listings->tools);
        const int before = self->count();
        // The same listing again (each shown launcher asks once more) leaves the views as they
        // are: a reset would build every row of the menus anew.
        const bool same = self->_everLoaded && self->_records == built.records &&
                          self->_details == built.details && self->_pages == built.pages;
        // Categories are compared on their own below and never cause a reset.
        if (!same) {
            self->beginResetModel();
            self->_records = std::move(built.records);
            self->_details = std::move(built.details);
            self->_pages = std::move(built.pages);
            self->_everLoaded = true;
            self->endResetModel();
        }
        // For example, 20 built-in rows growing to 35 after a load emits `countChanged`; an equal
        // count stays silent even if the rows changed.
        if (self->count() != before)
            emit self->countChanged();
        if (self->_categories != built.categories) {
            self->_categories = std::move(built.categories);
            emit self->categoriesChanged();
        }
        // Emitted even when nothing changed.
        emit self->loaded();
    };
    // One after the other, as the backend may serve a single connection at a time; the
    // backend client outlives every launcher.
    BackendClient* client = &backend;
    // Each step checks that the catalogue still exists before sending the next request. The last
    // step needs no check because `apply` does it.
    client->safeRpc(
        QStringLiteral("atom.list"), {}, QString(), std::nullopt, this,
        [self, client, listings, apply](const std::optional<QVariantMap>& atoms) {
            if (!self)
                return;
            listings->atoms = atoms;
            client->safeRpc(
                QStringLiteral("auto_tool.list"), {}, QString(), std::nullopt, self,
                [self, client, listings, apply](const std::optional<QVariantMap>& autoTools) {
                    if (!self)
                        return;
                    listings->autoTools = autoTools;
                    client->safeRpc(QStringLiteral("tool.list"), {}, QString(), std::nullopt, self,
                                    [listings, apply](const std::optional<QVariantMap>& tools) {
                                        listings->tools = tools;
                                        apply();
                                    });
                });
        });
}

void ToolCatalogue::noteOpened(const QString& key) {
    // With recent tools [a, b, c], opening b gives [b, a, c]. With eight entries a new key drops
    // the last. Opening the tool that is already first emits nothing.
    QStringList recent = _recentTools;
    recent.removeAll(key);
    recent.prepend(key);
    while (recent.size() > kRecentMax)
        recent.removeLast();
    if (recent == _recentTools)
        return;
    _recentTools = recent;
    emit recentToolsChanged();
}

QVariantList ToolCatalogue::menuTools() const {
    return mini::menuTools(_records);
}

QVariantList ToolCatalogue::categoryTools(const QString& category) const {
    return mini::categoryTools(category, _records);
}

QVariantList ToolCatalogue::categoryChips(const QString& selected) const {
    return mini::categoryChips(_categories, selected);
}

QVariantList ToolCatalogue::panelTools(const QString& view) const {
    return mini::panelTools(view, _records, _recentTools);
}

QString ToolCatalogue::toolView(const QString& key) const {
    return mini::toolViewName(mini::toolViewFor(key, _records, _details, _pages));
}

} // namespace ks
