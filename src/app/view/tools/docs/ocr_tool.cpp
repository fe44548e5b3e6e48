/*
 * Runs the OCR screen behind the view. It takes an image from one of three places: a whole-screen
 * grab after a countdown, a rectangle dragged over a frozen screenshot, or a chosen or dropped
 * image file. Each path goes through _begin, which marks the tool busy, and then _recognize, which
 * starts the OcrJob; the job's finished signal lands in _onOutcome, which sets the text or an
 * error. _busy and _selecting keep the sources from overlapping. _countdown serves both as a token
 * for pending capture timers and as a cache-busting number for the frozen picture's URL. During a
 * region selection, _holdLauncher stops the launcher from hiding when it loses focus, and it must
 * be released when the overlay goes.
 */
#include "ocr_tool.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/ocr/screen_region.h"
#include "app/core/paths.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "docs_texts.h"
#include "platform/screen_capture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>

namespace ks {

namespace {

using T = docs::Texts;

// After the overlay closes the focus takes a moment to come back to the launcher; losing it
// meanwhile must not fold the launcher away.
constexpr int kRefocusGuardMs = 1500;

QString localPath(const QVariant& item) {
    const QUrl url = item.toUrl();
    if (url.isValid() && url.isLocalFile())
        return url.toLocalFile();
    const QString text = item.toString();
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text).toLocalFile();
    return text;
}

} // namespace

// _ownCapture is declared before _capture, so it is built first and the reference binds to a live
// object. Swapping their order in the class would bind _capture to a null pointer.
OcrTool::OcrTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _ownCapture(platform::createScreenCapture()),
      _capture(*_ownCapture) {
    // Connected before _startAsAsked, so no outcome of a recognition started from here can be
    // missed.
    connect(&_job, &OcrJob::finished, this, &OcrTool::_onOutcome);
    _startAsAsked();
}

// Here _ownCapture stays null, and the caller must keep `capture` alive for as long as the tool
// exists.
OcrTool::OcrTool(const ToolScreenContext& context, platform::ScreenCapture& capture,
                 QObject* parent)
    : QObject(parent), _context(context), _capture(capture) {
    connect(&_job, &OcrJob::finished, this, &OcrTool::_onOutcome);
    _startAsAsked();
}

// Acts only when the launch input carries start = "region". Any other value, or none, leaves the
// tool idle until the user acts.
void OcrTool::_startAsAsked() {
    // The screenshot OCR hotkey opens the tool straight on the region drag, once its screen
    // is up (the freeze shows what is on screen then).
    if (_context.input.value(QStringLiteral("start")).toString() != QLatin1String("region"))
        return;
    // The call is queued so the region drag begins after construction, once the screen is up. The
    // QPointer makes a call that is still queued after the tool is destroyed do nothing.
    QPointer<OcrTool> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->startRegion();
        },
        Qt::QueuedConnection);
}

// Cancels the job so no outcome reaches a half-destroyed object. If the overlay was still up, it
// restores the launcher's blur-hide setting.
OcrTool::~OcrTool() {
    _job.cancel();
    if (_launcherHeld)
        _holdLauncher(false);
}

QVariantMap OcrTool::labels() const {
    return T::all();
}

// A fixed name, so each grab overwrites the previous screenshot.
QString OcrTool::captureFile() {
    return Paths::joinFile(Paths::temp(), QStringLiteral("ks_ocr_capture.png"));
}

// Clears the previous result and error, so the view never shows old text beside a new "busy"
// state.
void OcrTool::_begin(const QString& source, const QString& status) {
    _busy = true;
    _result.clear();
    _hasResult = false;
    _error.clear();
    _source = source;
    _status = status;
    emit changed();
}

// Ends a run that failed before any recognition was started.
void OcrTool::_fail(const QString& error) {
    _busy = false;
    _status.clear();
    _error = error;
    emit changed();
}

// The grabbed image is returned even when saving it fails. In that case _screenshotPath is left
// empty, and startRegion then gives the view no URL.
std::optional<QImage> OcrTool::_grab() {
    std::optional<platform::ScreenImage> shot = _capture.capturePrimary();
    if (!shot)
        return std::nullopt;
    QImage image = ScreenRegion::toImage(*shot);
    if (image.isNull())
        return std::nullopt;
    // Written in one step: a reader never sees half a picture, and an older file (or a link
    // someone put in its place) is replaced rather than written through.
    QDir().mkpath(Paths::temp());
    QSaveFile file(captureFile());
    // The steps short-circuit: a failed open or encode skips the commit, and the temporary file is
    // dropped without touching the old one.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit()) {
        _screenshotPath = file.fileName();
    } else {
        KSLog::w(QStringLiteral("ocr: cannot save the screenshot to %1: %2")
                     .arg(captureFile(), file.errorString()));
        _screenshotPath.clear();
    }
    return image;
}

// Both this and startRegion refuse while busy or selecting, so only one capture or recognition
// runs at a time.
void OcrTool::captureScreen() {
    if (_busy || _selecting)
        return;
    _begin(T::ocrSourceScreen(), T::ocrCountdown());
    // Each countdown remembers its own number. Example: a click makes _countdown 1, a cancel
    // raises it to 2, and when the timer fires, mine = 1 ≠ 2, so nothing is grabbed.
    const int mine = ++_countdown;
    _context.timers.singleShot(kCaptureDelayMs, this, [this, mine] {
        if (mine != _countdown || !_busy)
            return;
        const std::optional<QImage> image = _grab();
        if (!image) {
            _fail(T::ocrCaptureFailed());
            return;
        }
        // The view switches from the countdown text to "recognising" before the job starts.
        _status = T::ocrRecognizing();
        emit changed();
        _recognize(*image);
    });
}

// A failed grab here sets only the error; the tool never becomes busy, and no overlay appears.
void OcrTool::startRegion() {
    if (_busy || _selecting)
        return;
    // Frozen the moment the user asks: what is on screen now (this window included) is what
    // the overlay shows and what the selection cuts from.
    const std::optional<QImage> image = _grab();
    if (!image) {
        _error = T::ocrCaptureFailed();
        emit changed();
        return;
    }
    _frozen = *image;
    QUrl url = QUrl::fromLocalFile(_screenshotPath);
    // A new address for every picture, so the view never shows an older one from its cache.
    url.setQuery(QStringLiteral("n=%1").arg(++_countdown));
    // Without a saved file the view gets an empty URL, but _frozen still holds the picture that
    // the selection is cut from.
    _frozenUrl = _screenshotPath.isEmpty() ? QUrl() : url;
    _error.clear();
    _selecting = true;
    _holdLauncher(true);
    emit changed();
}

// Maps the dragged rectangle from overlay coordinates to pixels of the frozen image through
// ScreenRegion::toImagePixels. An empty mapped rectangle yields a null part, which closes the
// overlay without an error or a recognition.
void OcrTool::finishRegion(double x, double y, double width, double height, double overlayWidth,
                           double overlayHeight) {
    if (!_selecting)
        return;
    const QRect pixels = ScreenRegion::toImagePixels(
        QRectF(x, y, width, height), QSizeF(overlayWidth, overlayHeight), _frozen.size());
    const QImage part = pixels.isEmpty() ? QImage() : _frozen.copy(pixels);
    // The overlay is closed and the launcher released before recognition begins, and _frozen is
    // emptied because `part` is its own copy.
    _selecting = false;
    _frozen = QImage();
    _holdLauncher(false);
    if (part.isNull()) {
        emit changed();
        return;
    }
    _begin(T::ocrSourceRegion(), T::ocrRecognizing());
    _recognize(part);
}

// Safe to call when no selection is up; leave relies on this.
void OcrTool::cancelRegion() {
    if (!_selecting)
        return;
    _selecting = false;
    _frozen = QImage();
    _holdLauncher(false);
    emit changed();
}

// Like the other sources, it refuses while busy or selecting. An unreadable file sets an error
// naming the file but never sets busy.
void OcrTool::recognizeFile(const QString& path) {
    if (_busy || _selecting || path.isEmpty())
        return;
    QImageReader reader(path);
    // Applies the image's orientation metadata, so a rotated photo is recognised upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QString name = QFileInfo(path).fileName();
    if (image.isNull()) {
        _error = T::ocrNotImage() + name;
        emit changed();
        return;
    }
    _begin(name, T::ocrRecognizing());
    _recognize(image);
}

// The first item that QImageReader can read is recognised and the rest are ignored. If none can be
// read, the error names the first non-empty path. If the tool is busy, nothing is reported, and a
// readable item is also dropped because recognizeFile refuses it.
void OcrTool::recognizeDropped(const QVariantList& urls) {
    QString first;
    for (const QVariant& item : urls) {
        const QString path = localPath(item);
        if (path.isEmpty())
            continue;
        if (first.isEmpty())
            first = path;
        if (QImageReader(path).canRead()) {
            recognizeFile(path);
            return;
        }
    }
    if (!first.isEmpty() && !_busy) {
        _error = T::ocrNotImage() + QFileInfo(first).fileName();
        emit changed();
    }
}

// _dataPath stays empty unless setDataPath was called, and it is passed to the job as it stands.
void OcrTool::_recognize(const QImage& image) {
    OcrRequest request;
    request.image = image;
    request.dataPath = _dataPath;
    _job.start(request);
}

// Busy and status are cleared for every outcome. On any non-Ok status, _result stays empty as
// _begin left it. Cancelled sets no error, so a user cancel shows nothing.
void OcrTool::_onOutcome(const OcrOutcome& outcome) {
    using S = OcrOutcome::Status;
    _busy = false;
    _status.clear();
    switch (outcome.status) {
    case S::Ok:
        _result = outcome.text;
        _hasResult = true;
        break;
    case S::MissingLanguage:
        // The missing packages are appended with spaces to the install hint.
        _error = T::ocrMissingData() + outcome.missingPackages.join(QLatin1Char(' '));
        break;
    case S::TimedOut:
        _error = T::ocrTimedOut();
        break;
    case S::NoImage:
        _error = T::ocrFailed() + QStringLiteral("empty image");
        break;
    case S::EngineFailed:
        _error = T::ocrFailed() + outcome.detail;
        break;
    case S::Cancelled:
        break;
    }
    emit changed();
}

// The clipboard is skipped if none exists, but the "copied" notice still shows.
void OcrTool::copyResult() {
    if (_result.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(_result);
    // Each copy takes a token, so an older timer cannot hide a newer notice. Example: copies at 0
    // ms and 1500 ms give tokens 1 and 2; at 2000 ms the first timer sees 1 ≠ 2 and leaves the
    // notice shown until 3500 ms.
    const int mine = ++_copies;
    _copied = true;
    emit changed();
    _context.timers.singleShot(kCopiedMs, this, [this, mine] {
        if (mine != _copies)
            return;
        _copied = false;
        emit changed();
    });
}

// Does nothing when there is no text or no openToolWith callback. Otherwise it opens the
// translator with input {"text": result}.
void OcrTool::sendToTranslator() {
    if (_result.isEmpty() || !_context.openToolWith)
        return;
    // The translator's tab takes the launcher's place; this screen goes once the view lets go.
    _context.openToolWith(QString::fromLatin1(kTranslateKey), {{QStringLiteral("text"), _result}});
}

// The countdown token is raised even when not busy, so a pending capture timer can never fire
// later.
void OcrTool::cancel() {
    ++_countdown;
    _job.cancel();
    if (!_busy)
        return;
    _busy = false;
    _status.clear();
    emit changed();
}

// The region is closed first, releasing the launcher, and then any countdown or job is stopped.
void OcrTool::leave() {
    cancelRegion();
    cancel();
}

// Repeated calls with the same value are ignored, so launcherHidden fires only on a real change.
void OcrTool::_holdLauncher(bool hold) {
    if (hold == _launcherHeld)
        return;
    _launcherHeld = hold;
    if (hold) {
        // The overlay takes the focus; the launcher must not fold away meanwhile.
        NativeWindow::setBlurHide(false);
    } else {
        // The guard covers the refocus delay, and only then is the user's blur-hide setting put
        // back.
        NativeWindow::setBlurGuard(kRefocusGuardMs);
        NativeWindow::setBlurHide(KSSettings::blurHide());
    }
    emit launcherHidden(hold);
}

} // namespace ks
