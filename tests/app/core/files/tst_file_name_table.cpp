/*
 * Tests FileNameTable searching, its per-entry data and memory figure, and the FileIndexCodec JSON
 * round trip. The sample() helper fills a table through both ways of adding entries: appendScanned
 * with a folder id and raw UTF-8 names, and append with a name and path taken exactly as given.
 * Most tests check that query() returns the same list as queryByWalk() for fixed and random
 * needles and several limits. The others check lower-cased names beside exact paths, the hit cap,
 * the memory estimate, the encoded JSON shape, and that decode fails and empties the table on bad
 * input.
 */
#include "app/core/files/file_index_codec.h"
#include "app/core/files/file_name_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace ks;

namespace {

// Entry indices follow call order: the eleven scanned names are entries 0 to 10, so "ÄRGER.txt" is
// entry 7, and the appended odd names follow, with "tail" last.
FileNameTable sample() {
    FileNameTable table;
    const quint32 docs = table.folderId(QStringLiteral("/home/u/Documents/"));
    for (const char* name : {"Report.PDF", "report-2024.docx", "a", "ab", "b", "notes.txt",
                             "Résumé.odt", "ÄRGER.txt", "报告.xlsx", "photo😀.png", "x.y"})
        table.appendScanned(docs, QByteArray(name));
    // As an index file may hold them: names kept exactly as stored.
    table.append(QStringLiteral("UPPER kept"), QStringLiteral("C:\\Data\\UPPER kept"));
    table.append(QStringLiteral("with\nnewline"), QStringLiteral("/tmp/with\nnewline"));
    // A lone high surrogate is not valid UTF-16, so this name cannot come back unchanged through
    // UTF-8 JSON; codecRoundTrip skips the name check for it.
    table.append(QString(QChar(0xD800)) + QStringLiteral("lone"), QStringLiteral("/odd/1"));
    // The explicit length of 10 keeps the embedded NUL, which a plain C-string conversion would
    // drop.
    table.append(QString::fromUtf8("nul\0inside", 10), QStringLiteral("/odd/2"));
    table.append(QString(), QStringLiteral("/odd/empty"));
    table.append(QStringLiteral("\uFFFDrepl"), QStringLiteral("/odd/3"));
    // This path has no folder separator, so it tests the case where the whole path is the tail.
    table.append(QStringLiteral("tail"), QStringLiteral("noseparator"));
    return table;
}

} // namespace

// The table behind every launcher query: its fast search must give exactly the plain walk's
// answer — same entries, same order, same cap.
class TstFileNameTable : public QObject {
    Q_OBJECT

private slots:
    // The needles include ones that hit several entries, misses, multi-byte UTF-8, a newline, a
    // NUL, an empty needle and one that would straddle the end of one name and the start of the
    // next.
    void fastSearchMatchesWalk_data() {
        QTest::addColumn<QString>("needle");
        for (const char* needle :
             {"a",    "b",    "re",  "report", ".pdf",  "pdf",     "résumé", "ärger", "报告",
              "😀",    "x.y",  "y",   "kept",   "upper", "newline", "\n",     "lone",  "nul",
              "e\nn", "tail", "zzz", "txt",    "a/b",   "/",       "t\x01"})
            QTest::newRow(needle) << QString::fromUtf8(needle);
        QTest::newRow("empty") << QString();
        QTest::newRow("nul") << QString::fromUtf8("l\0i", 3);
        QTest::newRow("across entries") << QString::fromUtf8("pdf\0rep", 7);
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
        QTest::newRow("replacement char") << QStringLiteral("\uFFFD");
    }
    void fastSearchMatchesWalk() {
        QFETCH(QString, needle);
        const FileNameTable table = sample();
        // A limit of 1 stops at the first hit and 2 at the second, while 50 is above the hit count
        // of every needle here, so early stops and full lists are both compared.
        for (int limit : {1, 2, 50})
            QCOMPARE(table.query(needle, limit), table.queryByWalk(needle, limit));
    }

    // Names and needles from a tiny alphabet make overlapping, repeated and boundary-crossing
    // candidates common, which is where a skipping search goes wrong.
    void fastSearchMatchesWalkOnRandomTables() {
        // The fixed seed makes every run build the same tables, so a failure can be reproduced.
        QRandomGenerator rng(7);
        // The repeated "a" makes it twice as likely as the other letters, while "é" and "报" take
        // two and three bytes in UTF-8, so matches can start inside multi-byte sequences.
        const QString alphabet = QStringLiteral("aabz.-é报");
        for (int round = 0; round < 40; ++round) {
            FileNameTable table;
            const quint32 folder = table.folderId(QStringLiteral("/r/"));
            const int count = 1 + rng.bounded(200);
            for (int i = 0; i < count; ++i) {
                QString name;
                // bounded(9) yields 0 to 8, so empty names are generated too.
                for (int k = rng.bounded(9); k > 0; --k)
                    name += alphabet.at(rng.bounded(int(alphabet.size())));
                table.appendScanned(folder, name.toUtf8());
            }
            for (int q = 0; q < 30; ++q) {
                QString needle;
                for (int k = 1 + rng.bounded(4); k > 0; --k)
                    needle += alphabet.at(rng.bounded(int(alphabet.size())));
                // Limits from 1 to 60 fall both below and above the hit counts of short needles
                // over up to 200 names.
                const int limit = 1 + rng.bounded(60);
                QCOMPARE(table.query(needle, limit), table.queryByWalk(needle, limit));
            }
        }
    }

    void namesAreLowerCaseAndPathsExact() {
        const FileNameTable table = sample();
        QCOMPARE(table.nameAt(0), QStringLiteral("report.pdf"));
        QCOMPARE(table.pathAt(0), QStringLiteral("/home/u/Documents/Report.PDF"));
        QCOMPARE(table.nameAt(7), QStringLiteral("ärger.txt"));
        QCOMPARE(table.pathAt(7), QStringLiteral("/home/u/Documents/ÄRGER.txt"));
        QCOMPARE(
            table.query(QStringLiteral("report"), 50),
            (QStringList{"/home/u/Documents/Report.PDF", "/home/u/Documents/report-2024.docx"}));
        // "UPPER kept" came in through append, which keeps the name as stored, so a lower-case
        // needle does not find it.
        QCOMPARE(table.query(QStringLiteral("upper"), 50), QStringList());
        QCOMPARE(table.pathAt(table.size() - 1), QStringLiteral("noseparator"));
    }

    void stopsAtTheLimitInOrder() {
        FileNameTable table;
        const quint32 folder = table.folderId(QStringLiteral("/f/"));
        for (int i = 0; i < 120; ++i)
            table.appendScanned(folder, QStringLiteral("File%1.TXT").arg(i).toUtf8());
        const QStringList hits = table.query(QStringLiteral("file"), 50);
        QCOMPARE(hits.size(), 50);
        QCOMPARE(hits.first(), QStringLiteral("/f/File0.TXT"));
        QCOMPARE(hits.last(), QStringLiteral("/f/File49.TXT"));
        // Lower-cased names run from file0.txt to file119.txt, and "9.txt" matches those whose
        // number ends in 9: 9, 19 and so on up to 119, which is 12 entries, below the cap.
        QCOMPARE(table.query(QStringLiteral("9.txt"), 50).size(), 12);
    }

    // The memory figure counts what the entries hold: at least their names twice (the
    // lower-case copy and the path's tail), at most what growing could leave unused besides.
    void memoryBytesCountsTheEntries() {
        FileNameTable table;
        // The baseline is subtracted so that fixed overhead and the folder string do not count
        // toward the per-entry figure.
        const qsizetype empty = table.memoryBytes();
        const quint32 folder = table.folderId(QStringLiteral("/home/u/Documents/"));
        constexpr int kEntries = 5000;
        qsizetype nameBytes = 0;
        for (int i = 0; i < kEntries; ++i) {
            const QByteArray name = QStringLiteral("report_%1.pdf").arg(i).toUtf8();
            nameBytes += name.size();
            table.appendScanned(folder, name);
        }
        const qsizetype used = table.memoryBytes() - empty;
        // Names in UTF-8 with a NUL, tails in UTF-16, three 32-bit offsets per entry.
        const qsizetype least = nameBytes + kEntries + 2 * nameBytes + 12 * kEntries;
        QVERIFY2(used >= least, qPrintable(QString::number(used)));
        // Growth by doubling can leave up to as much again unused, plus 4096 bytes of slack for
        // allocator overhead.
        QVERIFY2(used <= 2 * least + 4096, qPrintable(QString::number(used)));
    }

    void codecRoundTrip() {
        const FileNameTable table = sample();
        const QByteArray bytes = FileIndexCodec::encode(table);
        // Plain JSON any reader understands, without indentation.
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The sample holds a name and a path with a newline, which JSON escapes, so any raw
        // newline byte would have to come from indentation.
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(doc.array().size(), table.size());
        QCOMPARE(doc.array().at(0).toObject().value("n").toString(), QStringLiteral("report.pdf"));
        QCOMPARE(doc.array().at(0).toObject().value("p").toString(),
                 QStringLiteral("/home/u/Documents/Report.PDF"));

        FileNameTable back;
        QString message;
        QVERIFY(FileIndexCodec::decode(bytes, &back, &message));
        QCOMPARE(back.size(), table.size());
        for (qsizetype i = 0; i < table.size(); ++i) {
            // Paths are always compared, but names only when they are valid UTF-16, since the
            // lone-surrogate name cannot survive encoding.
            if (table.nameAt(i).isValidUtf16())
                QCOMPARE(back.nameAt(i), table.nameAt(i));
            QCOMPARE(back.pathAt(i), table.pathAt(i));
        }
    }

    void codecRejectsDamage_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row breaks a different rule: not JSON, cut off mid-object, a top-level object
        // instead of an array, a non-object element, a missing "p" key, a number where a string is
        // needed, and no bytes at all.
        QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("truncated") << QByteArray("[{\"n\":\"a\",\"p\":\"/a\"},{\"n\":\"b\",\"p");
        QTest::newRow("object") << QByteArray(R"({"n":"a","p":"/a"})");
        QTest::newRow("not an object") << QByteArray(R"([{"n":"a","p":"/a"},7])");
        QTest::newRow("missing p") << QByteArray(R"([{"n":"a","p":"/a"},{"n":"b"}])");
        QTest::newRow("number n") << QByteArray(R"([{"n":1,"p":"/a"}])");
        QTest::newRow("empty") << QByteArray();
    }
    void codecRejectsDamage() {
        QFETCH(QByteArray, bytes);
        FileNameTable table;
        // A stale entry is loaded first so the test can see that a failed decode leaves the table
        // empty and not half-filled.
        table.append(QStringLiteral("stale"), QStringLiteral("/stale"));
        QString error;
        QVERIFY(!FileIndexCodec::decode(bytes, &table, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(table.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFileNameTable)
#include "tst_file_name_table.moc"
