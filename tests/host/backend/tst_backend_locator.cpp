/*
 * Tests the parts that find and probe backends: reading a port number from a small text file,
 * walking up from an executable's folder to a core folder that holds the bridge script, choosing
 * an interpreter inside that folder, and asking loopback ports whether anything listens. Each test
 * builds its own temporary tree or server, so tests share no state and may run in any order.
 * Data-driven cases pair one input with the exact result it must give.
 */
#include "host/backend/backend_locator.h"
#include "host/backend/loopback_probe.h"
#include "host/backend/port_file.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {

// Creates an empty file, parent folders first; the searches only check that it exists. A failed
// QVERIFY here returns from this helper only, but the test is still marked failed.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// A port nothing listens on (just released by this process).
quint16 closedPort() {
    // Listening on port 0 lets the system pick a free port. The server closes it on return, so the
    // port is closed unless something else takes it in between. A failed listen gives 0, which
    // callers reject.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

} // namespace

class TstBackendLocator : public QObject {
    Q_OBJECT
private slots:
    void portFileText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << QByteArray("18100") << 18100;
        QTest::newRow("line feed") << QByteArray("18100\n") << 18100;
        // Blank text and line ends after the number are allowed. Any other text after it, as in
        // the cases below, makes the whole read give 0.
        QTest::newRow("crlf and spaces") << QByteArray("18785\r\n  \r\n") << 18785;
        QTest::newRow("leading blank") << QByteArray(" 4242") << 4242;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("only line ends") << QByteArray("\r\n\n ") << 0;
        QTest::newRow("letters") << QByteArray("port") << 0;
        QTest::newRow("trailing junk") << QByteArray("18100x") << 0;
        QTest::newRow("inner blank") << QByteArray("181 00") << 0;
        // A value too large for int gives 0 rather than a wrapped number, while a negative one
        // such as -5 comes back unchanged.
        QTest::newRow("too large for int") << QByteArray("99999999999") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        // Only 31 bytes are read: the number must start within them.
        QTest::newRow("junk past 31 bytes")
            << QByteArray("18100" + QByteArray(26, ' ') + "junk") << 18100;
        QTest::newRow("number past 31 bytes") << QByteArray(QByteArray(31, ' ') + "18100") << 0;
    }
    void portFileText() {
        QFETCH(QByteArray, text);
        QFETCH(int, port);
        QTemporaryDir dir;
        const QString path = dir.filePath("tcp_port.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The text goes through a real file, so opening and reading the file is tested along with
        // the parsing.
        QCOMPARE(PortFile::read(path), port);
    }

    void portFileAbsentOrFolder() {
        QTemporaryDir dir;
        QCOMPARE(PortFile::read(dir.filePath("missing.txt")), 0);
        // A folder path gives 0, just as a missing file does.
        QCOMPARE(PortFile::read(dir.path()), 0);
    }

    void coreFolderSearch_data() {
        QTest::addColumn<QString>("exe");  // relative to the temporary root
        QTest::addColumn<QString>("core"); // folder holding core/, "" = none
        QTest::addColumn<bool>("found");
        QTest::newRow("beside the executable") << "A/B/bin"
                                               << "A/B/bin" << true;
        // From A/B/bin the search looks in bin, then B, then A, and stops at the first folder
        // whose core/ holds the script.
        QTest::newRow("second level up") << "A/B/bin"
                                         << "A" << true;
        QTest::newRow("none") << "A/B/bin"
                              << "" << false;
        // Counting the executable's own folder as the first, "1" is the eighth folder looked at in
        // 1/2/.../8 and the ninth in 1/2/.../9, which the search does not reach.
        QTest::newRow("eighth folder examined") << "1/2/3/4/5/6/7/8"
                                                << "1" << true;
        QTest::newRow("ninth folder is too far") << "1/2/3/4/5/6/7/8/9"
                                                 << "1" << false;
    }
    void coreFolderSearch() {
        QFETCH(QString, exe);
        QFETCH(QString, core);
        QFETCH(bool, found);
        QTemporaryDir tmp;
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        QVERIFY(QDir(root).mkpath(exe));
        if (!core.isEmpty())
            touch(root + u'/' + core + "/core/kestrova_bridge_server.py");
        const QString result = BackendLocator::findCoreFolder(root + u'/' + exe);
        QCOMPARE(result, found ? root + u'/' + core + "/core" : QString());
    }

    // A core folder without the bridge script is passed over for the one above it.
    void coreFolderNeedsTheScript() {
        QTemporaryDir tmp;
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        QVERIFY(QDir(root).mkpath("A/B/bin/core/bridge"));
        touch(root + "/A/core/kestrova_bridge_server.py");
        // A trailing slash on the path does not change the result, and an empty path finds
        // nothing.
        QCOMPARE(BackendLocator::findCoreFolder(root + "/A/B/bin/"), root + "/A/core");
        QCOMPARE(BackendLocator::findCoreFolder(QString()), QString());
    }

    void interpreterChoice_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("venv first")
            << QStringList{".venv/bin/python3", "runtime/python3"} << ".venv/bin/python3";
        QTest::newRow("shipped runtime") << QStringList{"runtime/python3"} << "runtime/python3";
        QTest::newRow("search path") << QStringList{} << "";
    }
    void interpreterChoice() {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir core;
        for (const QString& p : present)
            touch(core.filePath(p));
        QCOMPARE(BackendLocator::chooseInterpreter(core.path()),
                 chosen.isEmpty() ? QString("python3") : core.filePath(chosen));
    }

    void probesAnswerInOrder() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = closedPort();
        QVERIFY(closed != 0);
        // One answer per port, in the order given: port 0 and a repeated closed port both give
        // false.
        const QList<bool> answers =
            LoopbackProbe::probe({closed, server.serverPort(), 0, closed}, 2000);
        QCOMPARE(answers, (QList<bool>{false, true, false, false}));
        QCOMPARE(LoopbackProbe::probe({}), QList<bool>{});
    }
};

QTEST_GUILESS_MAIN(TstBackendLocator)
#include "tst_backend_locator.moc"
