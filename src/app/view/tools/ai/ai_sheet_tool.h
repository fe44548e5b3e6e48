#pragma once

#include "ai_tool_base.h"
#include "app/core/documents/document_reader.h"

namespace ks {

// "AI表格分析": table data (pasted, or a .csv/.xlsx read on this machine into the input)
// analysed in a mode (default "insight").
class AiSheetTool : public AiToolBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY optionsChanged)
    Q_PROPERTY(QString fileFilter READ fileFilter CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    // A sheet longer than this goes to the model cut at a row boundary.
    static constexpr qsizetype kMaxSheetChars = 30000;

    AiSheetTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantList modes() const;
    QString mode() const { return _mode; }
    void setMode(const QString& code);
    QString fileFilter() const;
    bool loading() const { return _reader.busy(); }

    // Reads a spreadsheet into the input.
    Q_INVOKABLE void loadFile(const QString& path);

    QString systemPrompt() const override;

signals:
    void optionsChanged();
    void loadingChanged();

private:
    QString _mode = QStringLiteral("insight");
    documents::DocumentReader _reader;
};

} // namespace ks
