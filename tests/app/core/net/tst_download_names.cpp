/*
 * Table-driven tests of the download name helpers: the file name taken from a URL, the file name
 * taken from a Content-Disposition header, the free name picked among the files already in a
 * folder, and the size and speed texts. The name rows require that every separator becomes "_",
 * whether literal, percent-encoded or a backslash, and that a name made only of dots becomes "_".
 * The results therefore always stay a single name inside the target folder.
 */
#include "app/core/net/byte_units.h"
#include "app/core/net/download_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

// The file-name rules of downloads and the size and speed texts.
class TstDownloadNames : public QObject {
    Q_OBJECT

private slots:
    void fromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "http://h/files/a.zip"
                               << "a.zip";
        // The query and fragment are dropped before the last path segment is taken, so the slash
        // in "x=1/2" does not split the name.
        QTest::newRow("query") << "http://h/a.zip?x=1/2"
                               << "a.zip";
        QTest::newRow("fragment") << "http://h/a.zip#part"
                                  << "a.zip";
        // A path ending in "/" has no last segment and yields an empty name.
        QTest::newRow("trailing slash") << "http://h/dir/"
                                        << "";
        QTest::newRow("decoded") << "http://h/my%20file.txt"
                                 << "my file.txt";
        // Percent-decoding happens before separators are replaced: "%2F" becomes "/" and then "_",
        // giving ".._.._etc_passwd".
        QTest::newRow("encoded separators") << "http://h/..%2F..%2Fetc%2Fpasswd"
                                            << ".._.._etc_passwd";
        // A final ".." segment, whether written out or encoded as "%2E%2E", becomes "_".
        QTest::newRow("dot dot") << "http://h/a/.."
                                 << "_";
        QTest::newRow("encoded dot dot") << "http://h/%2E%2E"
                                         << "_";
        QTest::newRow("backslash") << "http://h/..%5C..%5Cx"
                                   << ".._.._x";
    }
    void fromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(downloads::nameFromUrl(url), name);
    }

    void fromContentDisposition_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"report 1.pdf\"")
                                << "report 1.pdf";
        QTest::newRow("bare") << QByteArray("attachment; filename=data.csv") << "data.csv";
        // When both parameters are present, the extended filename* form wins; its percent-encoded
        // bytes after "UTF-8''" are decoded as UTF-8.
        QTest::newRow("extended wins")
            << QByteArray("attachment; filename=\"x.txt\"; filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt")
            << "报告.txt";
        QTest::newRow("traversal")
            << QByteArray("attachment; filename=\"../../.bashrc\"") << ".._.._.bashrc";
        QTest::newRow("extended traversal")
            << QByteArray("attachment; filename*=UTF-8''..%2F..%2Fevil.sh") << ".._.._evil.sh";
        QTest::newRow("only dots") << QByteArray("attachment; filename=\"..\"") << "_";
        // The leading "/" of an absolute path becomes "_", so the name stays relative.
        QTest::newRow("absolute") << QByteArray("attachment; filename=\"/etc/passwd\"")
                                  << "_etc_passwd";
        // A header without any filename parameter gives an empty name.
        QTest::newRow("none") << QByteArray("inline") << "";
    }
    void fromContentDisposition() {
        QFETCH(QByteArray, header);
        QFETCH(QString, name);
        QCOMPARE(downloads::nameFromContentDisposition(header), name);
    }

    void collisionsNumberTheName() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // touch only creates an empty file so that the name counts as taken.
        auto touch = [&](const QString& name) {
            QFile f(QDir(dir.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        // A name nobody holds comes back unchanged; a taken one gets " (n)" with the lowest free
        // n, placed before the extension.
        QCOMPARE(downloads::freeName(dir.path(), "a.txt"), QString("a.txt"));
        touch("a.txt");
        QCOMPARE(downloads::freeName(dir.path(), "a.txt"), QString("a (1).txt"));
        // "a (1).txt.part" blocks "a (1).txt", so the next free number is 2.
        touch("a (1).txt.part"); // a partial file holds its name too
        QCOMPARE(downloads::freeName(dir.path(), "a.txt"), QString("a (2).txt"));
        touch("b.tar.gz");
        // The number goes before the whole ".tar.gz", and a name without an extension gets it at
        // the end.
        QCOMPARE(downloads::freeName(dir.path(), "b.tar.gz"), QString("b (1).tar.gz"));
        touch("README");
        QCOMPARE(downloads::freeName(dir.path(), "README"), QString("README (1)"));
    }

    void units_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("speed");
        // Zero bytes reads "0 B" as a size, but as a speed it gives an empty text.
        QTest::newRow("zero") << qint64(0) << "0 B"
                              << "";
        QTest::newRow("bytes") << qint64(1023) << "1023 B"
                               << "1023B/s";
        QTest::newRow("kb") << qint64(1024) << "1.0 KB"
                            << "1.0KB/s";
        // Units step by 1024 and whole bytes carry no decimal. 1048575 bytes is 1023.999 KB, which
        // rounds to "1024.0 KB" because MB starts only at 1048576.
        QTest::newRow("below mb") << qint64(1048575) << "1024.0 KB"
                                  << "1024.0KB/s";
        QTest::newRow("mb") << qint64(1048576) << "1.0 MB"
                            << "1.0MB/s";
    }
    void units() {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        QFETCH(QString, speed);
        QCOMPARE(downloads::sizeText(bytes), size);
        QCOMPARE(downloads::speedText(double(bytes)), speed);
    }
};

QTEST_GUILESS_MAIN(TstDownloadNames)
#include "tst_download_names.moc"
