/*
 * Drives batch watermarking of picked images with either a text mark or an image mark. Each style
 * setter ignores invalid or unchanged values and otherwise emits changed and redraws the preview.
 * The preview draws the mark on a scaled copy of the first image, loaded on the image pool, and
 * writes it to a versioned PNG whose URL the view shows. start processes entries one at a time:
 * each finished image records its outcome and only then launches the next, so stop takes effect
 * between images.
 */
#include "watermark_tool.h"

#include "app/core/images/image_io.h"
#include "app/core/images/image_work.h"
#include "app/l10n/strings.h"
#include "image_tool_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace ks {

namespace {

// Bounds for the preview: a picture is scaled down to fit inside it, and with no picture the
// backdrop is exactly this size.
const QSize kPreviewBox(560, 280);

struct ColourChoice {
    const char* key;
    QColor value;
};

// A function-local static built on first use. Its order must match the names list in colors(),
// which pairs the two by index.
const QList<ColourChoice>& colourChoices() {
    static const QList<ColourChoice> choices{{"white", QColor(0xFF, 0xFF, 0xFF)},
                                             {"black", QColor(0x00, 0x00, 0x00)},
                                             {"grey", QColor(0x80, 0x80, 0x80)},
                                             {"blue", QColor(0x4A, 0x90, 0xD9)}};
    return choices;
}

struct PreviewBase {
    QString path;
    QImage image;
    QSize fullSize;
};

// Runs on the image pool. On any failure only the path is set and the image stays null, so the
// preview remains on the backdrop, and a later _loadPreviewBase for the same path tries again.
PreviewBase loadPreviewBase(const QString& path) {
    PreviewBase out{path, {}, {}};
    const images::ImageHeader h = images::inspectImage(path);
    if (h.failure != images::Failure::None)
        return out;
    // Fits the picture into the box without enlarging it: 4000x3000 becomes 373x280, while 300x200
    // already fits and stays as it is.
    const QSize scaled = h.size.scaled(kPreviewBox, Qt::KeepAspectRatio).boundedTo(h.size);
    images::ReadImage read = images::readImage(path, {}, scaled);
    if (read.failure == images::Failure::None) {
        out.image = std::move(read.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out.fullSize = h.size;
    }
    return out;
}

} // namespace

WatermarkTool::WatermarkTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _t(S::of(parent).isZh()) {
    _style.fontFamily = images::defaultWatermarkFamily();
    _previewFile = QDir(images::workingFolder(QStringLiteral("kestrova_watermark")))
                       .filePath(QStringLiteral(".preview-%1-%2.png"));
    // Fills the first placeholder with a fresh id so two open tools do not share a preview file.
    // The remaining placeholder later takes the version, as in _previewFile.arg(_previewVersion).
    _previewFile = _previewFile.arg(QUuid::createUuid().toString(QUuid::Id128));
    for (const PickedFile& f : imagetools::filesFromInput(context.input))
        _entries.append(Entry{f, false, false, {}, {}});
    _loadPreviewBase();
}

WatermarkTool::~WatermarkTool() {
    for (int v : {_previewVersion - 1, _previewVersion})
        QFile::remove(_previewFile.arg(v));
}

QVariantList WatermarkTool::images() const {
    QVariantList out;
    for (const Entry& e : _entries)
        out.append(imagetools::pickRow(e.file));
    return out;
}

QVariantList WatermarkTool::results() const {
    QVariantList out;
    for (int i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        // Only processed entries are listed, and each keeps its index in _entries so openResult
        // and revealResult reach the right file.
        if (!e.done)
            continue;
        out.append(QVariantMap{{"index", i},
                               {"name", e.file.name},
                               {"ok", e.ok},
                               {"title", e.ok ? _t.watermarkAdded() : _t.failed()},
                               {"statusText", e.ok ? _t.completed() : e.message},
                               {"statusColor", e.ok ? imagetone::kSuccess : imagetone::kDanger},
                               {"thumb", e.ok ? imagetools::fileUrl(e.output) : QString()},
                               {"hasResult", e.ok && QFileInfo::exists(e.output)}});
    }
    return out;
}

void WatermarkTool::setKind(const QString& kind) {
    if (kind == _kind || (kind != QLatin1String("text") && kind != QLatin1String("image")))
        return;
    _kind = kind;
    _styleChanged();
}

void WatermarkTool::setText(const QString& text) {
    if (text == _style.text)
        return;
    _style.text = text;
    _styleChanged();
}

QStringList WatermarkTool::positions() const {
    return {"top-left", "top",         "top-right", "left",        "center",
            "right",    "bottom-left", "bottom",    "bottom-right"};
}

QVariantMap WatermarkTool::positionNames() const {
    return {{"top-left", _t.posTopLeft()},        {"top", _t.posTop()},
            {"top-right", _t.posTopRight()},      {"left", _t.posLeft()},
            {"center", _t.posCenter()},           {"right", _t.posRight()},
            {"bottom-left", _t.posBottomLeft()},  {"bottom", _t.posBottom()},
            {"bottom-right", _t.posBottomRight()}};
}

void WatermarkTool::setPosition(const QString& position) {
    if (position == _style.position || !positions().contains(position))
        return;
    _style.position = position;
    _styleChanged();
}

void WatermarkTool::setFontSize(int size) {
    // Values out of range are clamped, not refused: 100 becomes 72. The no-op check runs after
    // clamping, so a repeated clamped value does nothing.
    size = qBound(12, size, 72);
    if (size == _style.fontSize)
        return;
    _style.fontSize = size;
    _styleChanged();
}

void WatermarkTool::setOpacity(int percent) {
    percent = qBound(5, percent, 100);
    if (percent == _style.opacity)
        return;
    _style.opacity = percent;
    _styleChanged();
}

void WatermarkTool::setColor(const QString& key) {
    for (const ColourChoice& c : colourChoices())
        if (key == QLatin1String(c.key) && key != _color) {
            _color = key;
            _style.color = c.value;
            _styleChanged();
        }
}

QVariantList WatermarkTool::colors() const {
    const QStringList names{_t.colorWhite(), _t.colorBlack(), _t.colorGrey(), _t.colorBlue()};
    QVariantList out;
    for (int i = 0; i < colourChoices().size(); ++i)
        out.append(QVariantMap{{"key", QString::fromLatin1(colourChoices()[i].key)},
                               {"name", names[i]},
                               {"value", colourChoices()[i].value}});
    return out;
}

void WatermarkTool::setFontFamily(const QString& family) {
    if (family == _style.fontFamily || family.isEmpty())
        return;
    _style.fontFamily = family;
    _styleChanged();
}

QStringList WatermarkTool::fontFamilies() const {
    // The default family is moved to the front, and it is added even when the font database does
    // not list it.
    QStringList families = QFontDatabase::families();
    families.removeAll(images::defaultWatermarkFamily());
    families.prepend(images::defaultWatermarkFamily());
    return families;
}

void WatermarkTool::setTiled(bool tiled) {
    if (tiled == _style.tiled)
        return;
    _style.tiled = tiled;
    _styleChanged();
}

QVariantList WatermarkTool::markImages() const {
    if (_mark.path.isEmpty())
        return {};
    return {imagetools::pickRow(_mark)};
}

void WatermarkTool::setImageScale(int percent) {
    percent = qBound(5, percent, 50);
    if (percent == _style.imageScale)
        return;
    _style.imageScale = percent;
    _styleChanged();
}

QString WatermarkTool::buttonText() const {
    if (_busy)
        return _t.watermarkRunning(_current + 1, int(_entries.size()));
    return _t.watermarkButton(int(_entries.size()));
}

bool WatermarkTool::canStart() const {
    if (_busy || _entries.isEmpty())
        return false;
    // An image mark needs a picked mark file; a text mark needs text that is not all whitespace.
    return _kind == QLatin1String("image") ? !_mark.path.isEmpty()
                                           : !_style.text.trimmed().isEmpty();
}

QString WatermarkTool::previewUrl() const {
    // The version in the URL changes with each written preview, so the view reloads although the
    // file name pattern stays the same.
    return _preview.isNull() ? QString() : imagetools::fileUrl(_previewFile.arg(_previewVersion));
}

images::WatermarkStyle WatermarkTool::style() const {
    images::WatermarkStyle s = _style;
    // The mark file's path goes into the style only for image marks, so switching back to text
    // keeps the picked file without using it.
    s.imagePath = _kind == QLatin1String("image") ? _mark.path : QString();
    return s;
}

void WatermarkTool::addImages(const QVariantList& files) {
    if (_busy)
        return;
    const QList<PickedFile> picked = imagetools::filesFrom(files);
    for (const PickedFile& f : picked)
        _entries.append(Entry{f, false, false, {}, {}});
    if (picked.isEmpty())
        return;
    emit changed();
    // The preview follows the first entry, so it reloads only when that entry's path changed or
    // its last load left no image.
    _loadPreviewBase();
}

void WatermarkTool::removeImage(int index) {
    if (_busy || index < 0 || index >= _entries.size())
        return;
    _entries.removeAt(index);
    emit changed();
    _loadPreviewBase();
}

void WatermarkTool::setMarkImage(const QVariantList& files) {
    const QList<PickedFile> picked = imagetools::filesFrom(files);
    if (picked.isEmpty())
        return;
    // Only the first valid pick is kept, and picking a mark file switches the kind to image.
    _mark = picked.first();
    // A logo is small; a scaled read keeps a huge one from costing a full decode on this thread.
    const images::ImageHeader h = images::inspectImage(_mark.path);
    const QSize size = h.size.scaled(QSize(1024, 1024), Qt::KeepAspectRatio).boundedTo(h.size);
    _markImage = h.failure == images::Failure::None ? images::readImage(_mark.path, {}, size).image
                                                    : QImage();
    _kind = QStringLiteral("image");
    _styleChanged();
}

void WatermarkTool::_styleChanged() {
    emit changed();
    _renderPreview();
}

void WatermarkTool::_loadPreviewBase() {
    const QString path = _entries.isEmpty() ? QString() : _entries.first().file.path;
    if (path == _previewBasePath && !_previewBase.isNull())
        return;
    // Each call takes a new number. A load that finishes after a newer one has started is dropped
    // by the check in the callback, so a slow read of an earlier first image cannot replace the
    // current base.
    const int load = ++_previewLoads;
    if (path.isEmpty()) {
        _previewBasePath.clear();
        _previewBase = QImage();
        _renderPreview();
        return;
    }
    imagetools::whenReady(
        this, QtConcurrent::run(&images::imagePool(), [path] { return loadPreviewBase(path); }),
        [this, load](const PreviewBase& base) {
            if (load != _previewLoads)
                return;
            _previewBasePath = base.path;
            _previewBase = base.image;
            _previewFullSize = base.fullSize;
            _renderPreview();
        });
}

void WatermarkTool::_renderPreview() {
    QImage canvas;
    double scale = 1.0;
    if (_previewBase.isNull()) {
        // No picture yet: the mark on a neutral backdrop of the preview's size.
        canvas = QImage(kPreviewBox, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(0x9A, 0xA3, 0xB0));
    } else {
        canvas = _previewBase.copy();
        // The ratio of preview pixels to original pixels, passed to paintWatermark: about 0.093
        // for a 4000-pixel-wide image shown 373 wide. qMax keeps a zero width from causing
        // division by zero.
        scale = double(canvas.width()) / qMax(1, _previewFullSize.width());
    }
    const images::WatermarkStyle s = style();
    // A mark is painted only when there is something to paint; the plain canvas is still written,
    // so the preview matches the current choice.
    const bool usable = _kind == QLatin1String("image") ? !_markImage.isNull() : !s.text.isEmpty();
    if (usable)
        images::paintWatermark(canvas, s, _kind == QLatin1String("image") ? _markImage : QImage(),
                               scale);
    _preview = canvas;
    QDir().mkpath(QFileInfo(_previewFile).absolutePath());
    // The new picture is written under the next version before the old file is removed. If the
    // write fails, the version and old file stay, while _preview already holds the new canvas.
    const int next = _previewVersion + 1;
    QString error;
    if (images::writeImage(canvas, _previewFile.arg(next), QStringLiteral("png"), 100, 1, &error)) {
        QFile::remove(_previewFile.arg(_previewVersion));
        _previewVersion = next;
    }
    emit previewChanged();
}

void WatermarkTool::start() {
    if (!canStart())
        return;
    for (Entry& e : _entries)
        e = Entry{e.file, false, false, {}, {}};
    _busy = true;
    _stopRequested = false;
    _current = -1;
    _next();
}

void WatermarkTool::stop() {
    // Only sets a flag: the image in progress still completes, and _next checks the flag before
    // starting another.
    if (_busy)
        _stopRequested = true;
}

void WatermarkTool::_next() {
    // Ends the run both after the last entry and after a stop; changed and finished fire in both
    // cases.
    if (_stopRequested || _current + 1 >= _entries.size()) {
        _busy = false;
        _current = -1;
        emit changed();
        emit finished();
        return;
    }
    ++_current;
    emit changed();
    const QString source = _entries[_current].file.path;
    const QString folder = images::workingFolder(QStringLiteral("kestrova_watermark"));
    // The style is read when each image begins, so a change made during a run applies to the
    // images that start after it.
    const images::WatermarkStyle s = style();
    const int index = _current;
    imagetools::whenReady(this,
                          QtConcurrent::run(&images::imagePool(),
                                            [source, folder, s] {
                                                return images::watermarkImage(source, folder, s);
                                            }),
                          [this, index](const images::ImageResult& r) {
                              // index still names the same entry because addImages and removeImage
                              // do nothing while _busy, so the list keeps its shape during a run.
                              Entry& e = _entries[index];
                              e.done = true;
                              e.ok = r.failure == images::Failure::None;
                              e.output = r.output;
                              e.message = e.ok ? QString()
                                               : _t.watermarkFailed() + QStringLiteral(": ") +
                                                     _t.failureLine(r.failure, e.file.name);
                              // Starting the next image from this callback keeps exactly one
                              // watermark job on the pool at a time.
                              _next();
                          });
}

void WatermarkTool::openResult(int index) {
    if (index >= 0 && index < _entries.size() && _entries[index].ok)
        imagetools::openFile(_context.shell, _entries[index].output);
}

void WatermarkTool::revealResult(int index) {
    if (index >= 0 && index < _entries.size() && _entries[index].ok)
        imagetools::revealFile(_context.shell, _entries[index].output);
}

} // namespace ks
