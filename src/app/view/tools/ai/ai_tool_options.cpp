/*
 * Holds the AI tools' fixed option lists as function-local statics, built on first call and
 * returned by reference, and the lookups over them. optionOr and the language-name helpers search
 * by code with a fallback; optionList turns a list into code/name maps for the screens. The third
 * field of the sheet and summary modes is the sentence their systemPrompt appends.
 */
#include "ai_tool_options.h"

#include <QVariantMap>

namespace ks::ai {

const QList<AiOption>& languages() {
    // Each language is named in its own script, which is also the name the translate prompt uses.
    static const QList<AiOption> list{{"auto", "自动检测"}, {"zh", "中文"},     {"en", "English"},
                                      {"ja", "日本語"},     {"ko", "한국어"},   {"fr", "Français"},
                                      {"de", "Deutsch"},    {"es", "Español"},  {"ru", "Русский"},
                                      {"pt", "Português"},  {"it", "Italiano"}, {"ar", "العربية"}};
    return list;
}

const QList<AiOption>& writeStyles() {
    static const QList<AiOption> list{
        {"professional", "专业"}, {"casual", "轻松"}, {"creative", "创意"}, {"academic", "学术"}};
    return list;
}

const QList<AiOption>& writeTypes() {
    static const QList<AiOption> list{{"general", "通用"},
                                      {"email", "邮件"},
                                      {"report", "报告"},
                                      {"summary", "总结"},
                                      {"copywriting", "文案"}};
    return list;
}

// The sentence here is what AiSheetTool::systemPrompt inserts for the mode.
const QList<AiOption>& sheetModes() {
    static const QList<AiOption> list{
        {"insight", "数据洞察", "对数据进行洞察分析，提取关键发现和规律。"},
        {"trend", "趋势分析", "分析数据中的趋势和模式，指出变化方向。"},
        {"suggest", "建议", "基于数据给出具体的行动建议。"},
        {"clean", "数据清洗", "识别数据中的异常、缺失、重复问题，给出清洗建议。"}};
    return list;
}

const QList<AiOption>& summaryModes() {
    static const QList<AiOption> list{
        {"summary", "摘要", "对文档内容进行精准摘要，提取关键信息和核心观点。"},
        {"keypoints", "要点", "提取文档的关键要点，用编号列表输出。"},
        {"action", "行动项", "提取文档中的行动项/待办事项，用编号列表输出。"},
        {"tldr", "一句话", "用一句话概括文档核心内容。"}};
    return list;
}

// Linear search; every list here has entries, so first() has one to return, and the reference
// stays valid because it points into a static list.
const AiOption& optionOr(const QList<AiOption>& options, const QString& code) {
    for (const AiOption& o : options)
        if (o.code == code)
            return o;
    return options.first();
}

namespace {

// Only codes missing from the list fall back: targetLanguageName("xx") gives "中文", but
// targetLanguageName("auto") gives "自动检测" because "auto" is in the list.
QString languageName(const QString& code, const QString& unknown) {
    for (const AiOption& o : languages())
        if (o.code == code)
            return o.name;
    return unknown;
}

} // namespace

QString sourceLanguageName(const QString& code) {
    return languageName(code, QStringLiteral("自动检测"));
}

QString targetLanguageName(const QString& code) {
    return languageName(code, QStringLiteral("中文"));
}

// The sentence is left out; the screens get only code and name.
QVariantList optionList(const QList<AiOption>& options) {
    QVariantList out;
    for (const AiOption& o : options)
        out.append(QVariantMap{{"code", o.code}, {"name", o.name}});
    return out;
}

} // namespace ks::ai
