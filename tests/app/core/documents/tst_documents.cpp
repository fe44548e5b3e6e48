/*
 * Tests the document helpers: CSV parsing and writing, text encoding detection, splitting text
 * into chunks, the document reader for text, Markdown, Word, PDF and workbook files with its error
 * messages, and the workbook previewer. initTestCase looks for a Python that can import openpyxl
 * and exports it as KESTROVA_PYTHON for the code under test; workbook tests that need it skip when
 * none is found. Asynchronous readers are driven by running the event loop until their callback
 * fills a std::optional. Most cases are table-driven, with the expected rows, counts and exact
 * messages in the data functions.
 */
#include "app/core/documents/csv_table.h"
#include "app/core/documents/document_reader.h"
#include "app/core/documents/sheet_reader.h"
#include "app/core/documents/text_chunks.h"
#include "app/core/documents/text_decoding.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <quazip.h>
#include <quazipfile.h>

using namespace ks;
using namespace ks::documents;

using Rows = QList<QStringList>;
// Registering the metatype lets the row list serve as a QTest data column type.
Q_DECLARE_METATYPE(Rows)

namespace {

// A Python that has openpyxl: the one the program would pick, else the system's.
QString pythonWithOpenpyxl() {
    // Candidates are tried in order, and the first that imports openpyxl cleanly is returned.
    for (const QString& candidate : {pythonInterpreter(), QStringLiteral("/usr/bin/python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    // An empty result makes the workbook tests skip.
    return {};
}

// The code is passed with -c, and the extra arguments become sys.argv[1:] in the script. The
// two-minute limit allows time to write a 100000-row workbook.
bool runPython(const QString& python, const QString& code, const QStringList& args) {
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), code} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The data is flushed when the QFile is destroyed at the end of the function.
    f.write(bytes);
}

// The reader and the optional live on this stack frame while qWait() runs the event loop, so the
// callback can fill the optional before the function returns.
DocumentText readAsync(const QString& path) {
    DocumentReader reader;
    std::optional<DocumentText> got;
    reader.read(path, [&](const DocumentText& d) { got = d; });
    QElapsedTimer waited;
    waited.start();
    while (!got && waited.elapsed() < 60000)
        QTest::qWait(20);
    // After 60 seconds without an answer, a result built with "no answer" and zero pages is
    // returned, so the comparisons fail rather than hang.
    return got.value_or(DocumentText{QString(), QString(), QStringLiteral("no answer"), 0});
}

} // namespace

class TstDocuments : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    test::ScopedEnv _env;
    QString _python;

    QString path(const QString& name) const { return _dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        _python = pythonWithOpenpyxl();
        // The variable is set only when a suitable interpreter was found, and the workbook tests
        // check _python before relying on it.
        if (!_python.isEmpty())
            _env.set("KESTROVA_PYTHON", _python);
    }

    // ---- CSV -----------------------------------------------------------------------------

    void csvQuoting_data() {
        // The rows cover these rules. A doubled quote inside quotes becomes one quote. CRLF inside
        // quotes is kept. Fields are trimmed, and a trailing comma adds an empty field. Blank
        // lines make no row, but a lone quoted empty field does. A bare CR ends a record. An
        // unterminated quote takes everything to the end of the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("plain") << "a,b,c\n1,2,3\n" << Rows{{"a", "b", "c"}, {"1", "2", "3"}} << 3;
        QTest::newRow("quoted comma and doubled quote")
            << "name,note\n\"Smith, J\",\"say \"\"hi\"\"\"\n"
            << Rows{{"name", "note"}, {"Smith, J", "say \"hi\""}} << 2;
        QTest::newRow("line break inside quotes")
            << "id,text\r\n1,\"line one\r\nline two\"\r\n2,x"
            << Rows{{"id", "text"}, {"1", "line one\r\nline two"}, {"2", "x"}} << 2;
        QTest::newRow("fields trimmed, empty fields kept")
            << " a , b ,\n,,\n"
            << Rows{{"a", "b", ""}, {"", "", ""}} << 3;
        QTest::newRow("blank lines are no rows") << "a\n\n\nb\n" << Rows{{"a"}, {"b"}} << 1;
        QTest::newRow("quoted empty field is a row") << "\"\"\n" << Rows{{""}} << 1;
        QTest::newRow("bare CR ends a record") << "a,b\rc,d" << Rows{{"a", "b"}, {"c", "d"}} << 2;
        QTest::newRow("unterminated quote runs to the end")
            << "a,\"b\nc" << Rows{{"a", "b\nc"}} << 2;
    }
    void csvQuoting() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QFETCH(int, columns);
        const CsvTable t = parseCsv(text);
        QCOMPARE(t.rows, rows);
        // Without a row limit, every parsed row is kept, so the total equals the kept count.
        QCOMPARE(t.totalRows, rows.size());
        QCOMPARE(t.columns, columns);
    }

    void csvKeepsOnlyTheFirstRowsButCountsAll() {
        QString text;
        for (int i = 0; i < 1000; ++i)
            text += QStringLiteral("%1,\"x\ny\",z\n").arg(i);
        // With a limit of 15, only the first 15 rows are kept but all 1000 are counted. The quoted
        // line break inside each record does not add rows, so row 14 starts with "14".
        const CsvTable t = parseCsv(text, 15);
        QCOMPARE(t.totalRows, 1000);
        QCOMPARE(t.rows.size(), 15);
        QCOMPARE(t.rows.at(14), (QStringList{"14", "x\ny", "z"}));
    }

    void csvLinesRoundTrip() {
        const Rows rows{{"a", "b,c", "say \"hi\""}, {" padded ", "two\nlines", ""}};
        QStringList lines;
        for (const QStringList& r : rows)
            lines << csvLine(r);
        // Only fields containing a comma or quote are quoted here, and inner quotes are doubled.
        QCOMPARE(lines.first(), QString("a,\"b,c\",\"say \"\"hi\"\"\""));
        // Trimming on read drops the blanks that quoting kept; the rest comes back whole.
        const CsvTable back = parseCsv(lines.join(u'\n'));
        QCOMPARE(back.rows.at(0), rows.at(0));
        QCOMPARE(back.rows.at(1), (QStringList{"padded", "two\nlines", ""}));
    }

    // The same text is encoded three ways. The result below shows the BOM is dropped from the
    // decoded text, and the reported encoding is still "UTF-8".
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = QStringLiteral("名称,数量\n苹果,3\n");
        QStringEncoder gbk("GBK");
        QTest::newRow("utf-8") << text.toUtf8() << "UTF-8";
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8";
        QTest::newRow("gbk") << QByteArray(gbk.encode(text)) << "GBK";
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        // The data tag is part of the file name, so each row writes its own file.
        const QString file = path(QStringLiteral("enc-%1.csv").arg(QTest::currentDataTag()));
        writeFile(file, bytes);
        QString used;
        // decodeText reports the encoding it chose through the out parameter.
        QCOMPARE(decodeText(bytes, &used), QString("名称,数量\n苹果,3\n"));
        QCOMPARE(used, encoding);
        const SheetPreview p = SheetReader::csvPreview(file);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.rows, 2);
        QCOMPARE(p.cols, 2);
        QCOMPARE(p.preview.first(), (QStringList{"名称", "数量"}));
    }

    // ---- chunks --------------------------------------------------------------------------

    void chunksStayWithinTheLimitAndCutAtParagraphs() {
        QStringList paragraphs;
        for (int i = 0; i < 30; ++i)
            paragraphs << QStringLiteral("第%1段。").arg(i) + QString(180, u'字');
        const QString text = paragraphs.join(QStringLiteral("\n\n"));
        const QStringList chunks = splitIntoChunks(text, 1000);
        QVERIFY(chunks.size() >= 6);
        for (const QString& c : chunks) {
            QVERIFY(c.size() <= 1000);
            QVERIFY2(c.startsWith(u'第'), qPrintable(c.left(10)));
        }
        // Joining with the separator gives back the exact text, so the separators at each cut are
        // dropped and nothing else is lost.
        QCOMPARE(chunks.join(QStringLiteral("\n\n")), text);
        // Single chunks are trimmed, and text that is only whitespace gives no chunks.
        QCOMPARE(splitIntoChunks(QStringLiteral("  短文本 "), 1000), QStringList{"短文本"});
        QVERIFY(splitIntoChunks(QStringLiteral(" \n "), 1000).isEmpty());
    }

    void chunksCutHardWhenThereIsNoBreak() {
        // With no paragraph break to cut at, 2500 characters are split hard into 1000, 1000 and
        // 500, and nothing is lost.
        const QString text(2500, u'x');
        const QStringList chunks = splitIntoChunks(text, 1000);
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.join(QString()), text);
    }

    // ---- documents -----------------------------------------------------------------------

    void plainAndMarkdownFiles() {
        writeFile(path("notes.md"), "# 标题\n\n正文内容");
        const DocumentText d = DocumentReader::readNow(path("notes.md"));
        QCOMPARE(d.error, QString());
        // Markdown is returned as raw text, and the name is the bare file name.
        QCOMPARE(d.text, QString("# 标题\n\n正文内容"));
        QCOMPARE(d.name, QString("notes.md"));
    }

    void wordDocument() {
        const QString file = path("report.docx");
        {
            // A minimal .docx that holds only word/document.xml.
            QuaZip zip(file);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile part(&zip);
            QVERIFY(part.open(QIODevice::WriteOnly, QuaZipNewInfo("word/document.xml")));
            part.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<w:document "
                       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                       "main\"><w:body>\n"
                       "<w:p><w:r><w:t>季度报告</w:t></w:r></w:p>\n"
                       "<w:p><w:r><w:t xml:space=\"preserve\">收入 "
                       "</w:t></w:r><w:r><w:t>增长</w:t><w:tab/><w:t>12%</w:t></w:r></w:p>\n"
                       "<w:p><w:r><w:t>第一行</w:t><w:br/><w:t>第二行</w:t></w:r></w:p>\n"
                       "</w:body></w:document>");
            part.close();
            zip.close();
        }
        const DocumentText d = DocumentReader::readNow(file);
        QCOMPARE(d.error, QString());
        // The expected text shows each paragraph ending in "\n", runs joined, the preserved
        // trailing space kept, the tab element as "\t" and the break element as "\n".
        QCOMPARE(d.text, QString("季度报告\n收入 增长\t12%\n第一行\n第二行\n"));
    }

    void multiPagePdf() {
        const QString file = path("three pages.pdf");
        {
            QPdfWriter pdf(file);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&pdf);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(14);
            painter.setFont(font);
            for (int page = 1; page <= 3; ++page) {
                if (page > 1)
                    pdf.newPage();
                // Coordinates are in the writer's device units. newPage() runs only before pages 2
                // and 3, giving exactly three pages.
                painter.drawText(QPointF(400, 800),
                                 QStringLiteral("Kestrova page %1 alpha").arg(page));
            }
        }
        const DocumentText d = readAsync(file);
        QCOMPARE(d.error, QString());
        QCOMPARE(d.pages, 3);
        for (int page = 1; page <= 3; ++page)
            QVERIFY2(d.text.contains(QStringLiteral("Kestrova page %1 alpha").arg(page)),
                     qPrintable(d.text));
        // The page texts must come out in page order.
        QVERIFY(d.text.indexOf("page 1") < d.text.indexOf("page 2"));
    }

    void unreadableFilesSayWhichAndWhy_data() {
        QTest::addColumn<QString>("name");
        // An empty byte array means the file is not created, which gives the "missing" row.
        QTest::addColumn<QByteArray>("bytes"); // empty: the file is not made
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "gone.txt" << QByteArray()
                                 << "无法读取“gone.txt”：文件不存在。";
        QTest::newRow("not a zip")
            << "fake.docx" << QByteArray("plain text")
            << "无法读取“fake.docx”：不是有效的 Word 文档（无法按 ZIP 打开）。";
        // The bytes start with '%' yet are still rejected as a PDF.
        QTest::newRow("not a pdf")
            << "fake.pdf" << QByteArray("%nothing") << "无法读取“fake.pdf”：不是有效的 PDF 文件。";
        QTest::newRow("blank") << "blank.txt" << QByteArray(" \n\t ")
                               << "无法读取“blank.txt”：文件里没有可读取的文字。";
        QTest::newRow("unknown type") << "movie.mp4" << QByteArray("x")
                                      << "无法读取“movie.mp4”：不支持这种文件（可读取 "
                                         ".txt、.md、.docx、.pdf、.csv、.xlsx）。";
    }
    void unreadableFilesSayWhichAndWhy() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        if (!bytes.isEmpty())
            writeFile(path(name), bytes);
        const DocumentText d = readAsync(path(name));
        QCOMPARE(d.error, error);
        // On every error the text is left empty.
        QVERIFY(d.text.isEmpty());
    }

    // ---- workbooks -----------------------------------------------------------------------

    void workbookPreviewCountsWithoutReadingEverything() {
        if (_python.isEmpty())
            QSKIP("no Python with openpyxl on this machine");
        const QString file = path("big.xlsx");
        // range(1, 100000) gives 99999 data rows, plus the header row for 100000 rows in all.
        // Write-only mode keeps the generator's memory low.
        QVERIFY(runPython(_python,
                          QStringLiteral("\n"
                                         "import sys, openpyxl\n"
                                         "wb = openpyxl.Workbook(write_only=True)\n"
                                         "ws = wb.create_sheet()\n"
                                         "ws.append([\"编号\", \"名称\", \"金额\"])\n"
                                         "for i in range(1, 100000):\n"
                                         "    ws.append([i, \"项目%d\" % i, i * 1.5])\n"
                                         "wb.save(sys.argv[1])\n"),
                          {file}));
        SheetReader reader;
        std::optional<SheetPreview> got;
        reader.preview(file, [&](const SheetPreview& p) { got = p; });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 60000);
        QVERIFY2(got->error.isEmpty(), qPrintable(got->error));
        QCOMPARE(got->rows, 100000);
        QCOMPARE(got->cols, 3);
        // Only kPreviewRows rows are kept for the preview, while the count covers all 100000.
        QCOMPARE(got->preview.size(), SheetReader::kPreviewRows);
        QCOMPARE(got->preview.at(0), (QStringList{"编号", "名称", "金额"}));
        // Row 2 holds i = 2, so the amount 2 × 1.5 = 3.0 shows as "3".
        QCOMPARE(got->preview.at(2), (QStringList{"2", "项目2", "3"}));

        const DocumentText d = readAsync(file);
        QCOMPARE(d.error, QString());
        // Reading a workbook as a document gives tab-separated cells and newline-separated rows,
        // with the header first.
        QVERIFY(d.text.startsWith(QStringLiteral("编号\t名称\t金额\n1\t项目1\t1.5\n")));
    }

    void workbookWithoutOpenpyxlNamesThePackage() {
        test::ScopedEnv env;
        // The interpreter path points at a file that does not exist, so openpyxl cannot be
        // reached. The file's content below is never read.
        env.set("KESTROVA_PYTHON", path("no-such-python"));
        writeFile(path("any.xlsx"), "x");
        SheetReader reader;
        std::optional<SheetPreview> got;
        reader.preview(path("any.xlsx"), [&](const SheetPreview& p) { got = p; });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
        QCOMPARE(got->error, QString("需要Python+openpyxl: pip install openpyxl"
                                     "（Debian/Ubuntu: sudo apt install python3-openpyxl）"));
    }

    void aBrokenWorkbookGivesTheHintAndPythonsReason() {
        if (_python.isEmpty())
            QSKIP("no Python with openpyxl on this machine");
        writeFile(path("broken.xlsx"), "not a workbook");
        SheetReader reader;
        std::optional<SheetPreview> got;
        reader.preview(path("broken.xlsx"), [&](const SheetPreview& p) { got = p; });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
        // The hint comes first, then a newline, then Python's own reason, which names the zip
        // problem.
        QVERIFY2(got->error.startsWith("需要Python+openpyxl: pip install openpyxl\n"),
                 qPrintable(got->error));
        QVERIFY(got->error.contains("zip", Qt::CaseInsensitive));
    }
};

// QTEST_MAIN rather than the GUI-less variant, since the PDF test paints with fonts.
QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
