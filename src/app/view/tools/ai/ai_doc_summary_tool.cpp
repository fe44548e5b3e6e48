/*
 * Summarises typed text or a loaded document through the shared AI tool base; a loaded document
 * takes the place of the typed text. Text that fits one chunk goes through the base's single
 * request. Longer text is summarised chunk by chunk in order, each reply kept in `_partials`, and
 * then the partial summaries are merged by one last request whose reply finishes the run. A merge
 * too long for one request is chunked and summarised again. The chosen mode adds its sentence to
 * the system prompt.
 */
#include "ai_doc_summary_tool.h"

#include "ai_tool_options.h"
#include "ai_tool_texts.h"
#include "app/core/documents/text_chunks.h"

#include <QUrl>

namespace ks {

AiDocSummaryTool::AiDocSummaryTool(const ToolScreenContext& context, QObject* parent)
    : AiToolBase(context,
                 {QStringLiteral("summary"), QStringLiteral("文档总结"),
                  QStringLiteral("summarize"), QStringLiteral("粘贴文档内容..."),
                  QStringLiteral("总结"), QStringLiteral("总结中..."), QStringLiteral("总结结果"),
                  false, true, false},
                 parent),
      _reader(this) {}

QVariantList AiDocSummaryTool::modes() const {
    return ai::optionList(ai::summaryModes());
}

void AiDocSummaryTool::setMode(const QString& code) {
    if (code == _mode)
        return;
    _mode = code;
    emit optionsChanged();
}

QString AiDocSummaryTool::documentInfo() const {
    if (_documentName.isEmpty())
        return {};
    // `size()` counts UTF-16 code units; pages appear only when known, and the chunk count only
    // when there is more than one chunk.
    QString info = QStringLiteral("%1 字").arg(_documentText.size());
    if (_documentPages > 0)
        info += QStringLiteral(" · %1 页").arg(_documentPages);
    const qsizetype pieces = chunksOf(_documentText).size();
    if (pieces > 1)
        info += QStringLiteral(" · 将分 %1 段总结").arg(pieces);
    return info;
}

void AiDocSummaryTool::loadFile(const QString& pathOrUrl) {
    // `file:` URLs from drag and drop or a picker become local paths; plain paths pass through.
    const QString path =
        pathOrUrl.startsWith(QStringLiteral("file:")) ? QUrl(pathOrUrl).toLocalFile() : pathOrUrl;
    setError({});
    // The read completes later. A failed read sets the error and keeps the previous document.
    // `documentChanged` is emitted now and again when the read finishes.
    _reader.read(path, [this](const documents::DocumentText& doc) {
        if (!doc.error.isEmpty()) {
            setError(doc.error);
        } else {
            _documentName = doc.name;
            _documentText = doc.text;
            _documentPages = doc.pages;
        }
        emit documentChanged();
    });
    emit documentChanged();
}

void AiDocSummaryTool::clearDocument() {
    // Cancelling first keeps a pending read from refilling the fields after they are cleared.
    _reader.cancel();
    _documentName.clear();
    _documentText.clear();
    _documentPages = 0;
    emit documentChanged();
}

QString AiDocSummaryTool::systemPrompt() const {
    return QStringLiteral("你是一个文档总结专家。") +
           ai::optionOr(ai::summaryModes(), _mode).sentence +
           QStringLiteral(" 用中文输出。只输出总结结果，不要解释。");
}

QStringList AiDocSummaryTool::chunksOf(const QString& text) {
    return documents::splitIntoChunks(text, kChunkChars);
}

bool AiDocSummaryTool::shouldRun(const QString& trimmed) {
    return !trimmed.isEmpty() || !_documentText.trimmed().isEmpty();
}

void AiDocSummaryTool::start(const QString& trimmed) {
    // A non-blank document wins over the typed text.
    const QString text = _documentText.trimmed().isEmpty() ? trimmed : _documentText.trimmed();
    _chunks = chunksOf(text);
    _partials.clear();
    // Zero or one chunk uses the base's ordinary single request.
    if (_chunks.size() <= 1) {
        AiToolBase::start(text);
        return;
    }
    _askChunk(0);
}

void AiDocSummaryTool::_askChunk(int index) {
    const int m = static_cast<int>(_chunks.size());
    // Chunks are asked one at a time: the next request is sent only from the previous reply. A
    // failed or blank reply stops the whole run.
    setProgress(ai::texts::chunkProgress(index + 1, m));
    ask(ai::texts::chunkContent(index + 1, m, _chunks.at(index)),
        [this, index, m](const std::optional<QVariantMap>& response) {
            const std::optional<QString> text = okText(response, streamText());
            if (!text) {
                fail(failureText(response));
                return;
            }
            if (text->trimmed().isEmpty()) {
                fail(ai::texts::emptyReply());
                return;
            }
            _partials.append(text->trimmed());
            if (index + 1 < m)
                _askChunk(index + 1);
            else
                _merge();
        });
}

void AiDocSummaryTool::_merge() {
    setProgress(ai::texts::mergingChunks());
    QStringList pieces;
    for (int i = 0; i < _partials.size(); ++i)
        pieces.append(ai::texts::mergePiece(i + 1, _partials.at(i)));
    const QString joined = pieces.join(QStringLiteral("\n\n"));
    // Very long documents leave more summaries than one request carries: those are
    // summarised piece by piece in turn.
    if (joined.size() > kMaxMergeChars) {
        // The joined partials are chunked and summarised again, and this repeats until a merge
        // fits within `kMaxMergeChars`.
        _chunks = chunksOf(joined);
        _partials.clear();
        _askChunk(0);
        return;
    }
    ask(ai::texts::mergeContent(joined),
        [this](const std::optional<QVariantMap>& response) { finish(response); });
}

} // namespace ks
