#pragma once

#include <QString>
#include <QStringList>

namespace ks::images {

// The ffmpeg program when it is on PATH (what `where ffmpeg` answers on Windows), else empty.
// KESTROVA_FFMPEG overrides the lookup (an empty value means "not installed"), so tests and
// benchmarks choose the path they measure.
QString findFfmpeg();

// The arguments of one image conversion: "-y", "-i", input, then for "jpg" "-q:v" and the
// ffmpeg quality and "-codec:v" "mjpeg", and finally the output.
QStringList ffmpegArguments(const QString& input, const QString& output, const QString& format,
                            int ffmpegQuality);

struct ProcessOutcome {
    bool ok = false;
    QString error; // standard error, or why the program did not run or was stopped
};

// Runs `program` and waits for it on the calling (worker) thread; stops it after `timeoutMs`.
ProcessOutcome runToEnd(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace ks::images
