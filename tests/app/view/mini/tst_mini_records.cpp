/*
 * Checks the launcher's pure matching and display helpers against the built-in catalogue, with no
 * window. buildActionRecords turns typed text into a ranked list of ActionRecords, each carrying a
 * key, a group, a display name and the name positions to bold; MatchOptions and a Frecency boost
 * map can change which records appear and in what order. The other helpers cover the tool Enter
 * opens, file cards, tools for dropped files, suggestion cards and texts. Data-driven slots pair
 * X_data with X: the _data slot declares columns and rows, and QFETCH or QTEST in X read them by
 * column name.
 */
#include "app/core/match/frecency.h"
#include "mini_catalogue.h"
#include "mini_records.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using namespace ks::mini;

namespace {
// Reduces records to their keys in order, so a test can compare a whole ranking as one string
// list; no records gives an empty list.
QStringList keysOf(const QList<ActionRecord>& records) {
    QStringList keys;
    for (const ActionRecord& r : records)
        keys.append(r.key);
    return keys;
}
} // namespace

class TstMiniRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the text and the key, group and name expected of the first record only; later
    // records are not checked here.
    void firstRecord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("generate tool") << "生成一个翻译工具"
                                       << "entryGenTool"
                                       << "生成"
                                       << "生成「工具」一个翻译";
        QTest::newRow("generate pipeline") << "做一个日报流水线"
                                           << "entryGenTool"
                                           << "生成"
                                           << "生成「流水线」日报";
        QTest::newRow("generate bare") << "写个爬虫"
                                       << "entryGenTool"
                                       << "生成"
                                       << "生成「工具」爬虫";
        // A text joining two actions becomes a pipeline record whose name is the fixed prefix
        // followed by the whole text, unchanged.
        QTest::newRow("then") << "下载然后发邮件"
                              << "entryGenPipe"
                              << "流水线"
                              << "创建流水线：下载然后发邮件";
        QTest::newRow("again") << "截一张图再发给我"
                               << "entryGenPipe"
                               << "流水线"
                               << "创建流水线：截一张图再发给我";
        QTest::newRow("two verbs") << "压缩并重命名照片"
                                   << "entryGenPipe"
                                   << "流水线"
                                   << "创建流水线：压缩并重命名照片";
        QTest::newRow("vision") << "帮我看下图片"
                                << "toolAiVision"
                                << "视图理解"
                                << "识别屏幕/图片内容";
        QTest::newRow("what is this") << "这是什么"
                                      << "toolAiVision"
                                      << "视图理解"
                                      << "识别屏幕/图片内容";
        // A text opening with 打开 becomes a computer-operation record named after the whole text.
        QTest::newRow("open") << "打开微信"
                              << "toolCron"
                              << "电脑操作"
                              << "执行：打开微信";
        QTest::newRow("screenshot") << "截图当前窗口"
                                    << "toolCron"
                                    << "电脑操作"
                                    << "执行：截图当前窗口";
        // A bare domain goes to the browser with its name as typed; "example.xyz" and a domain
        // inside a sentence give no records at all (see noRecords).
        QTest::newRow("bare .com") << "example.com"
                                   << "__browser__"
                                   << "浏览器"
                                   << "example.com";
        // Letter case in the address is kept in the record's name.
        QTest::newRow("upper WWW") << "WWW.Example.org"
                                   << "__browser__"
                                   << "浏览器"
                                   << "WWW.Example.org";
        QTest::newRow("https") << "https://x.y/z"
                               << "__browser__"
                               << "浏览器"
                               << "https://x.y/z";
        QTest::newRow("tool name") << "JSON"
                                   << "toolJsonFmt"
                                   << "工具"
                                   << "JSON 格式化";
        QTest::newRow("tool name, any case") << "json"
                                             << "toolJsonFmt"
                                             << "工具"
                                             << "JSON 格式化";
        QTest::newRow("tool name, word start") << "Ocr"
                                               << "toolOcr"
                                               << "工具"
                                               << "OCR 识字";
        // The text appears nowhere in the tool's name, yet that tool still comes first.
        QTest::newRow("category name") << "网络"
                                       << "toolSpeedTest"
                                       << "工具"
                                       << "测速";
        QTest::newRow("quick entry") << "技能"
                                     << "entry:func:skills"
                                     << "快捷入口"
                                     << "技能";
        // The 打开 prefix outranks the quick entry named inside the text; the entry comes second, as
        // quickEntryContainedInTextAndToolsByNameThenCatalogueOrder checks.
        QTest::newRow("quick entry contained") << "打开我的工作流吧"
                                               << "toolCron"
                                               << "电脑操作"
                                               << "执行：打开我的工作流吧";
    }
    void firstRecord() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, group);
        QFETCH(QString, name);
        const QList<ActionRecord> records = buildActionRecords(text, builtInCatalogue());
        QVERIFY(!records.isEmpty());
        QCOMPARE(records.first().key, key);
        QCOMPARE(records.first().group, group);
        QCOMPARE(records.first().name, name);
    }

    // Enter opens a tool only when the text, trimmed and in any case, is a whole name, the start
    // of one, or its pinyin.
    void enterOpensTheToolTheTextNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: the text goes to the assistant
        QTest::newRow("name, any case") << " json 格式化 "
                                        << "toolJsonFmt";
        QTest::newRow("beginning of a name") << "Json"
                                             << "toolJsonFmt";
        QTest::newRow("pinyin") << "cesu"
                                << "toolSpeedTest";
        // The end of "JSON 格式化" is not its beginning, so no tool is chosen even though the text
        // sits inside the name.
        QTest::newRow("inside a name only") << "格式化"
                                            << "";
        QTest::newRow("a request") << "请帮我翻译一下这段文字"
                                   << "";
        // Whitespace alone trims to nothing and opens no tool.
        QTest::newRow("blank") << "  "
                               << "";
    }
    void enterOpensTheToolTheTextNames() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(toolNamedBy(text, builtInCatalogue()), key);
    }

    // Texts for which the builder must return an empty list rather than any fallback record.
    void noRecords_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "今天天气怎么样";
        QTest::newRow("domain inside") << "去 example.com";
        // One verb is not enough for a pipeline; "压缩并重命名照片", with two, is (see firstRecord_data).
        QTest::newRow("one verb") << "压缩照片";
        QTest::newRow("unknown tld") << "example.xyz";
    }
    void noRecords() {
        QFETCH(QString, text);
        QCOMPARE(buildActionRecords(text, builtInCatalogue()).size(), 0);
    }

    void quickEntryContainedInTextAndToolsByNameThenCatalogueOrder() {
        // Exactly two records: the computer operation first, then the quick entry found inside the
        // text.
        const QList<ActionRecord> r = buildActionRecords("打开我的工作流吧", builtInCatalogue());
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(1).key, QString("entry:workflow"));
        // Names that begin with the text first, in catalogue order among equals; a tool
        // found by its description after them.
        QCOMPARE(keysOf(buildActionRecords("AI", builtInCatalogue())).mid(0, 5),
                 (QStringList{"toolAiWrite", "toolAiVision", "toolAiTranslate", "toolAiSheet",
                              "toolDocSummary"}));
    }

    // The first tool or quick entry for what people type, with the name characters to bold.
    void toolsAndEntriesByTheMatcher_data() {
        // positions are indexes into the first record's name. For "gsh" on "JSON 格式化": J0 S1 O2
        // N3, the space is 4, so 格式化 is 5, 6 and 7.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("summary by initials") << "wdzj"
                                             << "toolDocSummary" << QList<int>{0, 1, 2, 3};
        QTest::newRow("summary by full pinyin") << "wendangzongjie"
                                                << "toolDocSummary" << QList<int>{0, 1, 2, 3};
        // The full pinyin of the last word only bolds 总结, positions 2 and 3 of 文档总结.
        QTest::newRow("summary by its last word") << "zongjie"
                                                  << "toolDocSummary" << QList<int>{2, 3};
        QTest::newRow("summary by its name") << "文档总结"
                                             << "toolDocSummary" << QList<int>{0, 1, 2, 3};
        QTest::newRow("formatter by initials") << "gsh"
                                               << "toolJsonFmt" << QList<int>{5, 6, 7};
        QTest::newRow("formatter by pinyin") << "geshihua"
                                             << "toolJsonFmt" << QList<int>{5, 6, 7};
        QTest::newRow("formatter by a word") << "json"
                                             << "toolJsonFmt" << QList<int>{0, 1, 2, 3};
        QTest::newRow("mixed pinyin") << "cesu"
                                      << "toolSpeedTest" << QList<int>{0, 1};
        QTest::newRow("quick entry by pinyin") << "jineng"
                                               << "entry:func:skills" << QList<int>{0, 1};
        QTest::newRow("quick entry by initials") << "gzl"
                                                 << "entry:workflow" << QList<int>{0, 1, 2};
        QTest::newRow("quick entry by its name") << "全部工具"
                                                 << "entry:alltools" << QList<int>{0, 1, 2, 3};
    }
    void toolsAndEntriesByTheMatcher() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QList<int>, positions);
        const QList<ActionRecord> records = buildActionRecords(text, builtInCatalogue());
        QVERIFY2(!records.isEmpty(), qPrintable(text));
        QCOMPARE(records.first().key, key);
        QCOMPARE(records.first().positions, positions);
    }

    void pinyinSwitchedOff() {
        // With these options, initials and full pinyin no longer find a tool or entry, while
        // Chinese text still does.
        const MatchOptions noPinyin{true, false};
        QVERIFY(!keysOf(buildActionRecords("wdzj", builtInCatalogue(), noPinyin))
                     .contains("toolDocSummary"));
        QVERIFY(!keysOf(buildActionRecords("jineng", builtInCatalogue(), noPinyin))
                     .contains("entry:func:skills"));
        QCOMPARE(keysOf(buildActionRecords("文档", builtInCatalogue(), noPinyin)).value(0),
                 QString("toolDocSummary"));
        // Never fuzzy, whatever the switch: "pfw" is no search for PDF转Word.
        QVERIFY(keysOf(buildActionRecords("pfw", builtInCatalogue())).isEmpty());
    }

    // The tool chosen twenty times for this start ranks above the one never chosen.
    void launchHistoryRanksTools() {
        // The history file lives in a directory that is removed when the slot ends, so no run sees
        // another's choices.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A fake clock the lambda captures by reference: each record below advances it by 3600 *
        // 1000, so the twenty choices are spread over time instead of sharing one instant.
        qint64 now = 1'700'000'000'000;
        Frecency history(dir.filePath("launch_history.json"), [&now] { return now; });
        // Without history the catalogue order puts the compressor before the cropper; the boosts
        // below must reverse it.
        QCOMPARE(keysOf(buildActionRecords("图片", builtInCatalogue())).mid(0, 2),
                 (QStringList{"toolImgCompress", "toolImgCrop"}));
        for (int i = 0; i < 20; ++i) {
            QVERIFY(history.record(u"图片", "toolImgCrop"));
            now += 3600 * 1000;
        }
        // The empty braces keep the default match options; the fourth argument is the boost map
        // for this exact text.
        QCOMPARE(keysOf(buildActionRecords("图片", builtInCatalogue(), {}, history.boosts(u"图片")))
                     .mid(0, 2),
                 (QStringList{"toolImgCrop", "toolImgCompress"}));
        // A quick entry chosen before comes first among the entries as well.
        QVERIFY(history.record(u"gj", "entry:gen"));
        // A single recorded choice of entry:gen under "gj" must lift it above entry:alltools in
        // that text's ranking.
        const QStringList entries =
            keysOf(buildActionRecords("gj", builtInCatalogue(), {}, history.boosts(u"gj")));
        QVERIFY2(entries.indexOf("entry:gen") < entries.indexOf("entry:alltools"),
                 qPrintable(entries.join(u' ')));
    }

    // The name is what follows the last separator; the folder has backslashes turned to slashes
    // and no trailing slash; the extension is lower-cased; a trailing slash marks a folder with an
    // empty name.
    void fileCards_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::newRow("pdf") << "/home/u/Report.PDF"
                             << "Report.PDF"
                             << "/home/u"
                             << "pdf" << false << "pdf"
                             << "#F56C6C";
        QTest::newRow("backslash") << "C:\\Docs\\a.docx"
                                   << "a.docx"
                                   << "C:/Docs"
                                   << "docx" << false << "document"
                                   << "#5B8DEF";
        QTest::newRow("no dot") << "/usr/bin/make"
                                << "make"
                                << "/usr/bin"
                                << "" << false << "folder"
                                << "#7F8FA6";
        QTest::newRow("folder") << "/home/u/dir/"
                                << ""
                                << "/home/u/dir"
                                << "" << true << "folder"
                                << "#4A90D9";
        // An extension can have its own colour while falling back to the generic file icon.
        QTest::newRow("fig colour, generic icon") << "/a/b.fig"
                                                  << "b.fig"
                                                  << "/a"
                                                  << "fig" << false << "file"
                                                  << "#9B7BF5";
        QTest::newRow("code") << "/a/main.rs"
                              << "main.rs"
                              << "/a"
                              << "rs" << false << "code"
                              << "#7F8FA6";
    }
    // The query "x" occurs in none of these paths; only the parts that come from the path are
    // checked.
    void fileCards() {
        QFETCH(QString, path);
        const FileCard c = fileCard(path, "x");
        QTEST(c.name, "name");
        QTEST(c.folder, "folder");
        QTEST(c.ext, "ext");
        QTEST(c.isFolder, "isFolder");
        QTEST(c.icon, "icon");
        QTEST(c.color, "color");
    }

    // "REPORT" matches at index 3, the first occurrence in any case, and the match keeps the
    // path's own casing "Report"; the later "report" stays in the after part.
    void matchIsCaseInsensitiveFirstOccurrence() {
        const FileCard c = fileCard("/x/my_Report_report.txt", "REPORT");
        QCOMPARE(c.before, QString("my_"));
        QCOMPARE(c.match, QString("Report"));
        QCOMPARE(c.after, QString("_report.txt"));
    }

    // Extensions are compared in any case; a text file has no tool and gives an empty key.
    void droppedFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tool");
        QTest::newRow("PDF capitals") << "/a/SCAN.PDF"
                                      << "toolPdf2word";
        QTest::newRow("jpeg") << "/a/x.JPEG"
                              << "toolImgCompress";
        QTest::newRow("csv") << "/a/x.csv"
                             << "toolExcel";
        QTest::newRow("json") << "/a/x.json"
                              << "toolJsonFmt";
        QTest::newRow("text") << "/a/notes.txt"
                              << "";
    }
    void droppedFiles() {
        QFETCH(QString, path);
        QTEST(toolForDroppedFile(path), "tool");
    }

    // A key at the start, a key alone, a key inside the text and a tool word all lead to a
    // catalogue card; text matching nothing gets the AI subtitle and an empty key.
    void suggestionCards() {
        const auto& cat = builtInCatalogue();
        QCOMPARE(suggestionCard("entryGenTool: x", cat).key, QString("entryGenTool"));
        QCOMPARE(suggestionCard("entryGenPipe", cat).title, QString("生成流水线"));
        QCOMPARE(suggestionCard("用 toolOcr", cat).title, QString("OCR 识字"));
        QCOMPARE(suggestionCard("翻译", cat).key, QString("toolAiTranslate"));
        const SuggestionCard plain = suggestionCard("写一首诗", cat);
        QCOMPARE(plain.subtitle, QString("AI建议"));
        QVERIFY(plain.key.isEmpty());
    }

    // The catalogue holds 20 entries, the count the launcher's panel grid shows. An unknown key
    // comes back unchanged from both l10n and capsuleText, and capsuleText with no arguments fills
    // the number with 0 and the suffix with nothing.
    void texts() {
        QCOMPARE(builtInCatalogue().size(), 20);
        QCOMPARE(l10n("toolPdf2word"), QString("PDF转Word"));
        QCOMPARE(l10n("catAI"), QString("AI"));
        QCOMPARE(l10n("entryChat"), QString("entryChat"));
        QCOMPARE(l10n("msgListening"), QString("正在聆听..."));
        QCOMPARE(capsuleText("weatherRime"), QString("雾凇"));
        QCOMPARE(capsuleText("humidityDetail", {55, "，舒适"}), QString("湿度 55%，舒适"));
        QCOMPARE(capsuleText("humidityDetail"), QString("湿度 0%"));
        QCOMPARE(capsuleText("nope"), QString("nope"));
    }
};

// Only a core application is created, since every helper tested here is a plain function with no
// window or event loop of its own.
QTEST_GUILESS_MAIN(TstMiniRecords)
#include "tst_mini_records.moc"
