#pragma once

#include "ai_tool_base.h"
#include "app/core/documents/document_reader.h"

#include <QStringList>

namespace ks {

// "文档总结": pasted text, or a document read on this machine (.txt, .md, .docx, .pdf, .csv,
// .xlsx), summarised in a mode (default "summary"). A text longer than one request can carry
// is summarised piece by piece ("第 n/m 段"), then the pieces' summaries together.
class AiDocSummaryTool : public AiToolBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY optionsChanged)
    Q_PROPERTY(QString fileFilter READ fileFilter CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY documentChanged)
    Q_PROPERTY(QString documentName READ documentName NOTIFY documentChanged)
    Q_PROPERTY(QString documentInfo READ documentInfo NOTIFY documentChanged)
public:
    // Characters of one piece: well inside what the backend passes on per message and what
    // small local models hold in their context.
    static constexpr qsizetype kChunkChars = 6000;
    // The summaries of the pieces put together in one request at most.
    static constexpr qsizetype kMaxMergeChars = 24000;

    AiDocSummaryTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantList modes() const;
    QString mode() const { return _mode; }
    void setMode(const QString& code);
    QString fileFilter() const { return documents::DocumentReader::nameFilter(); }
    bool loading() const { return _reader.busy(); }
    QString documentName() const { return _documentName; }
    // "‹n› 字 · ‹p› 页 · 将分 ‹m› 段总结"
    QString documentInfo() const;
    const QString& documentText() const { return _documentText; }

    // Reads a document; while one is loaded, it is what gets summarised.
    Q_INVOKABLE void loadFile(const QString& path);
    Q_INVOKABLE void clearDocument();

    QString systemPrompt() const override;
    // The pieces a text is summarised in.
    static QStringList chunksOf(const QString& text);

signals:
    void optionsChanged();
    void documentChanged();

protected:
    bool shouldRun(const QString& trimmed) override;
    void start(const QString& trimmed) override;

private:
    void _askChunk(int index);
    void _merge();

    QString _mode = QStringLiteral("summary");
    documents::DocumentReader _reader;
    QString _documentName;
    QString _documentText;
    int _documentPages = 0;
    QStringList _chunks;
    QStringList _partials;
};

} // namespace ks
