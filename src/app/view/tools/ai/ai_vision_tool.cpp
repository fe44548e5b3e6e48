/*
 * Runs the image question screen. loadImage turns a path or file: URL into a PNG through
 * encodeImageForModel and keeps its Base64 and size; userContent then sends the question with that
 * image as a data URL, and shouldRun lets an image alone start a run. The image stays for later
 * runs until removeImage or a successful load of another.
 */
#include "ai_vision_tool.h"

#include "ai_tool_texts.h"
#include "app/core/documents/document_reader.h"
#include "app/core/log/ks_log.h"
#include "vision_image.h"

#include <QFileInfo>
#include <QUrl>

namespace ks {

AiVisionTool::AiVisionTool(const ToolScreenContext& context, QObject* parent)
    : AiToolBase(context,
                 {QStringLiteral("vision"), QStringLiteral("AI看图"),
                  QStringLiteral("image_search"), QStringLiteral("对图片提问（留空则自动描述）"),
                  QStringLiteral("分析"), QStringLiteral("分析中..."), QStringLiteral("分析结果"),
                  false, true, false},
                 parent) {}

QString AiVisionTool::pickText() const {
    return ai::texts::visionPickImage();
}

// E.g. "cat.jpg · 800×600", with the size the encoder reported, not read from the file.
QString AiVisionTool::imageInfo() const {
    if (!hasImage())
        return {};
    return QStringLiteral("%1 · %2×%3")
        .arg(QFileInfo(_imagePath).fileName())
        .arg(_size.width())
        .arg(_size.height());
}

void AiVisionTool::loadImage(const QString& pathOrUrl) {
    const QString path =
        pathOrUrl.startsWith(QStringLiteral("file:")) ? QUrl(pathOrUrl).toLocalFile() : pathOrUrl;
    const ai::EncodedImage image = ai::encodeImageForModel(path);
    if (!image.error.isEmpty()) {
        // Tells a missing file from one that is no readable image; the sentence is logged as a
        // warning and shown as the error, and an earlier image stays loaded.
        const QString reason = QFileInfo::exists(path)
                                   ? QStringLiteral("不是可读取的图片（%1）").arg(image.error)
                                   : QStringLiteral("文件不存在");
        const QString sentence =
            documents::DocumentReader::unreadable(QFileInfo(path).fileName(), reason);
        KSLog::w(QStringLiteral("vision image: ") + sentence);
        setError(sentence);
        return;
    }
    _imagePath = path;
    // Base64 output is ASCII, so decoding it as Latin-1 is exact.
    _base64 = QString::fromLatin1(image.png.toBase64());
    _size = QSize(image.width, image.height);
    // Clears the error of an earlier failed load.
    setError({});
    emit imageChanged();
}

// Clearing _base64 is what makes hasImage false.
void AiVisionTool::removeImage() {
    _imagePath.clear();
    _base64.clear();
    _size = {};
    emit imageChanged();
}

QString AiVisionTool::systemPrompt() const {
    return QStringLiteral(
        "你是一个图像理解专家。用户会提供图片并提问，请详细分析图片内容并回答。用中文回答。");
}

QVariant AiVisionTool::userContent(const QString& trimmed) const {
    // An empty question becomes the default request to describe the image.
    const QString question = trimmed.isEmpty() ? ai::texts::visionDefaultQuestion() : trimmed;
    // Without an image the content is a plain string, as in the base tool.
    if (!hasImage())
        return question;
    // A two-part content: the text part first, then the image part; the URL's PNG type matches the
    // png bytes the encoder returned.
    return QVariantList{
        QVariantMap{{"type", "text"}, {"text", question}},
        QVariantMap{{"type", "image_url"},
                    {"image_url",
                     QVariantMap{{"url", QStringLiteral("data:image/png;base64,") + _base64}}}}};
}

// Either a question or an image is enough; an image alone runs with the default question.
bool AiVisionTool::shouldRun(const QString& trimmed) {
    return !trimmed.isEmpty() || hasImage();
}

} // namespace ks
