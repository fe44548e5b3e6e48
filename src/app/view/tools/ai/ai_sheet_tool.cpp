/*
 * Gives the table-analysis screen its texts, its mode list and a spreadsheet loader that fills the
 * input. loadFile hands a path to the document reader; when the reader answers, the text (cut at a
 * row boundary if too long) becomes the input, and the base run then sends it under a system
 * prompt built from the chosen mode.
 */
#include "ai_sheet_tool.h"

#include "ai_tool_options.h"

#include <QUrl>

namespace ks {

// The last three flags turn on monospace and Markdown output and leave the copied notice off.
AiSheetTool::AiSheetTool(const ToolScreenContext& context, QObject* parent)
    : AiToolBase(context,
                 {QStringLiteral("sheet"), QStringLiteral("AI表格分析"),
                  QStringLiteral("analytics"),
                  QStringLiteral("粘贴表格数据或描述分析需求...\n支持CSV、TSV、Markdown表格格式"),
                  QStringLiteral("分析"), QStringLiteral("分析中..."), QStringLiteral("分析结果"),
                  true, true, false},
                 parent),
      _reader(this) {}

QVariantList AiSheetTool::modes() const {
    return ai::optionList(ai::sheetModes());
}

void AiSheetTool::setMode(const QString& code) {
    if (code == _mode)
        return;
    _mode = code;
    emit optionsChanged();
}

QString AiSheetTool::fileFilter() const {
    return QStringLiteral("表格 (*.csv *.xlsx)");
}

void AiSheetTool::loadFile(const QString& pathOrUrl) {
    const QString path =
        pathOrUrl.startsWith(QStringLiteral("file:")) ? QUrl(pathOrUrl).toLocalFile() : pathOrUrl;
    // Clears an earlier error before the read starts.
    setError({});
    _reader.read(path, [this](const documents::DocumentText& doc) {
        // Emitted in the answer so the screen re-reads loading once the reader is done.
        emit loadingChanged();
        if (!doc.error.isEmpty()) {
            setError(doc.error);
            return;
        }
        QString text = doc.text;
        if (text.size() > kMaxSheetChars) {
            // Cuts at the last newline at or before kMaxSheetChars, dropping that newline, so no
            // row is split: 30500 characters with the last such newline at 29980 keep 29980. With
            // no newline past position 0 the text is cut hard at 30000.
            const qsizetype cut = text.lastIndexOf(u'\n', kMaxSheetChars);
            text.truncate(cut > 0 ? cut : kMaxSheetChars);
        }
        setInput(text);
    });
    // Emitted after the read is started, so the screen re-reads loading right away.
    emit loadingChanged();
}

QString AiSheetTool::systemPrompt() const {
    // An unknown mode code falls back to the list's first mode, "insight".
    return QStringLiteral("你是一个数据分析专家。用户会提供表格数据或描述分析需求。") +
           ai::optionOr(ai::sheetModes(), _mode).sentence +
           QStringLiteral(" 用中文输出，使用Markdown格式。");
}

} // namespace ks
