// File index benchmark: the index walk against `find` over the same generated tree, and
// keystroke queries against `grep -F -i -m 50` over the same list of names (and `plocate`
// over its own database of the tree when it is installed). Prints times and ratios.
//
//   file_index_bench [tree folder]      (default: <temp>/kestrova_file_bench; reused if present)

#include "app/core/files/file_index_codec.h"
#include "app/core/files/file_search_paths.h"
#include "app/core/files/file_tree_scan.h"
#include "app/core/files/local_file_index.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace ks;

namespace {

constexpr int kFiles = 400000;
constexpr int kQueries = 300;

// Mixed-case Latin words together with non-ASCII ones, so names and queries exercise
// case-insensitive matching beyond ASCII.
const char* const kWords[] = {
    "report",    "Invoice", "budget",  "photo",      "IMG",      "draft",    "notes",  "Meeting",
    "plan",      "design",  "final",   "backup",     "project",  "Resume",   "letter", "scan",
    "summary",   "data",    "export",  "Screenshot", "holiday",  "contract", "slides", "release",
    "config",    "build",   "readme",  "Thesis",     "chapter",  "music",    "track",  "video",
    "clip",      "setup",   "install", "报告",       "会议纪要", "发票",     "照片",   "简历",
    "Übersicht", "résumé",  "année"};
const char* const kExtensions[] = {".pdf", ".docx", ".xlsx", ".png",  ".JPG", ".txt",  ".md",
                                   ".mp3", ".mp4",  ".zip",  ".pptx", ".csv", ".json", ".cpp"};
const char* const kRoots[] = {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music"};

// A fixed seed makes the tree and the queries repeat from run to run. generateTree draws from it
// only when it builds the tree, so the query list of a run that builds the tree differs from that
// of a run reusing it.
QRandomGenerator rng(20240611);

template <typename T, size_t N> const T& pick(const T (&items)[N]) {
    return items[rng.bounded(int(N))];
}

// A word, optionally joined to a second by '_' or '-', then a space, i mod 9973 and an extension;
// e.g. i = 10000 gets the number 27, so names repeat across folders.
QString fileName(int i) {
    QString name = QString::fromUtf8(pick(kWords));
    if (rng.bounded(2))
        name += QLatin1Char(rng.bounded(2) ? '_' : '-') + QString::fromUtf8(pick(kWords));
    name += QStringLiteral(" %1").arg(i % 9973);
    return name + QString::fromUtf8(pick(kExtensions));
}

// 6 roots × folders up to 6 deep, ~100 files per folder; exactly kFiles files in all.
void generateTree(const QString& base) {
    std::printf("generating %d files under %s ...\n", kFiles, qPrintable(base));
    std::fflush(stdout);
    // Each pass makes one folder under the next root in turn, 1 to 6 "word n" levels deep, holding
    // 50 to 149 files, capped so the total ends at exactly kFiles; with 30 files left the last
    // folder gets 30. mkpath reuses a folder that already exists, and made counts only files that
    // were actually created.
    int made = 0;
    int folderNo = 0;
    while (made < kFiles) {
        QString folder = QDir(base).filePath(QString::fromLatin1(kRoots[folderNo % 6]));
        const int depth = 1 + rng.bounded(6);
        for (int d = 0; d < depth; ++d)
            folder +=
                QStringLiteral("/%1 %2").arg(QString::fromUtf8(pick(kWords))).arg(rng.bounded(8));
        QDir().mkpath(folder);
        const int count = std::min(50 + int(rng.bounded(100)), kFiles - made);
        for (int k = 0; k < count; ++k) {
            const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + fileName(made));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                ++made;
            }
        }
        ++folderNo;
    }
    // The marker is written only after every file exists, so an interrupted generation is redone
    // on the next run.
    QFile marker(QDir(base).filePath(".complete"));
    marker.open(QIODevice::WriteOnly);
}

QStringList rootsOf(const QString& base) {
    QStringList roots;
    for (const char* root : kRoots)
        roots.append(QDir(base).filePath(QLatin1String(root)));
    return roots;
}

// Reads index floor(p*n), clamped to the last element; with 300 values p50 reads index 150 and p99
// reads index 297.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    return values[at];
}

double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

double msSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Wall time from launch to exit, process start-up included; waitForFinished(-1) never times out.
// Standard output is discarded unless the caller asks for it.
double runProcess(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess process;
    if (!out)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    process.waitForFinished(-1);
    const double ms = msSince(clock);
    if (out)
        *out = process.readAllStandardOutput();
    return ms;
}

// What people type: growing prefixes of real names, pieces from the middle, extensions,
// other case, and some misses.
QStringList makeQueries(const FileNameTable& table) {
    // Each pick draws a random name and one of six equally likely cases. Case 0 adds its prefixes
    // of length 1 up to at most 8. Cases 1 and 2 add a 3 to 10 character piece from a random start
    // (shorter near the end). Case 3 adds an upper-cased extension, case 4 the upper-cased first
    // six characters, and the default five letters from q..x followed by "zx".
    QStringList queries;
    while (queries.size() < kQueries) {
        const QString name = table.nameAt(rng.bounded(int(table.size())));
        switch (rng.bounded(6)) {
        case 0: { // typing a word letter by letter
            const int n = 1 + rng.bounded(std::min<int>(8, int(name.size())));
            for (int k = 1; k <= n && queries.size() < kQueries; ++k)
                queries.append(name.left(k));
            break;
        }
        case 1:
        case 2: {
            const int from = rng.bounded(int(name.size()));
            queries.append(name.mid(from, 3 + rng.bounded(8)));
            break;
        }
        case 3:
            queries.append(QString::fromUtf8(pick(kExtensions)).toUpper());
            break;
        case 4:
            queries.append(name.left(6).toUpper());
            break;
        default: { // a miss: walks the whole list
            QString miss;
            for (int k = 0; k < 5; ++k)
                miss += QChar(u'q' + rng.bounded(8));
            queries.append(miss + QStringLiteral("zx"));
        }
        }
    }
    // Queries are trimmed, and an empty one or one starting with '-' is replaced by "report".
    for (QString& q : queries) {
        q = q.trimmed();
        if (q.isEmpty() || q.startsWith(QLatin1Char('-')))
            q = QStringLiteral("report");
    }
    return queries;
}

} // namespace

// Builds the tree only when its .complete marker is missing. The index walk is timed against find,
// and the result is encoded and decoded. Queries then go through a LocalFileIndex built from
// scratch and through grep over a flat list of base names, with plocate compared when it is
// installed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir(QDir::tempPath()).filePath("kestrova_file_bench");
    if (!QFile::exists(QDir(base).filePath(".complete")))
        generateTree(base);
    const QStringList roots = rootsOf(base);

    // ---- build: the index walk against find, warm cache, median of 5 -------------------
    std::vector<double> walkMs, findMs;
    FileTreeScan::IndexInput input;
    input.roots = roots;
    input.excludedNames = FileSearchPaths::excludedNames();
    FileNameTable table;
    runProcess("find", roots); // warm the cache for both
    // Each of the five runs times find and then the walk back to back, so both see the cache that
    // the untimed find warmed.
    for (int run = 0; run < 5; ++run) {
        findMs.push_back(runProcess("find", roots));
        QElapsedTimer clock;
        clock.start();
        table = FileTreeScan::indexScan(input);
        walkMs.push_back(msSince(clock));
    }
    QElapsedTimer clock;
    clock.start();
    // Encoding and decoding are each timed once, on the table from the last walk.
    const QByteArray fileBytes = FileIndexCodec::encode(table);
    const double encodeMs = msSince(clock);
    clock.start();
    FileNameTable decoded;
    QString error;
    FileIndexCodec::decode(fileBytes, &decoded, &error);
    const double decodeMs = msSince(clock);

    std::printf("\nindex build over %lld files (6 roots, warm cache, median of 5)\n",
                static_cast<long long>(table.size()));
    std::printf("  index walk        %8.1f ms\n", median(walkMs));
    std::printf("  find              %8.1f ms\n", median(findMs));
    std::printf("  ratio walk/find   %8.2f   (target <= 1.5)\n", median(walkMs) / median(findMs));
    std::printf("  file_index.json   %8.1f MB, encode %.1f ms, load %.1f ms\n",
                double(fileBytes.size()) / 1e6, encodeMs, decodeMs);
    // What the launcher keeps in memory per file, as walked and as loaded from the file.
    const auto perFile = [](const FileNameTable& t) {
        // The size is floored at 1 so an empty table gives 0 rather than a division by zero.
        return double(t.memoryBytes()) / double(std::max<qsizetype>(1, t.size()));
    };
    std::printf(
        "  memory per file   %8.1f B walked, %.1f B loaded   (goal <= 100 B, ratio %.2fx)\n",
        perFile(table), perFile(decoded), std::max(perFile(table), perFile(decoded)) / 100.0);

    // ---- queries through the real index object ---------------------------------------
    QTemporaryDir scratch;
    LocalFileIndex::Config config;
    config.indexFile = scratch.filePath("file_index.json");
    config.roots = roots;
    config.excludedNames = input.excludedNames;
    // The index builds into the scratch folder; the wait for buildFinished lasts at most 600 s.
    LocalFileIndex index(config);
    QSignalSpy finished(&index, &LocalFileIndex::buildFinished);
    index.build();
    finished.wait(600000);

    const QStringList queries = makeQueries(table);
    const QString namesFile = scratch.filePath("names.txt");
    {
        // grep reads base names only, one per line, so it is compared on name matching, not on
        // full paths.
        QFile names(namesFile);
        names.open(QIODevice::WriteOnly);
        QByteArray all;
        for (qsizetype i = 0; i < table.size(); ++i)
            all += QFileInfo(table.pathAt(i)).fileName().toUtf8() + '\n';
        names.write(all);
    }

    std::vector<double> ours, grep;
    qsizetype hits = 0;
    // Each query runs three times and counts with its middle time, which keeps a busy
    // machine's scheduling hiccups out of the percentiles without hiding slow queries.
    QString slowest;
    double slowestMs = 0;
    for (const QString& q : queries) {
        std::vector<double> runs;
        for (int r = 0; r < 3; ++r) {
            QElapsedTimer t;
            t.start();
            const qsizetype n = index.query(q).size();
            runs.push_back(msSince(t));
            // Hits come only from the first of the three runs, so each query is counted once.
            if (r == 0)
                hits += n;
        }
        ours.push_back(median(runs));
        if (ours.back() > slowestMs) {
            slowestMs = ours.back();
            slowest = q;
        }
        // grep runs once per query, and its time includes process start-up.
        grep.push_back(runProcess("grep", {"-F", "-i", "-m", "50", "--", q, namesFile}));
    }
    std::printf("\nqueries: %d realistic queries, %lld hits in all\n", kQueries,
                static_cast<long long>(hits));
    std::printf("  index query       p50 %7.3f ms   p99 %7.3f ms   (target p99 < 5 ms)\n",
                percentile(ours, 0.5), percentile(ours, 0.99));
    std::printf("  slowest query     \"%s\" %.3f ms\n", qPrintable(slowest), slowestMs);
    std::printf("  grep -F -i -m 50  p50 %7.3f ms   p99 %7.3f ms\n", percentile(grep, 0.5),
                percentile(grep, 0.99));
    std::printf("  ratio grep/index  p50 %7.1fx      p99 %7.1fx\n",
                percentile(grep, 0.5) / percentile(ours, 0.5),
                percentile(grep, 0.99) / percentile(ours, 0.99));

    const QString plocate = QStandardPaths::findExecutable("plocate");
    // updatedb.plocate is preferred, falling back to plain updatedb.
    const QString updatedb = QStandardPaths::findExecutable("updatedb.plocate").isEmpty()
                                 ? QStandardPaths::findExecutable("updatedb")
                                 : QStandardPaths::findExecutable("updatedb.plocate");
    if (plocate.isEmpty() || updatedb.isEmpty()) {
        std::printf("  plocate           not installed, skipped\n");
        return 0;
    }
    const QString db = scratch.filePath("plocate.db");
    // The database covers only the benchmark tree (-U) and is written to the scratch folder (-o);
    // -l 0 turns off plocate's visibility checks.
    runProcess(updatedb, {"-l", "0", "-U", base, "-o", db});
    std::vector<double> locate;
    for (const QString& q : queries)
        locate.push_back(runProcess(plocate, {"-d", db, "-i", "-l", "50", "--", q}));
    std::printf("  plocate -i -l 50  p50 %7.3f ms   p99 %7.3f ms\n", percentile(locate, 0.5),
                percentile(locate, 0.99));
    std::printf("  ratio plocate/index p50 %5.1fx      p99 %7.1fx\n",
                percentile(locate, 0.5) / percentile(ours, 0.5),
                percentile(locate, 0.99) / percentile(ours, 0.99));
    return 0;
}
