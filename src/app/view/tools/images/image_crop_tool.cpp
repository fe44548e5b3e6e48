/*
 * Holds one image to crop, its size from the header, and a crop frame that the QML handles and
 * fields move, then runs images::cropImage on the image pool. setImage reads only the header to
 * size the frame. beginDrag takes a snapshot of the frame, so each dragBy applies a total offset
 * from that start instead of adding up steps. crop sends the frame's rectangle and rotation; its
 * continuation stores the output path and size and bumps a version counter that outputUrl passes
 * along with the path.
 */
#include "image_crop_tool.h"

#include "app/core/images/image_cropper.h"
#include "app/core/images/image_work.h"
#include "app/l10n/strings.h"
#include "image_tool_support.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace ks {

namespace {

images::CropFrame::Handle handleNamed(const QString& name) {
    using H = images::CropFrame::Handle;
    static const QHash<QString, H> handles{
        {QStringLiteral("top-left"), H::TopLeft},         {QStringLiteral("top"), H::Top},
        {QStringLiteral("top-right"), H::TopRight},       {QStringLiteral("right"), H::Right},
        {QStringLiteral("bottom-right"), H::BottomRight}, {QStringLiteral("bottom"), H::Bottom},
        {QStringLiteral("bottom-left"), H::BottomLeft},   {QStringLiteral("left"), H::Left}};
    // Unknown names, an empty one included, mean moving the whole frame.
    return handles.value(name, H::Move);
}

} // namespace

ImageCropTool::ImageCropTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _t(S::of(parent).isZh()) {
    const QList<PickedFile> given = imagetools::filesFromInput(context.input);
    // Only the first file of the given input is taken.
    if (!given.isEmpty())
        setImage({given.first().path});
}

QVariantList ImageCropTool::images() const {
    if (_file.path.isEmpty())
        return {};
    return {imagetools::pickRow(_file)};
}

QString ImageCropTool::source() const {
    return imagetools::fileUrl(_file.path);
}

QString ImageCropTool::sourceText() const {
    if (!hasImage())
        return {};
    return QStringLiteral("%1x%2 px · %3")
        .arg(_shown.width())
        .arg(_shown.height())
        .arg(PickedFile::sizeText(_file.size));
}

void ImageCropTool::setImage(const QVariantList& files) {
    const QList<PickedFile> picked = imagetools::filesFrom(files);
    // Ignored while a crop runs, and only the first picked file is used.
    if (picked.isEmpty() || _busy)
        return;
    _file = picked.first();
    _output.clear();
    _error.clear();
    // The header alone gives the size; the pixels are read only when cropping.
    const images::ImageHeader h = images::inspectImage(_file.path);
    // An unreadable header leaves no image: an empty size and frame, with the failure line shown.
    if (h.failure != images::Failure::None) {
        _shown = QSize();
        _frame.reset(QSize());
        _error = _t.failureLine(h.failure, _file.name);
    } else {
        _shown = h.size;
        _frame.reset(h.size);
    }
    emit changed();
}

void ImageCropTool::setCropX(int x) {
    _frame.setLeft(x);
    emit changed();
}

void ImageCropTool::setCropY(int y) {
    _frame.setTop(y);
    emit changed();
}

void ImageCropTool::setCropWidth(int w) {
    _frame.setWidth(w);
    emit changed();
}

void ImageCropTool::setCropHeight(int h) {
    _frame.setHeight(h);
    emit changed();
}

void ImageCropTool::setRotation(int degrees) {
    // Only multiples of 90 are accepted, e.g. 270 or -90; 45 is ignored.
    if (degrees % 90 != 0)
        return;
    _frame.setRotation(degrees);
    emit changed();
}

void ImageCropTool::setAspect(const QString& mode) {
    // Any other aspect name is ignored and leaves the frame as it is.
    static const QStringList modes{QStringLiteral("free"), QStringLiteral("1:1"),
                                   QStringLiteral("4:3"), QStringLiteral("16:9")};
    if (!modes.contains(mode))
        return;
    _frame.setAspect(mode);
    emit changed();
}

QString ImageCropTool::previewText() const {
    const QRect r = _frame.rect();
    return QStringLiteral("裁剪预览 (%1, %2) → (%3, %4) = %5x%6")
        .arg(r.x())
        .arg(r.y())
        .arg(r.x() + r.width())
        .arg(r.y() + r.height())
        .arg(r.width())
        .arg(r.height());
}

QString ImageCropTool::outputUrl() const {
    return imagetools::fileUrl(_output, _outputVersion);
}

QString ImageCropTool::resultSubtitle() const {
    return QStringLiteral("%1 x %2 px").arg(_outputSize.width()).arg(_outputSize.height());
}

void ImageCropTool::beginDrag() {
    // Must come before a drag, since dragBy offsets are taken from this snapshot.
    _dragStart = _frame.rect();
}

void ImageCropTool::dragBy(const QString& handle, int dx, int dy) {
    if (!hasImage())
        return;
    _frame.drag(_dragStart, handleNamed(handle), dx, dy);
    emit changed();
}

void ImageCropTool::crop() {
    if (!hasImage() || _busy)
        return;
    _busy = true;
    _error.clear();
    _output.clear();
    emit changed();
    // The request copies the frame's rectangle and rotation, so drags during the crop do not
    // change it.
    const images::CropRequest request{_file.path,
                                      images::workingFolder(QStringLiteral("kestrova_crop")),
                                      _frame.rect(), _frame.degrees()};
    const QString name = _file.name;
    imagetools::whenReady(
        this,
        QtConcurrent::run(&images::imagePool(), [request] { return images::cropImage(request); }),
        [this, name](const images::ImageResult& r) {
            // Busy is cleared on both outcomes, before the output or the error is set.
            _busy = false;
            if (r.failure == images::Failure::None) {
                _output = r.output;
                _outputSize = r.size;
                ++_outputVersion;
            } else {
                _error = _t.cropFailed(_t.failureLine(r.failure, name));
            }
            emit changed();
            emit finished();
        });
}

void ImageCropTool::openResult() {
    imagetools::openFile(_context.shell, _output);
}

void ImageCropTool::revealResult() {
    imagetools::revealFile(_context.shell, _output);
}

} // namespace ks
