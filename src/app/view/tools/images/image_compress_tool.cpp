/*
 * Keeps the compressor's list of picked images, each with its result or failure, and compresses
 * them one at a time on the image pool. start clears old outcomes and calls _next, which advances
 * _current and submits one request. That request's continuation stores the outcome and calls _next
 * again, so only one compression is in flight and stop takes effect between images. _row turns
 * each entry and the run position into the map QML shows, and _finish resets the position and
 * emits finished.
 */
#include "image_compress_tool.h"

#include "app/core/images/ffmpeg_runner.h"
#include "app/core/images/image_quality.h"
#include "app/core/images/image_work.h"
#include "app/l10n/strings.h"
#include "image_tool_support.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace ks {

using images::CompressResult;

ImageCompressTool::ImageCompressTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _t(S::of(parent).isZh()) {
    // Images handed over with the screen's input are listed at once, with no result yet.
    for (const PickedFile& f : imagetools::filesFromInput(context.input))
        _entries.append({f, std::nullopt, {}});
}

QVariantList ImageCompressTool::images() const {
    QVariantList out;
    for (int i = 0; i < _entries.size(); ++i)
        out.append(_row(i));
    return out;
}

QVariantMap ImageCompressTool::_row(int i) const {
    const Entry& e = _entries[i];
    QVariantMap row = e.file.toMap();
    QString state = QStringLiteral("idle");
    QString status;
    QColor color;
    QString thumb = e.file.path;
    QString sizeLine = e.file.sizeText(e.file.size);
    // The run position decides the state before results do: the image at _current is running and
    // later ones are waiting, while earlier ones fall through to their result or failure.
    if (_busy && i == _current) {
        state = QStringLiteral("running");
        status = _t.statusCompressing();
        color = imagetone::kBusy;
    } else if (_busy && i > _current) {
        state = QStringLiteral("waiting");
        status = _t.statusWaiting();
    } else if (e.result) {
        state = QStringLiteral("done");
        const CompressResult& r = *e.result;
        thumb = r.output;
        sizeLine = PickedFile::sizeText(r.sourceBytes) + QStringLiteral(" → ") +
                   PickedFile::sizeText(r.outputBytes);
        // Sources under 1 KiB show 0 % either way, since a few bytes would swing the percentage.
        const bool tiny = r.sourceBytes < 1024;
        if (r.alreadyOptimal) {
            status = _t.alreadyOptimal();
            color = imagetone::kSuccess;
        } else if (r.outputBytes <= r.sourceBytes) {
            // E.g. 200000 → 150000 bytes gives round((1 − 0.75) × 100) = 25 % saved; an equal size
            // shows 0 % saved.
            const int saved =
                tiny ? 0 : int(std::lround((1.0 - double(r.outputBytes) / r.sourceBytes) * 100));
            status = _t.savedPercent(saved);
            color = imagetone::kSuccess;
        } else {
            // E.g. 100000 → 112000 bytes gives round(112 − 100) = 12 % larger, shown in the
            // warning colour.
            const int grown =
                tiny ? 0 : int(std::lround(double(r.outputBytes) / r.sourceBytes * 100 - 100));
            status = _t.increasedPercent(grown);
            color = imagetone::kWarning;
        }
    } else if (!e.failure.isEmpty()) {
        state = QStringLiteral("failed");
        status = e.failure;
        color = imagetone::kDanger;
    }
    row.insert(QStringLiteral("state"), state);
    row.insert(QStringLiteral("statusText"), status);
    // Rows with no state colour carry transparent, so QML always gets a valid colour.
    row.insert(QStringLiteral("statusColor"), color.isValid() ? color : QColor(Qt::transparent));
    row.insert(QStringLiteral("thumb"), imagetools::thumbUrl(thumb));
    row.insert(QStringLiteral("sizeLine"), sizeLine);
    // The result file may have been removed since, so hasResult checks that it still exists.
    row.insert(QStringLiteral("hasResult"), bool(e.result) && QFileInfo::exists(e.result->output));
    return row;
}

void ImageCompressTool::setQuality(int quality) {
    // The slider moves in steps of ten.
    const int q = qBound(10, int(std::lround(quality / 10.0)) * 10, 100);
    if (q == _quality)
        return;
    _quality = q;
    emit changed();
}

void ImageCompressTool::setFormat(const QString& format) {
    // Unknown formats are ignored, and webp is accepted only when it can be written.
    if (format == _format || !images::isOutputFormat(format))
        return;
    if (format == QLatin1String("webp") && !webpEnabled())
        return;
    _format = format;
    emit changed();
}

bool ImageCompressTool::webpEnabled() const {
    return images::canWriteWebp();
}

QString ImageCompressTool::qualityHint() const {
    const QString band = images::qualityBand(_quality);
    if (band == QLatin1String("high"))
        return _t.hintHigh();
    if (band == QLatin1String("small"))
        return _t.hintSmall();
    return _t.hintBalanced();
}

void ImageCompressTool::setOutputFolder(const QString& folder) {
    if (folder == _outputFolder)
        return;
    _outputFolder = folder;
    emit changed();
}

QString ImageCompressTool::outputFolderText() const {
    return _outputFolder.isEmpty() ? _t.tempDirectory() : _outputFolder;
}

QString ImageCompressTool::targetFolder() const {
    // With no folder chosen, results go to a working folder named for this tool.
    return _outputFolder.isEmpty() ? images::workingFolder(QStringLiteral("kestrova_compress"))
                                   : _outputFolder;
}

QString ImageCompressTool::buttonText() const {
    if (_entries.isEmpty())
        return _t.compressEmpty();
    if (_busy)
        return _t.compressRunning(_current + 1, int(_entries.size()));
    return _t.compressStart(int(_entries.size()));
}

std::optional<CompressResult> ImageCompressTool::result(int index) const {
    if (index < 0 || index >= _entries.size())
        return std::nullopt;
    return _entries[index].result;
}

void ImageCompressTool::addImages(const QVariantList& files) {
    // The list is frozen during a run because each continuation finds its entry by position.
    if (_busy)
        return;
    const QList<PickedFile> picked = imagetools::filesFrom(files);
    if (picked.isEmpty())
        return;
    for (const PickedFile& f : picked)
        _entries.append({f, std::nullopt, {}});
    emit changed();
}

void ImageCompressTool::removeImage(int index) {
    if (_busy || index < 0 || index >= _entries.size())
        return;
    _entries.removeAt(index);
    emit changed();
}

void ImageCompressTool::start() {
    if (!canStart())
        return;
    // Outcomes from a previous run are cleared so every row starts idle or waiting.
    for (Entry& e : _entries) {
        e.result.reset();
        e.failure.clear();
    }
    _busy = true;
    _stopRequested = false;
    // -1 so the first increment in _next lands on image 0.
    _current = -1;
    // ffmpeg is looked up once per run and passed to every request.
    _ffmpeg = images::findFfmpeg();
    _next();
}

void ImageCompressTool::stop() {
    if (_busy)
        _stopRequested = true;
}

void ImageCompressTool::_next() {
    // A stop request is honoured here, after the image in hand has finished, as is reaching the
    // last image.
    if (_stopRequested || _current + 1 >= _entries.size()) {
        _finish();
        return;
    }
    ++_current;
    emit changed();
    images::CompressRequest request;
    request.source = _entries[_current].file.path;
    request.folder = targetFolder();
    request.format = _format;
    request.quality = _quality;
    request.ffmpeg = _ffmpeg;
    // The continuation writes to the entry at this captured index; addImages and removeImage
    // refuse while busy, so it still names the same entry.
    const int index = _current;
    // The continuation runs on this object's thread, and not at all once it is destroyed.
    imagetools::whenReady(this,
                          QtConcurrent::run(&images::imagePool(),
                                            [request] { return images::compressImage(request); }),
                          [this, index](const CompressResult& r) {
                              Entry& e = _entries[index];
                              // A failure is kept as one line naming the file, and the run moves
                              // on to the next image anyway.
                              if (r.failure == images::Failure::None)
                                  e.result = r;
                              else
                                  e.failure = _t.failureLine(r.failure, e.file.name);
                              _next();
                          });
}

void ImageCompressTool::_finish() {
    _busy = false;
    _current = -1;
    emit changed();
    emit finished();
}

void ImageCompressTool::openResult(int index) {
    // An out-of-range index or an image with no result does nothing.
    if (const auto r = result(index))
        imagetools::openFile(_context.shell, r->output);
}

void ImageCompressTool::revealResult(int index) {
    if (const auto r = result(index))
        imagetools::revealFile(_context.shell, r->output);
}

void ImageCompressTool::chooseOutputFolder() {
    imagetools::chooseFolder(this, _t.selectOutputDir(),
                             [this](const QString& folder) { setOutputFolder(folder); });
}

} // namespace ks
