/*
 * Rebuilds the launcher's catalogue from three backend listings: atoms, generated tools and
 * registered tools. buildDynamicCatalogue feeds them in that order through a Builder, which starts
 * from the built-in records and categories. The Builder keeps a set of taken keys, so each key
 * enters the record list at most once and the earlier source wins. Atoms and registered tools that
 * catalogueKeyForAtom maps to a catalogue key are also left out. finish sorts the collected
 * categories and puts "catAll" first.
 */
#include "mini_dynamic_tools.h"

#include "app/view/tools/atom_tool_keys.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace ks::mini {

namespace {

// Added first, so these chips exist even when no backend record uses them.
const QStringList kBuiltInCategories{"catImage", "catDoc", "catNetwork", "catSystem", "catAI"};

// A scalar as text; lists, maps and nulls give the empty text.
QString text(const QVariant& value) {
    // Only these scalar types convert. A nested list or map from the backend yields an empty text,
    // which the callers then treat like a missing field.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toString();
    default:
        return {};
    }
}

// A missing response, a missing "items" member or an "items" that is not a list all give an empty
// list, so the caller's loop adds nothing.
QVariantList itemsOf(const std::optional<QVariantMap>& response) {
    if (!response)
        return {};
    const QVariant items = response->value(QStringLiteral("items"));
    if (items.typeId() != QMetaType::QVariantList)
        return {};
    return items.toList();
}

class Builder {
public:
    // Seeding the name set with the built-in keys makes has() reject any backend item that reuses
    // a built-in key.
    Builder() {
        _result.records = builtInCatalogue();
        for (const ToolRecord& r : std::as_const(_result.records))
            _names.insert(r.nameKey);
        for (const QString& c : kBuiltInCategories)
            addCategory(c);
    }
    bool has(const QString& name) const { return _names.contains(name); }
    // add does not check for duplicates itself; every caller tests has() first.
    void add(const QString& cat, int color, const QString& desc, const QString& name,
             const QString& icon, const QString& title = {}) {
        _result.records.append({cat, color, desc, name, icon, title});
        _names.insert(name);
    }
    void addCategory(const QString& cat) {
        if (!_categories.contains(cat))
            _categories.append(cat);
    }
    DynamicCatalogue& result() { return _result; }
    // Sorts a copy, so _categories keeps its insertion order. The built-ins alone give "catAll",
    // "catAI", "catDoc", "catImage", "catNetwork", "catSystem", because 'A' sorts before 'D', 'I',
    // 'N' and 'S'.
    DynamicCatalogue finish() {
        QStringList sorted = _categories;
        std::sort(sorted.begin(), sorted.end());
        _result.categories = QStringList{QStringLiteral("catAll")} + sorted;
        return _result;
    }

private:
    DynamicCatalogue _result;
    QSet<QString> _names;
    QStringList _categories; // insertion order
};

QString orDefault(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

} // namespace

DynamicCatalogue buildDynamicCatalogue(const std::optional<QVariantMap>& atoms,
                                       const std::optional<QVariantMap>& autoTools,
                                       const std::optional<QVariantMap>& tools) {
    Builder b;
    for (const QVariant& v : itemsOf(atoms)) {
        if (v.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap item = v.toMap();
        // An atom is known by its id where the backend gives one, shown by its name; one that
        // is a built-in tool is that tool and is not listed again.
        const QString name = text(item.value(QStringLiteral("name")));
        const QString id = text(item.value(QStringLiteral("atom_id")));
        // For example, {name "Resize", atom_id "img_resize_batch"} gets the key "img_resize_batch"
        // with the title "Resize". Without an atom_id, the key and the name are both "Resize" and
        // the title stays empty.
        const QString key = id.isEmpty() ? name : id;
        // Skipped cases: an empty key, a key already taken (built-in or an earlier atom), or a key
        // that catalogueKeyForAtom maps to a catalogue tool.
        if (key.isEmpty() || b.has(key) || !tools::catalogueKeyForAtom(key).isEmpty())
            continue;
        const QString cat = orDefault(text(item.value(QStringLiteral("category"))), "catAI");
        QString desc = text(item.value(QStringLiteral("desc")));
        if (desc.isEmpty())
            desc = orDefault(text(item.value(QStringLiteral("description"))), "catAI");
        // Every atom gets colour index 4. A title is kept only when it differs from the key.
        b.add(cat, 4, desc, key, atomIcon(key), name == key ? QString() : name);
        b.addCategory(cat);
        // Only atoms with an id get a page route; an atom known only by its name gets a record but
        // no page.
        if (!id.isEmpty())
            b.result().pages.insert(key, QStringLiteral("/builtin/") + id);
    }
    // Generated tools come after atoms, so one whose name is already a built-in or atom key is
    // dropped. Each one that is kept goes to catAI with colour 4 and the page "/tool/<name>". No
    // category is added, since catAI is already there.
    for (const QVariant& v : itemsOf(autoTools)) {
        if (v.typeId() != QMetaType::QVariantMap)
            continue;
        const QString name = text(v.toMap().value(QStringLiteral("name")));
        if (name.isEmpty() || b.has(name))
            continue;
        b.add(QStringLiteral("catAI"), 4, QStringLiteral("toolAiWrite"), name, atomIcon(name));
        b.result().pages.insert(name, QStringLiteral("/tool/") + name);
    }
    // A record is added only for a name that is neither taken nor mapped to a catalogue key; its
    // category defaults to catSystem and its colour index is 1. details is filled for every named
    // item, including ones that add no record, and a later item with the same name replaces the
    // earlier entry.
    for (const QVariant& v : itemsOf(tools)) {
        if (v.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap item = v.toMap();
        const QString name = text(item.value(QStringLiteral("name")));
        if (name.isEmpty())
            continue;
        if (!b.has(name) && tools::catalogueKeyForAtom(name).isEmpty()) {
            const QString cat =
                orDefault(text(item.value(QStringLiteral("category"))), "catSystem");
            const QString title = text(item.value(QStringLiteral("title")));
            b.add(cat, 1, text(item.value(QStringLiteral("description"))), name, atomIcon(name),
                  title == name ? QString() : title);
            b.addCategory(cat);
        }
        b.result().details.insert(name, item);
    }
    return b.finish();
}

// With all three responses absent, itemsOf yields nothing. The result is exactly the built-in
// records and six chips, with empty details and pages.
DynamicCatalogue builtInDynamicCatalogue() {
    return buildDynamicCatalogue(std::nullopt, std::nullopt, std::nullopt);
}

// Any name missing from this table, including every generated tool's name not listed here, gets
// "build".
QString atomIcon(const QString& name) {
    static const QHash<QString, QString> icons{
        {"img_compress_quality", "compress"},
        {"img_convert_format", "switch_access_shortcut"},
        {"img_resize_batch", "photo_size_select_large"},
        {"img_batch_compress_to_width", "photo_size_select_small"},
        {"dir_list", "folder_open"},
        {"dir_stats", "pie_chart_outline"},
        {"batch_rename", "drive_file_rename_outline"},
        {"file_sort_move", "drive_file_move_outline"},
        {"find_duplicate_files", "copy_all"},
        {"zip_compress", "archive_outlined"},
        {"zip_extract", "unarchive_outlined"},
        {"text_word_count", "text_fields"},
        {"text_dedup_lines", "format_clear"},
        {"text_search_replace", "find_replace"},
    };
    return icons.value(name, QStringLiteral("build"));
}

} // namespace ks::mini
