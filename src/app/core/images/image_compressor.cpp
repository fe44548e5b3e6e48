/*
 * Compresses one image into a target format. It checks the header and picks an output path that no
 * existing file has and that is not the source. It tries ffmpeg when the source has nothing ffmpeg
 * would drop, and otherwise decodes and re-encodes with Qt; any ffmpeg failure falls back to the
 * native encoder. Afterwards, an output larger than a same-format source is overwritten with the
 * source's bytes.
 */
#include "image_compressor.h"

#include "app/core/log/ks_log.h"
#include "ffmpeg_runner.h"
#include "image_names.h"
#include "image_quality.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace ks::images {

namespace {

// Each ffmpeg run gets two minutes before it is killed.
constexpr int kFfmpegTimeoutMs = 120000;

// Qt's reader names JPEG "jpeg" while the requested format is "jpg", so both spellings match.
bool sameFormat(const QByteArray& sourceFormat, const QString& format) {
    if (format == QLatin1String("jpg"))
        return sourceFormat == "jpeg" || sourceFormat == "jpg";
    return sourceFormat == format.toLatin1();
}

// ffmpeg here writes neither an embedded colour profile nor honours EXIF orientation, so
// such sources, and transparency bound for JPEG, stay on the native path.
bool ffmpegKeepsEverything(const QString& path, const ImageHeader& h, const QString& format) {
    if (format == QLatin1String("webp"))
        return false;
    if (h.format != "jpeg" && h.format != "png")
        return false;
    if (h.orientation != QImageIOHandler::TransformationNone)
        return false;
    if (format == QLatin1String("jpg") && h.hasAlpha)
        return false;
    // Only the first 256 KiB are searched for the JPEG and PNG colour-profile markers; a file that
    // cannot be opened keeps the native path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(256 * 1024);
    return !head.contains("ICC_PROFILE") && !head.contains("iCCP");
}

bool copyBytes(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    QSaveFile out(to);
    // When the source opened, the failure was the output's, so that error is reported.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = in.isOpen() ? out.errorString() : in.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // Copies 1 MiB at a time; an empty read before the end counts as a failure, and
        // cancelWriting leaves the existing output untouched.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

bool viaFfmpeg(const CompressRequest& r, const QString& output, int ffQuality) {
    // The temporary name sits in the output folder so the rename stays within one directory, and
    // the uuid keeps temporary names from colliding.
    const QString part = QDir(r.folder).filePath(QStringLiteral(".ks-") +
                                                 QUuid::createUuid().toString(QUuid::Id128) +
                                                 QLatin1Char('.') + r.format);
    const ProcessOutcome run =
        runToEnd(r.ffmpeg, ffmpegArguments(r.source, part, r.format, ffQuality), kFfmpegTimeoutMs);
    // Success needs a clean exit, a non-empty file and a rename onto the free output path;
    // anything else deletes the temporary file and returns false so the caller encodes natively.
    if (run.ok && QFileInfo(part).size() > 0 && QFile::rename(part, output))
        return true;
    QFile::remove(part);
    KSLog::w(QStringLiteral("ffmpeg could not compress %1, using the built-in encoder: %2")
                 .arg(QFileInfo(r.source).fileName(),
                      run.error.isEmpty() ? QStringLiteral("no output") : run.error));
    return false;
}

} // namespace

CompressResult compressImage(const CompressRequest& request) {
    CompressResult out;
    CompressRequest r = request;
    // An absolute source path lets freeOutputPath recognise the source when the folder is the
    // source's own, so the output never replaces it.
    r.source = QFileInfo(request.source).absoluteFilePath();
    out.sourceBytes = QFileInfo(r.source).size();
    const ImageHeader header = inspectImage(r.source);
    if (header.failure != Failure::None) {
        out.failure = header.failure;
        out.detail = header.detail;
        return out;
    }
    if (!QDir().mkpath(r.folder)) {
        out.failure = Failure::WriteFailed;
        out.detail = QStringLiteral("cannot create %1").arg(r.folder);
        return out;
    }
    const QualityMapping q = qualityMapping(r.quality);
    const QString output = freeOutputPath(
        r.folder, compressedName(QFileInfo(r.source).fileName(), r.format), r.source);

    bool done = false;
    if (!r.ffmpeg.isEmpty() && ffmpegKeepsEverything(r.source, header, r.format)) {
        done = viaFfmpeg(r, output, q.ffmpegQuality);
        if (done)
            out.engine = QStringLiteral("ffmpeg");
    }
    if (!done) {
        ReadImage read = readImage(r.source);
        if (read.failure != Failure::None) {
            out.failure = read.failure;
            out.detail = read.detail;
            return out;
        }
        QImage image = std::move(read.image);
        if (r.format == QLatin1String("jpg"))
            image = flattenOnWhite(std::move(image));
        QString error;
        if (!writeImage(image, output, r.format, q.jpegQuality, q.pngLevel, &error)) {
            out.failure = Failure::WriteFailed;
            out.detail = error;
            return out;
        }
        out.engine = QStringLiteral("native");
    }
    out.output = output;
    out.outputBytes = QFileInfo(output).size();
    // For example, a 2,000,000-byte JPEG re-encoded as jpg to 2,300,000 bytes is overwritten with
    // the source bytes and reported at 2,000,000; a PNG turned into a larger JPEG is kept.
    if (out.outputBytes > out.sourceBytes && sameFormat(header.format, r.format)) {
        QString error;
        if (!copyBytes(r.source, output, &error)) {
            out.failure = Failure::WriteFailed;
            out.detail = error;
            QFile::remove(output);
            out.output.clear();
            return out;
        }
        out.alreadyOptimal = true;
        out.outputBytes = out.sourceBytes;
    }
    return out;
}

} // namespace ks::images
