/*
 * Runs one Tesseract recognition from start to finish. recognize splits the '+'-joined languages,
 * finds a data folder through findDataPath, and reports the packages of any language whose file is
 * absent before an engine is made. It then builds a fresh engine and feeds it the grey picture
 * from prepare. While the engine works, the caller's cancel flag and a deadline are polled through
 * Tesseract's progress monitor. The raw text goes through OcrText::tidy, and each way of failing
 * gets its own status.
 */
#include "ocr_engine.h"

#include "ocr_text.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

namespace ks {

namespace {

// Debian's tesseract-ocr-* packages put their data here (the newest first).
const char* const kDebianFolders[] = {"/usr/share/tesseract-ocr/5/tessdata",
                                      "/usr/share/tesseract-ocr/4.00/tessdata",
                                      "/usr/share/tessdata", "/usr/local/share/tessdata"};

// Tesseract's line recogniser scales every line to its own height, and reads screen text
// (11-16 pixels) as it is; enlarging helps only a lone short line cut tightly from the screen,
// while enlarged large text makes it see characters that are not there.
constexpr int kEnlargeBelowHeight = 32;

// Tesseract's cancel callback: the opaque pointer is the flag placed in cancel_this, the int
// argument is ignored, and returning true stops recognition.
bool stopRequested(void* flag, int) {
    return static_cast<const std::atomic<bool>*>(flag)->load();
}

// Deleter for the engine's unique_ptr, so End runs before delete on every return from recognize,
// the Init failure included.
struct EngineEnd {
    void operator()(tesseract::TessBaseAPI* api) const {
        api->End();
        delete api;
    }
};

} // namespace

QString OcrEngine::packageFor(const QString& language) {
    QString name = language.toLower();
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("tesseract-ocr-") + name;
}

// An empty dataPath counts every language as missing, so when no folder was found all of them are
// reported.
QStringList OcrEngine::missingLanguages(const QString& dataPath, const QStringList& languages) {
    QStringList missing;
    for (const QString& language : languages)
        if (dataPath.isEmpty() ||
            !QFileInfo(QDir(dataPath).filePath(language + QStringLiteral(".traineddata"))).isFile())
            missing.append(language);
    return missing;
}

QString OcrEngine::findDataPath(const QStringList& languages, const QString& preferred) {
    if (!preferred.isEmpty())
        return preferred;
    const QString fromEnvironment = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString firstExisting;
    for (const char* folder : kDebianFolders) {
        const QString dir = QString::fromUtf8(folder);
        if (!QFileInfo(dir).isDir())
            continue;
        // A folder holding every language wins at once; otherwise the first existing one is kept,
        // so the missing-language report names what that folder lacks.
        if (missingLanguages(dir, languages).isEmpty())
            return dir;
        if (firstExisting.isEmpty())
            firstExisting = dir;
    }
    return firstExisting;
}

QImage OcrEngine::prepare(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Example: a 20-pixel-high strip becomes 40 high and twice as wide; a 32-pixel strip is left
    // as it is.
    if (grey.height() < kEnlargeBelowHeight)
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return grey;
}

OcrOutcome OcrEngine::recognize(const OcrRequest& request, const std::atomic<bool>& cancel) {
    OcrOutcome out;
    if (request.image.isNull() || request.image.width() < 1 || request.image.height() < 1) {
        out.status = OcrOutcome::Status::NoImage;
        return out;
    }
    const QStringList languages = request.languages.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    const QString dataPath = findDataPath(languages, request.dataPath);
    const QStringList missing = missingLanguages(dataPath, languages);
    if (!missing.isEmpty()) {
        out.status = OcrOutcome::Status::MissingLanguage;
        for (const QString& language : missing)
            out.missingPackages.append(packageFor(language));
        return out;
    }
    if (cancel.load()) {
        out.status = OcrOutcome::Status::Cancelled;
        return out;
    }

    std::unique_ptr<tesseract::TessBaseAPI, EngineEnd> api(new tesseract::TessBaseAPI);
    // The path is a C string in native form, and the original '+'-joined text is passed as the
    // language list, not the split one.
    const QByteArray path = QDir::toNativeSeparators(dataPath).toUtf8();
    const QByteArray langs = request.languages.toUtf8();
    if (api->Init(path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        out.status = OcrOutcome::Status::EngineFailed;
        out.detail =
            QStringLiteral("Tesseract could not load %1 from %2").arg(request.languages, dataPath);
        return out;
    }
    // Keeps the blanks of Latin text as they were; Chinese blanks are removed afterwards.
    api->SetVariable("preserve_interword_spaces", "1");

    const QImage grey = prepare(request.image);
    // Grey8 is one byte per pixel, but Qt pads scan lines to 4 bytes, so bytesPerLine rather than
    // width keeps rows aligned.
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Screens are about 96 DPI; an enlargement doubles that.
    api->SetSourceResolution(grey.width() == request.image.width() ? 96 : 192);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &stopRequested;
    monitor.cancel_this = const_cast<std::atomic<bool>*>(&cancel);
    monitor.set_deadline_msecs(request.timeoutMs);
    const int failed = api->Recognize(&monitor);
    // Cancellation is checked first, so a cancelled run reports Cancelled even when it also timed
    // out or failed.
    if (cancel.load()) {
        out.status = OcrOutcome::Status::Cancelled;
        return out;
    }
    if (monitor.deadline_exceeded()) {
        out.status = OcrOutcome::Status::TimedOut;
        return out;
    }
    if (failed != 0) {
        out.status = OcrOutcome::Status::EngineFailed;
        out.detail = QStringLiteral("Tesseract recognition failed");
        return out;
    }
    // GetUTF8Text returns a new[] buffer that the array unique_ptr frees; a null result still
    // counts as Ok with empty text.
    const std::unique_ptr<char[]> text(api->GetUTF8Text());
    out.status = OcrOutcome::Status::Ok;
    out.text = text ? OcrText::tidy(QString::fromUtf8(text.get())) : QString();
    return out;
}

} // namespace ks
