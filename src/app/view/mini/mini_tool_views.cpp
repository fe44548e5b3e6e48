#include "mini_tool_views.h"

#include "mini_dynamic_tools.h"

#include <QSet>

namespace ks::mini {

namespace {

const ToolRecord* find(const QString& key, const QList<ToolRecord>& catalogue) {
    for (const ToolRecord& r : catalogue)
        if (r.nameKey == key)
            return &r;
    return nullptr;
}

QString builtInIcon(const QString& key) {
    const ToolRecord* r = find(key, builtInCatalogue());
    return r ? r->icon : QStringLiteral("build");
}

} // namespace

ToolView toolViewFor(const QString& key, const QList<ToolRecord>& catalogue,
                     const QVariantMap& details) {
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
    if (inCatalogue(key, catalogue))
        return ToolView::aiTool;
    return ToolView::placeholder;
}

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
    case ToolView::aiTool:
        return QStringLiteral("aiTool");
    case ToolView::placeholder:
        break;
    }
    return QStringLiteral("placeholder");
}

bool hasBuiltInScreen(const QString& key) {
    return key == QLatin1String("entryGenTool") || key == QLatin1String("entryGenPipe") ||
           find(key, builtInCatalogue()) != nullptr;
}

bool inCatalogue(const QString& key, const QList<ToolRecord>& catalogue) {
    return find(key, catalogue) != nullptr;
}

QString toolTint(int color) {
    static const char* const palette[] = {"#5B8DEF", "#67C23A", "#E6A23C", "#F56C6C", "#3B82F6"};
    return QString::fromLatin1(palette[((color % 5) + 5) % 5]);
}

QVariantMap toolEntry(const ToolRecord& record, const QString& icon) {
    return {{"key", record.nameKey}, {"name", toolName(record)}, {"desc", toolDesc(record)},
            {"icon", icon},          {"color", record.color},    {"tint", toolTint(record.color)},
            {"cat", record.catKey}};
}

QVariantList panelViews() {
    return {QVariantMap{{"view", "all"}, {"title", QStringLiteral("全部工具")}},
            QVariantMap{{"view", "recent"}, {"title", QStringLiteral("最近使用")}},
            QVariantMap{{"view", "pinned"}, {"title", QStringLiteral("最近使用工具")}}};
}

QVariantList panelActions() {
    return {
        QVariantMap{{"act", "gen"}, {"title", QStringLiteral("生成工具")}, {"icon", "sparkle"}},
        QVariantMap{{"act", "genpipe"}, {"title", QStringLiteral("生成流水线")}, {"icon", "bolt"}},
        QVariantMap{{"act", "workflow"}, {"title", QStringLiteral("工作流")}, {"icon", "workflow"}},
        QVariantMap{
            {"act", "func:automation"}, {"title", QStringLiteral("自动化")}, {"icon", "schedule"}},
        QVariantMap{
            {"act", "func:pipeline"}, {"title", QStringLiteral("流水线")}, {"icon", "pipeline"}},
        QVariantMap{{"act", "func:skills"}, {"title", QStringLiteral("技能")}, {"icon", "skills"}},
        QVariantMap{{"act", "settings"}, {"title", QStringLiteral("设置")}, {"icon", "settings"}}};
}

QStringList pinnedTools() {
    return {"toolAiTranslate", "toolJsonFmt", "toolSpeedTest",
            "toolOcr",         "toolExcel",   "toolImgCompress"};
}

QString panelTitle(const QString& view) {
    if (view == QLatin1String("recent"))
        return QStringLiteral("最近使用");
    if (view == QLatin1String("pinned"))
        return QStringLiteral("最近使用工具");
    return QStringLiteral("全部工具");
}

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
        const ToolRecord shown = r ? *r : ToolRecord{"catAI", 4, "catAI", key, {}};
        out.append(toolEntry(shown, builtInIcon(key)));
    }
    return out;
}

QVariantList categoryChips(const QStringList& categories, const QString& selected) {
    QVariantList out;
    for (const QString& c : categories)
        out.append(QVariantMap{{"key", c}, {"label", l10n(c)}, {"selected", c == selected}});
    return out;
}

QVariantList categoryTools(const QString& category, const QList<ToolRecord>& catalogue) {
    QVariantList out;
    for (const ToolRecord& r : catalogue)
        if (category == QLatin1String("catAll") || r.catKey == category)
            out.append(toolEntry(r, r.icon.isEmpty() ? atomIcon(r.nameKey) : r.icon));
    return out;
}

QVariantList menuTools(const QList<ToolRecord>& catalogue) {
    QVariantList out;
    for (const ToolRecord& r : catalogue)
        if (!r.nameKey.startsWith(QLatin1String("entry")))
            out.append(toolEntry(r, r.icon.isEmpty() ? atomIcon(r.nameKey) : r.icon));
    return out;
}

} // namespace ks::mini
