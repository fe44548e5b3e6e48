/*
 * Runs DownloadService end to end against a FakeHttpServer on loopback and checks results through
 * item(id) and the files in a temporary "out" folder. Each test gets a fresh folder, server and
 * service from init. Waits use QTRY macros because transfers advance only while the event loop
 * runs. Servers are throttled with bytesPerSecond so that transfers last long enough to watch
 * progress or to cancel midway.
 */
#include "app/core/net/download_service.h"
#include "support/fake_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using test::FakeHttpServer;

namespace {

// Each byte is (i*31 + i/251) mod 256; the i/251 term breaks the 256-byte period, so byte 0 is 0
// but byte 256 is 1. A shifted or repeated chunk therefore fails the comparison.
QByteArray pattern(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + i / 251) & 0xFF);
    return b;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a comparison shows that marker instead
    // of quietly matching empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Downloads against the loopback server: progress, cancel, resume with Range, a clean restart
// when the server ignores ranges, names that stay in the folder and never overwrite.
class TstDownloadService : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<DownloadService> _service;

    // No test creates this subfolder before a download except the overwrite test, so the downloads
    // themselves must produce it.
    QString folder() const { return _dir->filePath("out"); }
    // The id must name an existing item; the pointer is dereferenced unchecked.
    const DownloadService::Item& item(int id) const { return *_service->item(id); }
    QStringList files() const {
        // Hidden files are listed too, so a dot-file such as ".bashrc" would show up, and sorting
        // by name keeps the list comparisons stable.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _server = std::make_unique<FakeHttpServer>();
        QVERIFY(_server->listen());
        _service = std::make_unique<DownloadService>();
    }
    // Teardown runs in reverse order of setup: the service goes before the server it talks to and
    // the folder it writes into.
    void cleanup() {
        _service.reset();
        _server.reset();
        _dir.reset();
    }

    void progressAtMostEvery200MsThenDone() {
        const QByteArray whole = pattern(300 * 1024);
        // 300 KB at 600 KB/s lasts about half a second, which leaves room for more than one
        // progress update 200 ms apart.
        _server->respondWith([whole](const FakeHttpServer::Request& r) {
            auto a = FakeHttpServer::fileAnswer(r, whole, true);
            a.bytesPerSecond = 600 * 1024;
            return a;
        });
        QList<qint64> updates; // when the received count changed while running
        QElapsedTimer clock;
        clock.start();
        qint64 lastReceived = 0;
        int id = 0;
        // id is still 0 until add() returns, so the null check on item() matters. Only real
        // changes in the received count while "downloading" are recorded, each with consistent
        // total, progress and speed.
        connect(_service.get(), &QAbstractItemModel::dataChanged, this, [&] {
            const auto* it = _service->item(id);
            if (it && it->status == "downloading" && it->received != lastReceived) {
                lastReceived = it->received;
                updates << clock.elapsed();
                QVERIFY(it->total == whole.size());
                QCOMPARE(it->progress, double(it->received) / whole.size());
                QVERIFY(it->speed > 0);
            }
        });
        // The query "?token=1" must not end up in the saved name.
        id = _service->add(_server->base() + "/files/data.bin?token=1", folder());
        QVERIFY(id > 0);
        QTRY_COMPARE_WITH_TIMEOUT(item(id).status, QString("done"), 10000);
        QVERIFY2(updates.size() >= 1, "no progress while running");
        // Consecutive recorded changes must be at least 200 ms apart.
        for (int i = 1; i < updates.size(); ++i)
            QVERIFY2(updates[i] - updates[i - 1] >= 200, "progress more often than every 200 ms");
        QCOMPARE(item(id).progress, 1.0);
        QCOMPARE(item(id).fileName, QString("data.bin"));
        QCOMPARE(item(id).savedPath, QDir(folder()).filePath("data.bin"));
        QCOMPARE(files(), QStringList{"data.bin"});
        QCOMPARE(readAll(item(id).savedPath), whole);
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex());
        // The hash may be filled in after the status turns "done", hence a retrying compare.
        QTRY_COMPARE(item(id).sha256, sha);
    }

    void unknownLengthShowsNoTotal() {
        const QByteArray whole = pattern(200 * 1024);
        _server->respondWith([whole](const FakeHttpServer::Request&) {
            FakeHttpServer::Answer a;
            a.body = whole;
            a.withoutLength = true;
            a.bytesPerSecond = 400 * 1024;
            return a;
        });
        const int id = _service->add(_server->base() + "/stream.bin", folder());
        // This waits until bytes arrive or the transfer ends. While it is still running, a reply
        // without length must show total 0 and progress 0 rather than a fraction.
        QTRY_VERIFY(item(id).received > 0 || item(id).status == "done");
        if (item(id).status == "downloading") {
            QCOMPARE(item(id).total, qint64(0));
            QCOMPARE(item(id).progress, 0.0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(item(id).status, QString("done"), 10000);
        QCOMPARE(readAll(item(id).savedPath), whole);
    }

    // A cancelled download keeps "<name>.part"; retrying asks for the rest with Range (when
    // `ranges`) or starts over when the server sends the whole file again.
    void cancelThenResume_data() {
        QTest::addColumn<bool>("ranges");
        QTest::newRow("server with ranges") << true;
        QTest::newRow("server without ranges") << false;
    }
    void cancelThenResume() {
        QFETCH(bool, ranges);
        const QByteArray whole = pattern(1024 * 1024);
        // 1 MB at 1 MB/s runs for about a second, so a cancel after 100 KB lands mid-transfer.
        _server->respondWith([whole, ranges](const FakeHttpServer::Request& r) {
            auto a = FakeHttpServer::fileAnswer(r, whole, ranges);
            a.bytesPerSecond = 1024 * 1024;
            return a;
        });
        const int id = _service->add(_server->base() + "/big.iso", folder());
        QTRY_VERIFY_WITH_TIMEOUT(item(id).received > 100 * 1024, 10000);
        _service->cancel(id);
        // A cancel ends as "error" with the cancel message and progress -1, and the partial file
        // stays as "big.iso.part".
        QTRY_COMPARE(item(id).status, QString("error"));
        QCOMPARE(item(id).error, QString("已取消"));
        QCOMPARE(item(id).progress, -1.0);
        QCOMPARE(files(), QStringList{"big.iso.part"});
        const qint64 kept = QFileInfo(QDir(folder()).filePath("big.iso.part")).size();
        QVERIFY(kept > 0 && kept < whole.size());

        _service->retry(id);
        QTRY_COMPARE_WITH_TIMEOUT(item(id).status, QString("done"), 10000);
        // heads records one raw request head per request, so exactly two requests were made; a
        // kept size of 150000 would give "bytes=150000-". The byte-exact final comparison also
        // covers the case where the server sends the whole body again.
        QCOMPARE(_server->heads.size(), 2);
        // A Request is built around the recorded head only to reuse its header lookup.
        const FakeHttpServer::Request second{{}, {}, _server->heads[1]};
        QCOMPARE(second.header("Range"), "bytes=" + QByteArray::number(kept) + "-");
        QCOMPARE(files(), QStringList{"big.iso"});
        QCOMPARE(readAll(item(id).savedPath), whole);
    }

    // The rows cover names from an encoded URL path, from a relative and an absolute header name,
    // and a plain non-ASCII header name that must stay as it is.
    void namesStayInsideTheFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("saved");
        QTest::newRow("url") << "/..%2F..%2Fescape.txt" << QByteArray() << ".._.._escape.txt";
        QTest::newRow("header") << "/get" << QByteArray("attachment; filename=\"../../escape.txt\"")
                                << ".._.._escape.txt";
        QTest::newRow("header absolute")
            << "/get" << QByteArray("attachment; filename=\"/tmp/x.txt\"") << "_tmp_x.txt";
        QTest::newRow("header name")
            << "/get?id=3" << QByteArray("attachment; filename=\"报告.pdf\"") << "报告.pdf";
    }
    void namesStayInsideTheFolder() {
        QFETCH(QString, path);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, saved);
        _server->respondWith([disposition](const FakeHttpServer::Request&) {
            FakeHttpServer::Answer a;
            a.body = "payload";
            if (!disposition.isEmpty())
                a.headers.emplaceBack("Content-Disposition", disposition);
            return a;
        });
        const int id = _service->add(_server->base() + path, folder());
        QTRY_COMPARE(item(id).status, QString("done"));
        QCOMPARE(files(), QStringList{saved});
        // The parent of the folder gets no files, so nothing was written one level up.
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList());
        // The saved file's directory must be exactly the target folder.
        QCOMPARE(QFileInfo(item(id).savedPath).absolutePath(),
                 QFileInfo(folder()).absoluteFilePath());
    }

    void existingNamesAreNeverOverwritten() {
        QVERIFY(QDir().mkpath(folder()));
        QFile old(QDir(folder()).filePath("a.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("mine");
        old.close();
        // Every request gets the same 200 reply with body "new".
        _server->answer(200, "new");
        const int first = _service->add(_server->base() + "/a.txt", folder());
        QTRY_COMPARE(item(first).status, QString("done"));
        const int second = _service->add(_server->base() + "/a.txt", folder());
        QTRY_COMPARE(item(second).status, QString("done"));
        // The existing "a.txt" keeps its content; the two downloads take "a (1).txt" and then "a
        // (2).txt".
        QCOMPARE(readAll(QDir(folder()).filePath("a.txt")), QByteArray("mine"));
        QCOMPARE(files(), (QStringList{"a (1).txt", "a (2).txt", "a.txt"}));
        QCOMPARE(item(first).fileName, QString("a (1).txt"));
    }

    void cancellingOneOfTwoStopsOnlyThatOne() {
        const QByteArray whole = pattern(400 * 1024);
        _server->respondWith([whole](const FakeHttpServer::Request& r) {
            auto a = FakeHttpServer::fileAnswer(r, whole, true);
            a.bytesPerSecond = 800 * 1024;
            return a;
        });
        const int a = _service->add(_server->base() + "/one.bin", folder());
        const int b = _service->add(_server->base() + "/two.bin", folder());
        // Each add() makes one row, and row 0 holds the newest download.
        QCOMPARE(_service->count(), 2);
        QCOMPARE(_service->data(_service->index(0), DownloadService::IdRole).toInt(),
                 b); // newest first
        QTRY_VERIFY(item(a).received > 0);
        _service->cancel(a);
        // b must still finish while a is cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(item(b).status, QString("done"), 10000);
        QCOMPARE(item(a).status, QString("error"));
        QCOMPARE(readAll(item(b).savedPath), whole);
    }

    void refusedAddressesAndErrors() {
        // A URL ending in "/" yields no file name, so add() returns 0 and adds no row. A non-http
        // scheme still gets a row, which is in error at once.
        QCOMPARE(_service->add(_server->base() + "/dir/", folder()), 0);
        QCOMPARE(_service->count(), 0);
        const int ftp = _service->add("ftp://example.org/a.zip", folder());
        QVERIFY(ftp > 0);
        QCOMPARE(item(ftp).status, QString("error"));
        QCOMPARE(item(ftp).error, QString("仅支持 http/https 链接"));

        _server->answer(404, "{\"error\":\"not found\"}");
        QStringList ended;
        // onEnded receives the name and error of each ended download; it is set only here, before
        // the 404 download, so it must fire exactly once.
        _service->onEnded = [&](const QString& name, const QString& error) {
            ended << name + "|" + error;
        };
        const int missing = _service->add(_server->base() + "/missing.bin", folder());
        QTRY_COMPARE(item(missing).status, QString("error"));
        QVERIFY(!item(missing).error.isEmpty());
        QCOMPARE(item(missing).progress, -1.0);
        // The 404 body is not saved as a file.
        QCOMPARE(files(), QStringList()); // the error page is not a file
        QCOMPARE(ended.size(), 1);
        QVERIFY(ended[0].startsWith("missing.bin|"));
    }
};

QTEST_GUILESS_MAIN(TstDownloadService)
#include "tst_download_service.moc"
