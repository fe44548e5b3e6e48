/*
 * Holds the workbench's two-language texts in one lookup table, each pair ordered Chinese first,
 * English second. `text` looks in that table, then the automation and settings tables, and picks
 * one side of the pair by the language given at construction. Unknown keys come back unchanged.
 * Navigation labels come from a separate fixed array that ignores the language.
 */
#include "workbench_texts.h"

#include "automation_texts.h"
#include "settings_texts.h"

#include <QHash>
#include <utility>

namespace ks {

namespace {

using Pair = std::pair<QString, QString>;

// Built once, on the first call, as a function-local static. Every later call returns the same
// table.
const QHash<QString, Pair>& table() {
    // Each value is a pair: the first member is shown when `_zh` is true, the second otherwise.
    // Keys containing `%1` are meant for the two-argument `text`.
    static const QHash<QString, Pair> texts{
        // Frame
        {"openWorkbench", {"工作台", "Workbench"}},
        {"brandName", {"青梭", "Kestrova"}},
        {"brandLine", {"KESTROVA v6.0", "KESTROVA v6.0"}},
        {"brandTooltip", {"青梭 KESTROVA", "Kestrova"}},
        {"localBadge", {"本地执行", "Local Execution"}},
        {"userName", {"青梭用户", "Kestrova User"}},
        {"collapseSidebar", {"收起侧栏", "Collapse Sidebar"}},
        {"expandSidebar", {"展开侧栏", "Expand Sidebar"}},
        {"menuMinimize", {"最小化", "Minimize"}},
        {"menuMaximize", {"最大化", "Maximize"}},
        {"menuRestore", {"还原", "Restore"}},
        {"menuCapsule", {"回到胶囊", "Back to Capsule"}},
        {"menuQuit", {"退出青梭", "Exit Kestrova"}},
        {"httpNotStarted", {"后端HTTP未启动", "Backend HTTP not started"}},
        {"toolPageBack", {"Back", "Back"}},
        {"unavailablePage",
         {"此页面在本版本中尚未提供", "This page is not available in this version"}},
        {"connectionFailedWith", {"连接失败：%1", "Connection failed: %1"}},
        {"confirmTimeoutCancel",
         {"确认超时 %1 秒，已自动取消",
          "Timed out after %1s waiting for confirmation; automatically cancelled"}},
        // Toolbox
        {"aiToolsTab", {"AI工具", "AI Tools"}},
        {"generateTitle", {"一句话生成工具", "Generate Tool in One Sentence"}},
        {"generateLine",
         {"用自然语言描述需求，AI 自动生成一个可用工具",
          "Describe needs in natural language, AI generates a usable tool"}},
        {"generateDialogLine",
         {"用自然语言描述你想要的功能，AI 会自动生成并注册一个工具。",
          "Describe the function you want in natural language, and AI will automatically "
          "generate and register a tool."}},
        {"generateHint",
         {"例如：把当前目录下所有 txt 文件合并成一个 md 文件",
          "e.g., merge all txt files in the current directory into one md file"}},
        {"cancel", {"取消", "Cancel"}},
        {"generate", {"生成", "Generate"}},
        {"knowledgeCard", {"知识库", "Knowledge Base"}},
        {"knowledgeCardDesc", {"知识库文档管理", "Knowledge base document management"}},
        {"customTool", {"自定义工具", "Custom Tool"}},
        {"aiGeneratedTool", {"AI生成工具", "AI-generated tool"}},
        {"searchHint", {"搜索工具... 输入关键字快速查找", "Search tools... Enter keywords"}},
        {"close", {"关闭", "Close"}},
        {"generating",
         {"工具生成中，完成后自动刷新…", "Tool generating, will auto-refresh when done..."}},
        {"unknownError", {"未知错误", "Unknown error"}},
        {"generateFailedPrefix", {"生成失败：", "Generation failed: "}},
        {"generateFailed", {"生成失败", "Generation failed"}},
        {"suggestionPrefix", {"建议：", "Suggestion: "}},
        {"generated", {"工具「%1」生成完成", "Tool \"%1\" generated"}},
        {"generateTimeout",
         {"工具生成超时，请稍后手动刷新",
          "Tool generation timeout, please refresh manually later"}},
        {"capabilityTitle", {"超出工具能力范围", "Beyond Tool Capability"}},
        {"capabilityTry", {"可以试试这些：", "You can try these:"}},
        {"gotIt", {"知道了", "Got it"}},
        // Knowledge dialog
        {"titleHint", {"标题（如：公司产品规格）", "Title (e.g.: Company Product Specs)"}},
        {"contentHint", {"内容…", "Content…"}},
        {"add", {"添加", "Add"}},
        {"addFile", {"添加文件", "Add File"}},
        {"documentFilter",
         {"文档 (*.txt *.md *.pdf *.docx)", "Documents (*.txt *.md *.pdf *.docx)"}},
        {"loadFailedPrefix", {"加载失败：", "Load failed: "}},
        {"noKnowledge", {"暂无知识条目", "No knowledge entries"}},
        {"untitled", {"(无标题)", "(Untitled)"}},
        {"titleContentEmpty", {"标题和内容不能为空", "Title and content cannot be empty"}},
        {"knowledgeAdded", {"已添加知识条目", "Knowledge entry added"}},
        {"addFailedPrefix", {"添加失败：", "Add failed: "}},
        {"delete", {"删除", "Delete"}},
        {"knowledgeDeleted", {"已删除知识条目", "Knowledge entry deleted"}},
        {"deleteFailedPrefix", {"删除失败：", "Delete failed: "}},
        // Pipelines, skills, devices
        {"pipelinesHeading", {"流水线", "Pipeline"}},
        {"pipelinesSection", {"已注册流水线", "Registered Pipelines"}},
        {"pipelinesEmptyTitle", {"暂无流水线", "No pipelines"}},
        {"pipelinesEmptyText",
         {"流水线将在后端注册后自动出现。",
          "Pipelines will appear when registered by the backend."}},
        {"skillsHeading", {"技能", "Skills"}},
        {"skillsSection", {"已装技能", "Installed Skills"}},
        {"skillsEmptyTitle", {"暂无已安装技能", "No installed skills"}},
        {"skillsEmptyText", {"安装技能后将在此处显示。", "Installed skills will appear here."}},
        {"devicesHeading", {"设备联动", "Device Linkage"}},
        {"devicesSection", {"已连接设备", "Connected Devices"}},
        {"devicesEmptyTitle", {"暂无已连接设备", "No connected devices"}},
        {"devicesEmptyText",
         {"在对话中连接手机或平板后将在此显示。",
          "Connected devices will appear here after pairing."}},
        {"comingSoon", {"建设中", "Coming Soon"}},
        {"steps", {"%1 步", "%1 steps"}},
    };
    // The reference stays valid for the rest of the program, since the table is static.
    return texts;
}

} // namespace

QString WorkbenchTexts::text(const QString& key) const {
    // The frame's own texts, then those of the pages that keep theirs in their own tables.
    for (const auto* texts : {&table(), &automationTextTable(), &settingsTextTable()}) {
        const auto it = texts->constFind(key);
        if (it != texts->constEnd())
            return _zh ? it->first : it->second;
    }
    // The key itself is the fallback. A missing text therefore shows up on screen as its key
    // rather than as blank space.
    return key;
}

QString WorkbenchTexts::text(const QString& key, const QString& value) const {
    // QString::arg replaces the lowest-numbered placeholder. For example, "steps" with `_zh` false
    // and value "4" gives "4 steps". An unknown key returns the key, which has no placeholder, so
    // the value is not shown.
    return text(key).arg(value);
}

QString WorkbenchTexts::pageLabel(int index) {
    // The array is indexed by navigation position 0 to 5. The same labels are returned whatever
    // the language.
    static const QString labels[kPageCount] = {QStringLiteral("工具箱"),   QStringLiteral("自动化"),
                                               QStringLiteral("流水线"),   QStringLiteral("技能"),
                                               QStringLiteral("设备联动"), QStringLiteral("设置")};
    // Indexes outside 0..kPageCount-1, such as -1 or 6, give an empty string.
    return index >= 0 && index < kPageCount ? labels[index] : QString();
}

} // namespace ks
