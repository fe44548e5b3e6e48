/*
 * Sets up the writing screen: style and type codes chosen from their option lists, each change
 * emitting optionsChanged, and a system prompt that names the chosen style and type. Unknown codes
 * fall back to the lists' first entries, "专业" and "通用".
 */
#include "ai_write_tool.h"

#include "ai_tool_options.h"

namespace ks {

AiWriteTool::AiWriteTool(const ToolScreenContext& context, QObject* parent)
    : AiToolBase(context,
                 {QStringLiteral("write"), QStringLiteral("AI写作"), QStringLiteral("edit_note"),
                  QStringLiteral("描述你的写作需求...\n如：写一封项目延期通知邮件给客户"),
                  QStringLiteral("生成"), QStringLiteral("生成中..."), QStringLiteral("生成结果"),
                  false, true, false},
                 parent) {}

// Code/name maps for the screen's choices.
QVariantList AiWriteTool::styles() const {
    return ai::optionList(ai::writeStyles());
}

QVariantList AiWriteTool::types() const {
    return ai::optionList(ai::writeTypes());
}

void AiWriteTool::setStyle(const QString& code) {
    if (code == _style)
        return;
    _style = code;
    emit optionsChanged();
}

void AiWriteTool::setType(const QString& code) {
    if (code == _type)
        return;
    _type = code;
    emit optionsChanged();
}

// Uses the option names, not codes: style "casual" and type "email" give "风格：轻松。类型：邮件".
QString AiWriteTool::systemPrompt() const {
    return QStringLiteral(
               "你是一个专业写作助手。用户会提供写作需求，请根据需求撰写高质量内容。风格：") +
           ai::optionOr(ai::writeStyles(), _style).name + QStringLiteral("。类型：") +
           ai::optionOr(ai::writeTypes(), _type).name +
           QStringLiteral("。只输出写作结果，不要解释。用中文输出。");
}

} // namespace ks
