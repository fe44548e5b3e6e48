/*
 * Tests the Excel tool view model on CSV files and on workbooks written by openpyxl. A BackendRig
 * provides the client, and a ManualTimerSource means timed status messages clear only when the
 * test moves the clock. initTestCase looks for a Python that has openpyxl and, if it finds one,
 * exports it as KESTROVA_PYTHON; the tests that need it skip when none is found. Each test writes
 * its input into the temporary folder, opens it through open(), which waits for loading to end,
 * and then checks counts, header, body rows, status or exported files.
 */
#include "app/core/documents/csv_table.h"
#include "app/core/documents/python_job.h"
#include "excel_tool.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

// Tries the interpreter chosen by documents::pythonInterpreter() and then /usr/bin/python3. It
// returns the first one that runs "import openpyxl" within 20 s with a normal exit and code 0, or
// an empty string if neither does.
QString pythonWithOpenpyxl() {
    for (const QString& candidate :
         {documents::pythonInterpreter(), QStringLiteral("/usr/bin/python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

// Runs a Python snippet with extra arguments and returns its stdout on exit code 0, or "FAILED: "
// followed by stderr otherwise. A caller that expects no output can therefore print the failure
// text directly.
QByteArray runPython(const QString& python, const QString& code, const QStringList& args) {
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), code} + args);
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? p.readAllStandardOutput()
                             : QByteArray("FAILED: ") + p.readAllStandardError();
}

} // namespace

// The Excel tool: preview, counts and header of CSV files and of workbooks written by openpyxl,
// and the exports.
class TstExcelTool : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    test::ManualTimerSource _clock;
    platform::fake::FakeShell _shell;
    QTemporaryDir _dir;
    test::ScopedEnv _env;
    QString _python;

    // Every test uses the toolExcel key with the clock and shell held here; the last three fields
    // stay default.
    ToolScreenContext context() {
        return ToolScreenContext{_rig->client,     _clock, _shell, "toolExcel", "Excel",
                                 "Excel 数据处理", {},     {},     {}};
    }
    QString path(const QString& name) const { return _dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // openFile loads asynchronously, so each check after open() sees a finished load (up to 60 s).
    void open(ExcelTool& tool, const QString& file) {
        tool.openFile(file);
        QTRY_VERIFY_WITH_TIMEOUT(!tool.loading(), 60000);
    }

private slots:
    void initTestCase() {
        _rig = std::make_unique<test::BackendRig>();
        _python = pythonWithOpenpyxl();
        if (!_python.isEmpty())
            _env.set("KESTROVA_PYTHON", _python);
    }

    void csvPreviewWithAndWithoutHeader() {
        // The third cell has a doubled quote and a comma inside quotes, and the last row has only
        // two fields. The parser must unescape the quote and pad the short row with an empty cell.
        write("people.csv", "姓名,城市,备注\n张三,北京,\"喜欢 \"\"咖啡\"\", 茶\"\n李四,上海\n");
        ExcelTool tool(context());
        open(tool, path("people.csv"));
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.rows(), 3);
        QCOMPARE(tool.cols(), 3);
        // Both the counts and sizeText include the header row: 3 lines in the file give 3 rows.
        QCOMPARE(tool.sizeText(), QString(" (3行x3列)"));
        QCOMPARE(tool.header(), (QStringList{"姓名", "城市", "备注"}));
        QCOMPARE(tool.body().size(), 2);
        QCOMPARE(tool.body().at(0).toStringList(),
                 (QStringList{"张三", "北京", "喜欢 \"咖啡\", 茶"}));
        QCOMPARE(tool.body().at(1).toStringList(), (QStringList{"李四", "上海", ""}));
        // With the header turned off, columns are named "#1".."#n" and the first line joins the
        // body, so the body grows from 2 rows to 3.
        tool.setHeaderFirst(false);
        QCOMPARE(tool.header(), (QStringList{"#1", "#2", "#3"}));
        QCOMPARE(tool.body().size(), 3);
    }

    void upperCaseCsvIsStillCsv() {
        // The upper-case .CSV extension must still pick the CSV reader.
        write("LOUD.CSV", "A,B\n1,2\n");
        ExcelTool tool(context());
        open(tool, path("LOUD.CSV"));
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.rows(), 2);
    }

    void workbookWrittenByOpenpyxlPreviewsWithTheRightCounts() {
        if (_python.isEmpty())
            QSKIP("no Python with openpyxl on this machine");
        const QByteArray out =
            runPython(_python,
                      QStringLiteral("\n"
                                     "import sys, openpyxl\n"
                                     "wb = openpyxl.Workbook()\n"
                                     "ws = wb.active\n"
                                     "ws.append([\"产品\", \"一月\", \"二月\", \"三月\"])\n"
                                     "for i in range(40):\n"
                                     "    ws.append([\"产品%d\" % i, i, i * 2, None])\n"
                                     "wb.save(sys.argv[1])\n"),
                      {path("sales.xlsx")});
        // The script prints nothing on success, so any output here is the "FAILED:" text and
        // becomes the failure message.
        QVERIFY2(out.isEmpty(), out.constData());
        ExcelTool tool(context());
        open(tool, path("sales.xlsx"));
        QCOMPARE(tool.error(), QString());
        // The counts cover the whole sheet, 1 header plus 40 appended rows, while the body preview
        // holds only 14 rows.
        QCOMPARE(tool.rows(), 41);
        QCOMPARE(tool.cols(), 4);
        QCOMPARE(tool.header(), (QStringList{"产品", "一月", "二月", "三月"}));
        QCOMPARE(tool.body().size(), 14);
        // Body row 1 is the second data row: i = 1 gives "产品1", 1, 2, and the None cell shows as
        // an empty string.
        QCOMPARE(tool.body().at(1).toStringList(), (QStringList{"产品1", "1", "2", ""}));
    }

    void exportsRoundTrip() {
        if (_python.isEmpty())
            QSKIP("no Python with openpyxl on this machine");
        // One cell holds a comma and another a line break inside quotes, so the round trip checks
        // quoting in both directions.
        write("list.csv", "名称,说明\n甲,\"一, 二\"\n乙,\"多\n行\"\n");
        QDir().mkpath(path("out"));
        ExcelTool tool(context());
        open(tool, path("list.csv"));
        QSignalSpy done(&tool, &ExcelTool::exported);
        tool.exportTo(path("out"), "xlsx");
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
        QCOMPARE(tool.status(), QString("已导出XLSX"));
        QVERIFY(tool.statusGood());
        // The export target keeps the source's base name and takes the new extension inside the
        // output folder.
        QCOMPARE(tool.exportTarget(path("out"), "xlsx"), path("out/list.xlsx"));

        // The workbook back to CSV: the same rows, UTF-8 with a byte-order mark.
        ExcelTool book(context());
        // The exported workbook is opened as a new source and must show the same 3 rows before it
        // is exported back to CSV.
        open(book, path("out/list.xlsx"));
        QCOMPARE(book.rows(), 3);
        QSignalSpy bookDone(&book, &ExcelTool::exported);
        book.exportTo(path("out"), "csv");
        QTRY_COMPARE_WITH_TIMEOUT(bookDone.size(), 1, 60000);
        QCOMPARE(book.status(), QString("已导出CSV"));
        QFile csv(path("out/list.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The first 3 bytes are the byte-order mark and are skipped before parsing.
        const documents::CsvTable back = documents::parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(back.rows,
                 (QList<QStringList>{{"名称", "说明"}, {"甲", "一, 二"}, {"乙", "多\n行"}}));
        // "已导出CSV" goes after two seconds.
        _clock.advanceTo(_clock.now() + ExcelTool::kStatusMs);
        QCOMPARE(book.status(), QString());
    }

    void exportNeverWritesOverTheSource() {
        write("same.csv", "a,b\n1,2\n");
        ExcelTool tool(context());
        open(tool, path("same.csv"));
        QSignalSpy done(&tool, &ExcelTool::exported);
        // Exporting same.csv as csv into its own folder would target the source itself. The tool
        // refuses, emits exported once right away with a failed status, and the file bytes stay as
        // written.
        tool.exportTo(_dir.path(), "csv");
        QCOMPARE(done.size(), 1);
        QVERIFY(!tool.statusGood());
        QVERIFY(tool.status().startsWith("导出失败: 输出文件就是源文件"));
        QFile f(path("same.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a,b\n1,2\n"));
    }

    void workbookNameLosesItsExtensions() {
        ExcelTool tool(context());
        // The file does not exist; exportTarget is taken from the name alone and drops both .xlsx
        // endings. The wait afterwards lets the load end before the tool goes out of scope.
        tool.openFile(path("report.xlsx.xlsx"));
        QCOMPARE(tool.exportTarget("/tmp/x", "csv"), QString("/tmp/x/report.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(!tool.loading(), 30000);
    }
};

QTEST_MAIN(TstExcelTool)
#include "tst_excel_tool.moc"
