#pragma once

#include "app/core/images/crop_geometry.h"
#include "image_texts.h"
#include "picked_file.h"
#include "tool_screen_context.h"

#include <QObject>

namespace ks {

// The image cropper: one image, the crop rectangle (handles, exact pixel fields, aspect presets)
// in the image as turned by the rotation, and the crop itself off the UI thread.
class ImageCropTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(
        QVariantList images READ images NOTIFY changed)   // the picked image, for the pick area
    Q_PROPERTY(QString source READ source NOTIFY changed) // file URL of the picked image
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    Q_PROPERTY(int shownWidth READ shownWidth NOTIFY changed) // W, H before the rotation
    Q_PROPERTY(int shownHeight READ shownHeight NOTIFY changed)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY changed) // after the rotation
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY changed)
    Q_PROPERTY(int cropX READ cropX WRITE setCropX NOTIFY changed)
    Q_PROPERTY(int cropY READ cropY WRITE setCropY NOTIFY changed)
    Q_PROPERTY(int cropWidth READ cropWidth WRITE setCropWidth NOTIFY changed)
    Q_PROPERTY(int cropHeight READ cropHeight WRITE setCropHeight NOTIFY changed)
    Q_PROPERTY(int rotation READ rotation WRITE setRotation NOTIFY changed)
    Q_PROPERTY(QString aspect READ aspect WRITE setAspect NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString output READ output NOTIFY changed)
    Q_PROPERTY(QString outputUrl READ outputUrl NOTIFY changed)
    Q_PROPERTY(QString resultSubtitle READ resultSubtitle NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed) // success or danger
public:
    ImageCropTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantMap texts() const { return _t.all(); }
    bool hasImage() const { return !_file.path.isEmpty() && _frame.imageSize().isValid(); }
    QVariantList images() const;
    QString source() const;
    QString sourceText() const;
    int shownWidth() const { return _shown.width(); }
    int shownHeight() const { return _shown.height(); }
    int imageWidth() const { return _frame.imageSize().width(); }
    int imageHeight() const { return _frame.imageSize().height(); }
    int cropX() const { return _frame.rect().x(); }
    int cropY() const { return _frame.rect().y(); }
    int cropWidth() const { return _frame.rect().width(); }
    int cropHeight() const { return _frame.rect().height(); }
    int rotation() const { return _frame.degrees(); }
    QString aspect() const { return _frame.aspect(); }
    void setCropX(int x);
    void setCropY(int y);
    void setCropWidth(int w);
    void setCropHeight(int h);
    void setRotation(int degrees);
    void setAspect(const QString& mode);
    QString previewText() const;
    bool busy() const { return _busy; }
    QString buttonText() const { return _busy ? _t.cropBusy() : _t.cropSave(); }
    QString output() const { return _output; }
    QString outputUrl() const;
    QString resultSubtitle() const;
    QString error() const { return _error; }
    QColor statusColor() const {
        return _error.isEmpty() ? imagetone::kSuccess : imagetone::kDanger;
    }

    // Chooses the image (the first of a pick or drop).
    Q_INVOKABLE void setImage(const QVariantList& files);
    // Handle dragging: remember the rectangle at the press, then move the handle ("move",
    // "top-left", "top", "top-right", "right", "bottom-right", "bottom", "bottom-left",
    // "left") by image pixels from there.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void dragBy(const QString& handle, int dx, int dy);
    Q_INVOKABLE void crop();
    Q_INVOKABLE void retry() { crop(); }
    Q_INVOKABLE void openResult();
    Q_INVOKABLE void revealResult();

signals:
    void changed();
    void finished();

private:
    ToolScreenContext _context;
    ImageTexts _t;
    PickedFile _file;
    QSize _shown;
    images::CropFrame _frame;
    QRect _dragStart;
    bool _busy = false;
    QString _output;
    QSize _outputSize;
    int _outputVersion = 0;
    QString _error;
};

} // namespace ks
