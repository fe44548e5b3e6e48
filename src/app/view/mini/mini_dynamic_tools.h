#pragma once

#include "mini_catalogue.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace ks::mini {

// The catalogue as rebuilt from the backend's listings: the built-in records followed by the
// backend's atoms, generated tools and registered tools, the category chips, and the full
// registered-tool items by name.
struct DynamicCatalogue {
    QList<ToolRecord> records;
    QStringList categories; // "catAll" first, then the rest in plain text order
    QVariantMap details;    // name -> the whole item of tool.list
    // Tools the backend serves as web pages, key -> route: a generated tool ("/tool/<name>")
    // and an atom without a screen here ("/builtin/<atom id>").
    QHash<QString, QString> pages;
};

// Builds the catalogue from the three listing responses (none: the call failed). A response
// without an `items` list, items that are not maps and items without a name add nothing, so
// a backend that is down or answers garbage leaves the built-in catalogue as it is.
DynamicCatalogue buildDynamicCatalogue(const std::optional<QVariantMap>& atoms,
                                       const std::optional<QVariantMap>& autoTools,
                                       const std::optional<QVariantMap>& tools);

// The catalogue and chips before anything was loaded.
DynamicCatalogue builtInDynamicCatalogue();

// The icon of a backend atom in the all-tools list and the tool menu ("build" for unknown).
QString atomIcon(const QString& name);

} // namespace ks::mini
