#pragma once

#include "mini_catalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ks::mini {

// Which view the launcher body shows for a tool tab's key, in order of precedence.
enum class ToolView {
    browser,     // "__browser__": the browser page with the captured address
    allTools,    // "entryAllTools": category chips and the tool list
    workflow,    // "entryWorkflow": the workflow editor
    builtIn,     // a built-in tool screen
    runner,      // a registered backend tool: the tool runner page
    toolPage,    // a generated tool or an atom the backend serves: its page in the browser
    aiTool,      // a catalogue record without a screen: the AI placeholder tool
    placeholder, // anything else: the key, "正在加载工具..." until the catalogue has loaded
};
// `pages`: the backend's tool pages by key (see DynamicCatalogue).
ToolView toolViewFor(const QString& key, const QList<ToolRecord>& catalogue,
                     const QVariantMap& details, const QHash<QString, QString>& pages = {});
QString toolViewName(ToolView view);

// True when the key has a screen of its own (see the tool screen registry).
bool hasBuiltInScreen(const QString& key);
bool inCatalogue(const QString& key, const QList<ToolRecord>& catalogue);

// The icon of a built-in tool; the generic "build" icon for any other key.
QString builtInIcon(const QString& key);

// The drawing colour of a catalogue colour index ("#RRGGBB").
QString toolTint(int color);
// A record as the views draw it: key, name, desc, icon, color, tint, cat.
QVariantMap toolEntry(const ToolRecord& record, const QString& icon);

// App panel: the three views, the seven action items, a view's title and its tools.
QVariantList panelViews();
QVariantList panelActions();
QStringList pinnedTools();
QString panelTitle(const QString& view);
// The view's keys drawn with their catalogue records; a key the catalogue does not know
// shows as an AI tool. The panel knows only the built-in icons.
QVariantList panelTools(const QString& view, const QList<ToolRecord>& catalogue,
                        const QStringList& recent);

// The all-tools page: the chips, and the records of one category ("catAll": every record).
QVariantList categoryChips(const QStringList& categories, const QString& selected);
QVariantList categoryTools(const QString& category, const QList<ToolRecord>& catalogue);
// The tool menu: every record whose key does not start with "entry".
QVariantList menuTools(const QList<ToolRecord>& catalogue);

} // namespace ks::mini
