/*
 * Finds the ffmpeg program, builds the argument list for one image conversion and runs a program
 * to completion on the calling thread, reporting success only for a normal exit with code 0.
 */
#include "ffmpeg_runner.h"

#include <QProcess>
#include <QStandardPaths>

namespace ks::images {

QString findFfmpeg() {
    // A variable that is set but empty still returns here, so an empty override means no ffmpeg
    // even when one is on PATH.
    if (qEnvironmentVariableIsSet("KESTROVA_FFMPEG"))
        return qEnvironmentVariable("KESTROVA_FFMPEG");
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QStringList ffmpegArguments(const QString& input, const QString& output, const QString& format,
                            int ffmpegQuality) {
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), input};
    if (format == QLatin1String("jpg"))
        args << QStringLiteral("-q:v") << QString::number(ffmpegQuality)
             << QStringLiteral("-codec:v") << QStringLiteral("mjpeg");
    args << output;
    return args;
}

ProcessOutcome runToEnd(const QString& program, const QStringList& arguments, int timeoutMs) {
    ProcessOutcome out;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Stdin is the null device so the child cannot wait for input; stdout is discarded and only
    // stderr is kept.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        out.error = process.errorString();
        return out;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // The process is killed, then given up to three seconds to exit; a timeout of 120000 ms is
        // reported as "stopped after 120 s".
        process.kill();
        process.waitForFinished(3000);
        out.error = QStringLiteral("stopped after %1 s").arg(timeoutMs / 1000);
        return out;
    }
    const QByteArray err = process.readAllStandardError();
    out.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!out.ok)
        out.error = QString::fromUtf8(err.right(2000)).trimmed();
    return out;
}

} // namespace ks::images
