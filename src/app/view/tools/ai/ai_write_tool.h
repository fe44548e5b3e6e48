/*
 * An AI writing tool built on AiToolBase. It gives QML constant lists of styles and types, holds
 * the chosen style and type codes, and supplies its own system prompt. A change to either choice
 * is announced through the one optionsChanged signal.
 */
#pragma once

#include "ai_tool_base.h"

namespace ks {

// "AI写作": a writing request answered in a style (default "professional") and of a type
// (default "general").
class AiWriteTool : public AiToolBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QVariantList styles READ styles CONSTANT)
    Q_PROPERTY(QVariantList types READ types CONSTANT)
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY optionsChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY optionsChanged)
public:
    AiWriteTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantList styles() const;
    QVariantList types() const;
    QString style() const { return _style; }
    QString type() const { return _type; }
    void setStyle(const QString& code);
    void setType(const QString& code);

    QString systemPrompt() const override;

signals:
    void optionsChanged();

private:
    // Style and type keep these codes until setStyle or setType replaces them.
    QString _style = QStringLiteral("professional");
    QString _type = QStringLiteral("general");
};

} // namespace ks
