#pragma once

#include "ai_tool_base.h"

#include <QSize>

namespace ks {

// "AI看图": a question about an image (or none: the image is described). The image goes to
// the model as an OpenAI-style image part holding a PNG data URL.
class AiVisionTool : public AiToolBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QString imageInfo READ imageInfo NOTIFY imageChanged)
    Q_PROPERTY(QString pickText READ pickText CONSTANT)
public:
    AiVisionTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QString imagePath() const { return _imagePath; }
    bool hasImage() const { return !_base64.isEmpty(); }
    QString imageInfo() const;
    QString pickText() const;
    // The image as Base64 text (empty when none).
    const QString& imageBase64() const { return _base64; }

    // Takes an image file (path or file: URL); a file that is no image sets the error.
    Q_INVOKABLE void loadImage(const QString& path);
    Q_INVOKABLE void removeImage();

    QString systemPrompt() const override;
    QVariant userContent(const QString& trimmed) const override;

signals:
    void imageChanged();

protected:
    bool shouldRun(const QString& trimmed) override;

private:
    QString _imagePath;
    QString _base64;
    QSize _size;
};

} // namespace ks
