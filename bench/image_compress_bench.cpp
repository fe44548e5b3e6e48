// Image compression: 20 generated 12-megapixel JPEGs compressed at quality 80 by the built-in
// path (Qt's reader and writer, one image at a time in one process) against ffmpeg and, when
// installed, ImageMagick's convert on the same files in the same run. Prints wall time, peak
// memory (max resident set of the process doing the work) and output bytes, and the ratios.
//
//   image_compress_bench [count] [megapixels]
//
// Build it in a Release tree (scripts/build.sh build-release Release); sanitizer builds slow
// only our side.
#include "app/core/images/ffmpeg_runner.h"
#include "app/core/images/image_compressor.h"
#include "app/core/images/image_quality.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Handed to posix_spawn so each child runs with this process's environment.
extern char** environ;

namespace {

// The quality every path is asked for: the worker's request and, through qualityMapping, ffmpeg's
// setting. The "80" given to convert and the printed row labels are written out separately.
constexpr int kQuality = 80;

// A photo-like picture: smooth gradients, shapes and fine grain, so the encoder has real work.
QImage photo(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // bounded(24) yields 0..23, so the grain lies in -12..11 and is added to all three
            // channels alike.
            const int grain = int(random.bounded(24)) - 12;
            // Red rises from 60 at the left edge toward 210 at the right, green from 90 at the top
            // toward 210, and blue falls from 200 toward 100 along the diagonal. qBound keeps the
            // grain from leaving 0..255.
            const int r = qBound(0, 60 + 150 * x / width + grain, 255);
            const int g = qBound(0, 90 + 120 * y / height + grain, 255);
            const int b = qBound(0, 200 - 100 * (x + y) / (width + height) + grain, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 40 half-transparent discs (alpha 160) with diameters from 40 to width/6 + 39. They draw from
    // the same generator as the grain, so one seed always gives the same picture.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(int(random.bounded(360)), 160, 220, 160));
        p.setPen(Qt::NoPen);
        const int d = int(random.bounded(width / 6)) + 40;
        p.drawEllipse(int(random.bounded(width)), int(random.bounded(height)), d, d);
    }
    return image;
}

// One measured path. ok turns false when any run fails, seconds is wall time, peakKb is the
// largest ru_maxrss seen (kilobytes on Linux), and bytes is the size of the output folder.
struct Run {
    bool ok = true;
    double seconds = 0;
    long peakKb = 0;
    qint64 bytes = 0;
};

// Starts a program and waits for it, taking its own peak resident set from wait4.
bool spawnAndWait(const QString& program, const QStringList& args, long* peakKb) {
    // storage keeps the 8-bit strings alive while argv points into them, and argv ends with the
    // nullptr that posix_spawn requires.
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null, so tool output does not mix with the printed
    // table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must already be a full path, as findExecutable
    // and applicationFilePath give.
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    rusage usage{};
    // wait4 reports the child's own resource usage. Taking the maximum across calls makes peakKb
    // the largest single child, not a sum over files.
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *peakKb = std::max(*peakKb, long(usage.ru_maxrss));
    // Only a normal exit with status 0 counts as success; a signal or a nonzero status fails the
    // run.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sums only the regular files directly inside the folder; subfolders are not entered.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

// One process per file for the outside programs; ours is one process for all files.
Run timeEach(const QString& program, const QStringList& sources, const QString& outFolder,
             const std::function<QStringList(const QString&, const QString&)>& args) {
    Run run;
    QDir().mkpath(outFolder);
    QElapsedTimer timer;
    timer.start();
    for (const QString& src : sources) {
        const QString out = QDir(outFolder).filePath(QFileInfo(src).completeBaseName() + ".jpg");
        // The call comes before && so every file is still compressed after a failure, while ok
        // stays false once any run fails.
        run.ok = spawnAndWait(program, args(src, out), &run.peakKb) && run.ok;
    }
    // The time includes starting one process per file.
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.bytes = folderBytes(outFolder);
    return run;
}

void print(QTextStream& out, const char* name, const Run& r, const Run& ours) {
    out << QString("%1 %2 s  peak %3 MB  out %4 MB")
               .arg(QLatin1String(name), -22)
               .arg(r.seconds, 7, 'f', 2)
               .arg(r.peakKb / 1024.0, 7, 'f', 1)
               .arg(r.bytes / 1048576.0, 6, 'f', 1);
    // The identity check tells our own row apart, which gets no ratio. Values above 1 mean ours
    // took longer or used more memory.
    if (&r != &ours)
        out << QString("   ours/peer: time %1  memory %2")
                   .arg(ours.seconds / r.seconds, 0, 'f', 2)
                   .arg(double(ours.peakKb) / r.peakKb, 0, 'f', 2);
    out << "\n";
    if (!r.ok)
        out << "  (some runs failed)\n";
}

// Runs in a child process spawned by main. Its peak memory is then measured alone, without the
// parent's memory from generating the sources.
int worker(const QStringList& args) {
    // --worker <out folder> <ffmpeg or "-"> <files…>
    const QString folder = args.value(0);
    // "-" marks no ffmpeg, so the file list always begins at the third argument.
    const QString ffmpeg = args.value(1) == "-" ? QString() : args.value(1);
    int failed = 0;
    for (const QString& src : args.mid(2)) {
        ks::images::CompressRequest r;
        r.source = src;
        r.folder = folder;
        r.format = "jpg";
        r.quality = kQuality;
        r.ffmpeg = ffmpeg;
        // The comparison adds 1 for each image that failed.
        failed += ks::images::compressImage(r).failure != ks::images::Failure::None;
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--worker")
        return worker(args.mid(1));

    QTextStream out(stdout);
    // Default count 20 and 12 megapixels; a count that is not a number reads as 0 and generates no
    // files.
    const int count = args.value(0, "20").toInt();
    const double megapixels = args.value(1, "12").toDouble();
    // A 4:3 frame of the requested area. For 12: sqrt(16e6) = 4000 wide and 3000 high, exactly 12
    // MP.
    const int width = int(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3)));
    const int height = width * 3 / 4;
    // The temporary folder and every output are removed when main returns.
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    out << "generating " << count << " JPEGs of " << width << "x" << height << " ...\n";
    out.flush();
    QStringList sources;
    for (int i = 0; i < count; ++i) {
        // Names are zero-padded to two digits, photo00.jpg onward, and the outputs keep the same
        // base name.
        const QString path = QDir(src).filePath(QString("photo%1.jpg").arg(i, 2, 10, QChar('0')));
        QImageWriter w(path, "jpeg");
        // Sources are stored at 95, above the quality 80 that every path compresses to.
        w.setQuality(95);
        w.write(photo(width, height, quint32(i + 1)));
        sources << path;
    }
    out << "sources: " << QString::number(folderBytes(src) / 1048576.0, 'f', 1) << " MB\n\n";

    // The same binary re-run in worker mode, so our side is timed as one separate process, like
    // the peers.
    const QString self = QCoreApplication::applicationFilePath();
    auto ourArgs = [&](const QString& folder, const QString& ffmpeg) {
        return QStringList{"--worker", folder, ffmpeg.isEmpty() ? "-" : ffmpeg} + sources;
    };
    Run ours;
    {
        const QString folder = dir.filePath("ours");
        QElapsedTimer t;
        t.start();
        // An empty ffmpeg path becomes "-", so this measures the Qt reader and writer alone.
        ours.ok = spawnAndWait(self, ourArgs(folder, {}), &ours.peakKb);
        ours.seconds = t.nsecsElapsed() / 1e9;
        ours.bytes = folderBytes(folder);
    }
    // Passing ours as both rows prints it without the ratio columns.
    print(out, "built-in (Qt)", ours, ours);

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (!ffmpeg.isEmpty()) {
        const int q = ks::images::qualityMapping(kQuality).ffmpegQuality;
        const Run peer = timeEach(ffmpeg, sources, dir.filePath("ffmpeg"),
                                  [q](const QString& in, const QString& o) {
                                      return ks::images::ffmpegArguments(in, o, "jpg", q);
                                  });
        print(out, "ffmpeg -q:v 8", peer, ours);
    } else {
        out << "ffmpeg: not installed\n";
    }
    const QString convert = QStandardPaths::findExecutable("convert");
    if (!convert.isEmpty()) {
        const Run peer = timeEach(convert, sources, dir.filePath("convert"),
                                  [](const QString& in, const QString& o) {
                                      // -strip drops metadata before writing at quality 80.
                                      return QStringList{in, "-strip", "-quality", "80", o};
                                  });
        print(out, "convert -quality 80", peer, ours);
    } else {
        out << "ImageMagick convert: not installed\n";
    }
    // Returns 0 even when runs failed; failures show only as "(some runs failed)".
    return 0;
}
