#pragma once

#include "ai_tool_base.h"

namespace ks {

// "AI翻译": from a source language (default "auto") into a target (default "en"). Opened by
// another screen, it starts with the text handed over (`context.input["text"]`).
class AiTranslateTool : public AiToolBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY optionsChanged)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY optionsChanged)
public:
    AiTranslateTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantList languages() const;
    QString source() const { return _source; }
    QString target() const { return _target; }
    void setSource(const QString& code);
    void setTarget(const QString& code);
    // An input that becomes empty clears the result and the error.
    void setInput(const QString& text) override;
    // Exchanges the languages, and the input with the result.
    Q_INVOKABLE void swap();

    QString systemPrompt() const override;

signals:
    void optionsChanged();

protected:
    bool shouldRun(const QString& trimmed) override;
    QString failureText(const std::optional<QVariantMap>& response) const override;

private:
    QString _source = QStringLiteral("auto");
    QString _target = QStringLiteral("en");
};

} // namespace ks
