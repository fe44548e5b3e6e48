/*
 * Builds the QVariant lists and maps that the launcher's QML views draw for tools, and decides
 * which view a tool key opens in. Each list is built from a ToolRecord catalogue passed in by the
 * caller. Keys are matched against that catalogue with a linear search. toolEntry is the one shape
 * every list item takes, so the app panel, the all-tools page and the tool menu all draw records
 * alike. Text comes from the string tables through S::chinese(), panelTitle and l10n.
 */
#include "mini_tool_views.h"

#include "app/l10n/strings.h"
#include "app/view/tools/tool_screen_registry.h"
#include "app/view/workbench/workbench_texts.h"
#include "mini_dynamic_tools.h"

#include <QSet>

namespace ks::mini {

namespace {

// Returns a pointer into the given list, so it is valid only while that list lives unchanged. With
// duplicate keys the first record wins, and a key not in the list yields nullptr.
const ToolRecord* find(const QString& key, const QList<ToolRecord>& catalogue) {
    for (const ToolRecord& r : catalogue)
        if (r.nameKey == key)
            return &r;
    return nullptr;
}

} // namespace

// Looks only in builtInCatalogue(), never in a catalogue the caller holds.
QString builtInIcon(const QString& key) {
    const ToolRecord* r = find(key, builtInCatalogue());
    return r ? r->icon : QStringLiteral("build");
}

// The checks run in precedence order and the first match wins. For example, a key present in both
// details and pages opens as runner, and a built-in key opens as builtIn even if the backend also
// registers it.
ToolView toolViewFor(const QString& key, const QList<ToolRecord>& catalogue,
                     const QVariantMap& details, const QHash<QString, QString>& pages) {
    if (key == QLatin1String("__browser__"))
        return ToolView::browser;
    if (key == QLatin1String("entryAllTools"))
        return ToolView::allTools;
    if (key == QLatin1String("entryWorkflow"))
        return ToolView::workflow;
    if (hasBuiltInScreen(key))
        return ToolView::builtIn;
    if (details.contains(key))
        return ToolView::runner;
    if (pages.contains(key))
        return ToolView::toolPage;
    if (inCatalogue(key, catalogue))
        return ToolView::aiTool;
    return ToolView::placeholder;
}

// The placeholder case breaks out to the final return, so an enum value outside the listed cases
// also names itself "placeholder".
QString toolViewName(ToolView view) {
    switch (view) {
    case ToolView::browser:
        return QStringLiteral("browser");
    case ToolView::allTools:
        return QStringLiteral("allTools");
    case ToolView::workflow:
        return QStringLiteral("workflow");
    case ToolView::builtIn:
        return QStringLiteral("builtIn");
    case ToolView::runner:
        return QStringLiteral("runner");
    case ToolView::toolPage:
        return QStringLiteral("toolPage");
    case ToolView::aiTool:
        return QStringLiteral("aiTool");
    case ToolView::placeholder:
        break;
    }
    return QStringLiteral("placeholder");
}

bool hasBuiltInScreen(const QString& key) {
    return tools::hasBuiltInScreen(key);
}

bool inCatalogue(const QString& key, const QList<ToolRecord>& catalogue) {
    return find(key, catalogue) != nullptr;
}

// The double modulo keeps the index in 0..4 for negative input too. For color 7 it gives 7 % 5 =
// 2, and for -1 it gives ((-1) + 5) % 5 = 4.
QString toolTint(int color) {
    static const char* const palette[] = {"#5B8DEF", "#67C23A", "#E6A23C", "#F56C6C", "#3B82F6"};
    return QString::fromLatin1(palette[((color % 5) + 5) % 5]);
}

QVariantMap toolEntry(const ToolRecord& record, const QString& icon) {
    return {{"key", record.nameKey}, {"name", toolName(record)}, {"desc", toolDesc(record)},
            {"icon", icon},          {"color", record.color},    {"tint", toolTint(record.color)},
            {"cat", record.catKey}};
}

// There is one item per view, and its title comes from panelTitle, so the panel header and the
// view list always agree.
QVariantList panelViews() {
    QVariantList out;
    for (const char* view : {"all", "recent", "pinned"})
        out.append(QVariantMap{{"view", view}, {"title", panelTitle(QLatin1String(view))}});
    return out;
}

// An act of the form "func:name" is the shape MiniWindow::_dispatchEntry reduces to the part after
// its last colon.
QVariantList panelActions() {
    const S& t = S::chinese();
    return {
        QVariantMap{{"act", "gen"}, {"title", t.entryGenTool()}, {"icon", "sparkle"}},
        QVariantMap{{"act", "genpipe"}, {"title", t.entryGenPipe()}, {"icon", "bolt"}},
        QVariantMap{{"act", "workflow"}, {"title", t.entryWorkflow()}, {"icon", "workflow"}},
        QVariantMap{
            {"act", "func:automation"}, {"title", t.entryAutomation()}, {"icon", "schedule"}},
        QVariantMap{{"act", "func:pipeline"}, {"title", t.entryPipeline()}, {"icon", "pipeline"}},
        QVariantMap{{"act", "func:skills"}, {"title", t.entrySkills()}, {"icon", "skills"}},
        QVariantMap{{"act", "settings"}, {"title", t.launcherSettings()}, {"icon", "settings"}},
        // The workbench window (toolbox, pipelines, skills, devices) opens over the launcher.
        QVariantMap{{"act", "chat"},
                    {"title", WorkbenchTexts().text(QStringLiteral("openWorkbench"))},
                    {"icon", "apps"}}};
}

QStringList pinnedTools() {
    return {"toolAiTranslate", "toolJsonFmt", "toolSpeedTest",
            "toolOcr",         "toolExcel",   "toolImgCompress"};
}

// Any view other than "recent" and "pinned", including an empty string, gets the all-tools title.
QString panelTitle(const QString& view) {
    const S& t = S::chinese();
    if (view == QLatin1String("recent"))
        return t.panelRecent();
    if (view == QLatin1String("pinned"))
        return t.panelPinned();
    return t.entryAllTools();
}

// The view picks the key list: "recent" uses the caller's list as given, duplicates and order
// included; "pinned" uses the fixed pinnedTools list; anything else uses every catalogue key in
// catalogue order.
QVariantList panelTools(const QString& view, const QList<ToolRecord>& catalogue,
                        const QStringList& recent) {
    QStringList keys;
    if (view == QLatin1String("recent"))
        keys = recent;
    else if (view == QLatin1String("pinned"))
        keys = pinnedTools();
    else
        for (const ToolRecord& r : catalogue)
            keys.append(r.nameKey);
    QVariantList out;
    for (const QString& key : std::as_const(keys)) {
        const ToolRecord* r = find(key, catalogue);
        // A key the catalogue lacks still gets a row: a record is made on the spot carrying the
        // key, with category "catAI".
        const ToolRecord shown = r ? *r : ToolRecord{"catAI", 4, "catAI", key, {}};
        // The icon is always looked up by key among the built-in tools, so a non-built-in tool
        // shows the "build" icon here even if its record has an icon of its own.
        out.append(toolEntry(shown, builtInIcon(key)));
    }
    return out;
}

// One chip per category in the given order. Exactly the chips equal to selected are marked, so
// none is marked when selected is not in the list.
QVariantList categoryChips(const QStringList& categories, const QString& selected) {
    QVariantList out;
    for (const QString& c : categories)
        out.append(QVariantMap{{"key", c}, {"label", l10n(c)}, {"selected", c == selected}});
    return out;
}

// "catAll" matches every record. An unknown category gives an empty list.
QVariantList categoryTools(const QString& category, const QList<ToolRecord>& catalogue) {
    QVariantList out;
    for (const ToolRecord& r : catalogue)
        if (category == QLatin1String("catAll") || r.catKey == category)
            out.append(toolEntry(r, r.icon.isEmpty() ? atomIcon(r.nameKey) : r.icon));
    return out;
}

QVariantList menuTools(const QList<ToolRecord>& catalogue) {
    QVariantList out;
    // Records keyed like "entryWorkflow" are left out of the menu.
    for (const ToolRecord& r : catalogue)
        if (!r.nameKey.startsWith(QLatin1String("entry")))
            out.append(toolEntry(r, r.icon.isEmpty() ? atomIcon(r.nameKey) : r.icon));
    return out;
}

} // namespace ks::mini
