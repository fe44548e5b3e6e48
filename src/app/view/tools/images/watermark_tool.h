#pragma once

#include "app/core/images/watermark_painter.h"
#include "image_texts.h"
#include "picked_file.h"
#include "tool_screen_context.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace ks {

// The watermark tool: many images, a text or image mark with its style, a preview of the first
// image with the mark as it will be saved, and the run that marks the images one at a time off
// the UI thread. Stopping (or leaving the tab) ends the run after the image in hand.
class WatermarkTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QVariantList images READ images NOTIFY changed)
    // {name, ok, title, statusText, statusColor, message, thumb, hasResult} per processed image
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed) // "text" or "image"
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QStringList positions READ positions CONSTANT)
    Q_PROPERTY(QVariantMap positionNames READ positionNames CONSTANT)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(int opacity READ opacity WRITE setOpacity NOTIFY changed)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY changed)
    // [{key, name, value}] for the colour buttons
    Q_PROPERTY(QVariantList colors READ colors CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(bool tiled READ tiled WRITE setTiled NOTIFY changed)
    Q_PROPERTY(QVariantList markImages READ markImages NOTIFY changed)
    Q_PROPERTY(int imageScale READ imageScale WRITE setImageScale NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY previewChanged)
public:
    WatermarkTool(const ToolScreenContext& context, QObject* parent = nullptr);
    ~WatermarkTool() override;

    QVariantMap texts() const { return _t.all(); }
    QVariantList images() const;
    QVariantList results() const;
    QString kind() const { return _kind; }
    void setKind(const QString& kind);
    QString text() const { return _style.text; }
    void setText(const QString& text);
    QString position() const { return _style.position; }
    void setPosition(const QString& position);
    QStringList positions() const;
    QVariantMap positionNames() const;
    int fontSize() const { return _style.fontSize; }
    void setFontSize(int size);
    int opacity() const { return _style.opacity; }
    void setOpacity(int percent);
    QString color() const { return _color; }
    void setColor(const QString& key);
    QVariantList colors() const;
    QString fontFamily() const { return _style.fontFamily; }
    void setFontFamily(const QString& family);
    QStringList fontFamilies() const;
    bool tiled() const { return _style.tiled; }
    void setTiled(bool tiled);
    QVariantList markImages() const;
    int imageScale() const { return _style.imageScale; }
    void setImageScale(int percent);
    bool busy() const { return _busy; }
    QString buttonText() const;
    bool canStart() const;
    QString previewUrl() const;

    // The style the next run uses (the image mark only in "image" kind).
    images::WatermarkStyle style() const;
    // The rendered preview (for tests): the first image, scaled down, with the mark.
    QImage previewImage() const { return _preview; }

    Q_INVOKABLE void addImages(const QVariantList& files);
    Q_INVOKABLE void removeImage(int index);
    Q_INVOKABLE void setMarkImage(const QVariantList& files);
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openResult(int index);
    Q_INVOKABLE void revealResult(int index);

signals:
    void changed();
    void previewChanged();
    void finished();

private:
    struct Entry {
        PickedFile file;
        bool done = false;
        bool ok = false;
        QString output;
        QString message;
    };
    void _styleChanged();
    void _loadPreviewBase();
    void _renderPreview();
    void _next();

    ToolScreenContext _context;
    ImageTexts _t;
    QList<Entry> _entries;
    images::WatermarkStyle _style;
    QString _kind = QStringLiteral("text");
    QString _color = QStringLiteral("white");
    PickedFile _mark;
    QImage _markImage; // the decoded mark, small
    bool _busy = false;
    bool _stopRequested = false;
    int _current = -1;
    QImage _previewBase;      // the first image scaled down
    QSize _previewFullSize;   // its real size, for the scale of the mark
    QString _previewBasePath; // which image the base shows
    int _previewLoads = 0;    // the latest base load wins
    QImage _preview;
    QString _previewFile;
    int _previewVersion = 0;
};

} // namespace ks
