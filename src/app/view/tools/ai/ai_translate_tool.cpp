/*
 * Sets up the translation screen: the source and target codes build the system prompt through the
 * language-name fallbacks, and a text handed over by another screen becomes the first input.
 * Emptying the input, or running on blank input, clears the result and the error; swap exchanges
 * both languages and input with result. Failures without an error message show the whole answer as
 * text.
 */
#include "ai_translate_tool.h"

#include "ai_tool_options.h"
#include "ai_tool_texts.h"
#include "app/core/backend/rpc_values.h"

namespace ks {

AiTranslateTool::AiTranslateTool(const ToolScreenContext& context, QObject* parent)
    : AiToolBase(context,
                 {QStringLiteral("translate"), QStringLiteral("AI翻译"),
                  QStringLiteral("translate"), QStringLiteral("输入要翻译的内容..."),
                  QStringLiteral("翻译"), QStringLiteral("翻译中..."), QStringLiteral("翻译结果"),
                  false, false, true},
                 parent) {
    // Only a string value is taken; anything else under "text" is ignored.
    const QVariant handed = context.input.value(QStringLiteral("text"));
    if (handed.typeId() == QMetaType::QString)
        AiToolBase::setInput(handed.toString());
}

QVariantList AiTranslateTool::languages() const {
    return ai::optionList(ai::languages());
}

void AiTranslateTool::setSource(const QString& code) {
    if (code == _source)
        return;
    _source = code;
    emit optionsChanged();
}

void AiTranslateTool::setTarget(const QString& code) {
    if (code == _target)
        return;
    _target = code;
    emit optionsChanged();
}

void AiTranslateTool::setInput(const QString& text) {
    AiToolBase::setInput(text);
    if (text.isEmpty()) {
        setResult({});
        setError({});
    }
}

// E.g. auto→en with input "你好" and result "Hello" becomes en→auto with input "Hello" and result
// "你好".
void AiTranslateTool::swap() {
    std::swap(_source, _target);
    emit optionsChanged();
    const QString oldInput = input();
    // The base setter is used so an empty result moved into the input does not clear the error
    // through the override.
    AiToolBase::setInput(result());
    setResult(oldInput);
}

QString AiTranslateTool::systemPrompt() const {
    // Names, not codes, go into the prompt: "auto" to "en" reads "自动检测" and "English".
    return QStringLiteral("你是一个翻译专家。将用户输入的文字从") +
           ai::sourceLanguageName(_source) + QStringLiteral("翻译为") +
           ai::targetLanguageName(_target) +
           QStringLiteral(
               "。只输出翻译结果，不要解释，不要加前缀。如果输入已经是目标语言，原样返回。");
}

// Blank input sends nothing and clears what an earlier run showed.
bool AiTranslateTool::shouldRun(const QString& trimmed) {
    if (!trimmed.isEmpty())
        return true;
    setResult({});
    setError({});
    return false;
}

QString AiTranslateTool::failureText(const std::optional<QVariantMap>& response) const {
    // No response at all gives "未知错误" rather than the base "服务未就绪".
    if (!response)
        return ai::texts::unknownError();
    const QVariant error = response->value(QStringLiteral("error"));
    if (!rpc::isMissing(error)) {
        const QString text = rpc::errorMessage(error);
        if (!text.isEmpty())
            return text;
    }
    // Without an error member the whole answer is the best explanation there is.
    const QString whole = rpc::textForm(*response);
    return whole.isEmpty() ? ai::texts::unknownError() : whole;
}

} // namespace ks
