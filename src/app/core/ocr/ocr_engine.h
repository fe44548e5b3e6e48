#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <atomic>

namespace ks {

struct OcrRequest {
    QImage image;
    // Tesseract's language names joined by '+'.
    QString languages = QStringLiteral("chi_sim+eng");
    // The folder with the *.traineddata files; empty = TESSDATA_PREFIX, else Debian's folders.
    QString dataPath;
    // Recognition stops after this long (a whole screen of small text takes a few seconds).
    int timeoutMs = 60000;
};

struct OcrOutcome {
    enum class Status { Ok, NoImage, MissingLanguage, EngineFailed, Cancelled, TimedOut };
    Status status = Status::EngineFailed;
    QString text;                // Ok: the recognised text, line breaks kept (may be empty)
    QStringList missingPackages; // MissingLanguage: the Debian packages that hold the data
    QString detail;              // EngineFailed: what went wrong, for the error text
};

// Text recognition with the Tesseract library (not the tesseract program). Blocking; run it
// on a worker (OcrJob). Each call sets up its own engine, so calls may run side by side.
class OcrEngine {
public:
    // `cancel` is polled while recognition runs; true stops it.
    static OcrOutcome recognize(const OcrRequest& request, const std::atomic<bool>& cancel);

    // Where the language files are: `preferred` when given, else TESSDATA_PREFIX when set,
    // else the first of Debian's folders that holds all `languages` (else the first that
    // exists). Empty when none exists.
    static QString findDataPath(const QStringList& languages, const QString& preferred = {});
    // The languages whose data file is not in `dataPath`.
    static QStringList missingLanguages(const QString& dataPath, const QStringList& languages);
    // The Debian package holding a language's data: "chi_sim" → "tesseract-ocr-chi-sim".
    static QString packageFor(const QString& language);
    // What the engine is given: grey levels; a picture lower than a line of text with its
    // margins enlarged twice.
    static QImage prepare(const QImage& image);
};

} // namespace ks

Q_DECLARE_METATYPE(ks::OcrOutcome)
