/*
 * Checks the text catalogue. SDelegate picks a language by code, SZh and SEn supply the texts, and
 * S exposes plain texts as Qt properties and texts with parameters as invokable methods, so the
 * meta-object checks see exactly what QML sees. S::text looks a text up by table and key, and the
 * tests hold it to the same values the properties return. The helpers from qml_scan strip comments
 * from QML views and launcher sources, then report each line that still contains a Chinese,
 * Japanese or Korean character. The tests also check that every texts.name read in QML exists on
 * S.
 */
#include "app/l10n/strings.h"
#include "qml_scan.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QTest>
#include <memory>

using namespace ks;

// Lets TextTable be used as a QTest data column in lookupByKey.
Q_DECLARE_METATYPE(ks::TextTable)

class TstStrings : public QObject {
    Q_OBJECT
private slots:
    // Codes are matched case-insensitively, so "ZH" loads zh. An unsupported code loads nothing,
    // which the empty loaded column expresses. canonicalLanguage maps "iw" to "he", but "he"
    // itself is not supported.
    void delegate_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("zh") << "zh" << true << "zh";
        QTest::newRow("en") << "en" << true << "en";
        QTest::newRow("upper") << "ZH" << true << "zh";
        QTest::newRow("fr") << "fr" << false << "";
        QTest::newRow("iw is he") << "iw" << false << "";
        QTest::newRow("he") << "he" << false << "";
    }
    void delegate() {
        QFETCH(QString, code);
        QFETCH(bool, supported);
        QFETCH(QString, loaded);
        QCOMPARE(SDelegate::isSupported(code), supported);
        // load returns an owned object, or null for an unsupported code, which is why the
        // comparison falls back to an empty QString.
        std::unique_ptr<S> s(SDelegate::load(code));
        QCOMPARE(s ? s->languageCode() : QString(), loaded);
        QCOMPARE(SDelegate::shouldReload(), false);
        QCOMPARE(SDelegate::canonicalLanguage("iw"), QString("he"));
    }

    void parameterisedChinese() {
        SZh s;
        QVERIFY(s.isZh());
        // Arguments are inserted verbatim, next to full-width Chinese punctuation and 「」 quotes.
        QCOMPARE(s.timesPerDay("3"), QString("3 次/天"));
        QCOMPARE(s.executeQuery("a"), QString("执行：a"));
        QCOMPARE(s.createPipelineQuery("a"), QString("创建流水线：a"));
        QCOMPARE(s.generateNamePattern("a", "b"), QString("生成「a」b"));
        QCOMPARE(s.errorWithMsg("x"), QString("错误: x"));
        QCOMPARE(s.durationSecs("1.5"), QString("耗时 1.5s"));
        QCOMPARE(s.systemPromptExpert("法律", "请回答"), QString("你是法律领域专家，请回答"));
        QCOMPARE(s.placeholderToolNeed("ffmpeg"), QString("需要 ffmpeg 支持"));
        QCOMPARE(s.genFailedWithErr("e"), QString("生成失败：e"));
        QCOMPARE(s.toolGeneratedOk2("t"), QString("工具「t」已生成"));
        QCOMPARE(s.toolGeneratedWithPath("t", "/p"),
                 QString("工具「t」已生成\nHTML: /p\n自动验证与冒烟测试已通过"));
        QCOMPARE(s.pipelineExecFailed("e"), QString("流水线执行失败：e"));
        QCOMPARE(s.pipelineDagReady("d1", "a→b"),
                 QString("流水线 DAG 已生成并保存（DAG d1）：\n\n步骤：a→b"));
        QCOMPARE(s.pipelineExecutedOk("r"), QString("流水线执行成功：\nr"));
        // The second argument is appended as given, including its leading full-width comma.
        QCOMPARE(s.humidityDetail("40", "，东风"), QString("湿度 40%，东风"));
        QCOMPARE(s.addStepClickTool(), QString("添加步骤（点击工具添加到流程末尾）"));
        QCOMPARE(s.save(), QString("保存"));
        QCOMPARE(SEn().timesPerDay("3"), QString("3 times/day"));
    }

    // Every text exists in both languages: each plain text (a property, as QML sees it) and
    // each text with parameters (an invokable function) gives a non-empty text in each.
    void everyTextInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void everyTextInBothLanguages() {
        QFETCH(QString, language);
        std::unique_ptr<S> s(SDelegate::load(language));
        const QMetaObject& meta = S::staticMetaObject;
        int plain = 0;
        // Starting at propertyOffset skips QObject's own properties such as objectName. Only
        // QString properties count as plain texts.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (property.metaType().id() != QMetaType::QString)
                continue;
            ++plain;
            QVERIFY2(!property.read(s.get()).toString().isEmpty(), property.name());
        }
        int withParameters = 0;
        // Starting at methodOffset skips QObject's methods, and only invokables
        // (QMetaMethod::Method) count, not signals or slots. Each is called with "a" for one or
        // two parameters. Any other parameter count leaves called false and fails the check.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Method)
                continue;
            ++withParameters;
            QCOMPARE(method.returnMetaType().id(), int(QMetaType::QString));
            QString text;
            const QString a = QStringLiteral("a");
            bool called = false;
            if (method.parameterCount() == 1)
                called = method.invoke(s.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, text),
                                       Q_ARG(QString, a));
            else if (method.parameterCount() == 2)
                called = method.invoke(s.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, text),
                                       Q_ARG(QString, a), Q_ARG(QString, a));
            QVERIFY2(called, method.methodSignature().constData());
            QVERIFY2(!text.isEmpty(), method.methodSignature().constData());
        }
        // The number of texts with parameters is fixed at 16, so adding or removing one means
        // updating this count.
        QCOMPARE(withParameters, 16);
        // Every key of every table is a property, so QML reads the same text C++ does.
        int keys = 0;
        // Every key of each table must be a property whose value equals text(table, key). The
        // total number of keys must also equal the number of QString properties.
        for (TextTable table : {TextTable::Launcher, TextTable::Capsule, TextTable::Weather,
                                TextTable::Screens, TextTable::Chat, TextTable::Tray}) {
            for (const QString& key : S::keys(table)) {
                ++keys;
                const int index = meta.indexOfProperty(qPrintable(key));
                QVERIFY2(index >= 0, qPrintable(key));
                QCOMPARE(meta.property(index).read(s.get()).toString(), s->text(table, key));
            }
        }
        QCOMPARE(keys, plain);
    }

    // A lookup by name stays inside its table and answers an unknown key with the key.
    void lookupByKey_data() {
        QTest::addColumn<TextTable>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // Each row gives the expected Chinese and English text. In the "other table" row, save
        // belongs to Screens, so looking it up in Capsule returns the key itself, as an unknown
        // key does in both languages.
        QTest::newRow("launcher") << TextTable::Launcher << "toolPdf2word"
                                  << "PDF转Word"
                                  << "PDF to Word";
        QTest::newRow("capsule") << TextTable::Capsule << "capsuleNewMessage"
                                 << "新消息"
                                 << "New Message";
        QTest::newRow("weather") << TextTable::Weather << "cityBeijing"
                                 << "北京"
                                 << "Beijing";
        QTest::newRow("screens") << TextTable::Screens << "save"
                                 << "保存"
                                 << "Save";
        QTest::newRow("chat") << TextTable::Chat << "vmToolOpened"
                              << "已为您打开工具："
                              << "Opened tool for you: ";
        QTest::newRow("tray") << TextTable::Tray << "trayTooltip"
                              << "青梭 Kestrova - 本地智能工作台"
                              << "Kestrova - Local Smart Workbench";
        QTest::newRow("other table") << TextTable::Capsule << "save"
                                     << "save"
                                     << "save";
        QTest::newRow("unknown") << TextTable::Launcher << "entryChat"
                                 << "entryChat"
                                 << "entryChat";
    }
    void lookupByKey() {
        QFETCH(TextTable, table);
        QFETCH(QString, key);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QCOMPARE(S::chinese().text(table, key), zh);
        QCOMPARE(S::english().text(table, key), en);
    }

    // The screens' texts as the screens quote them.
    void screenTexts() {
        // Both are references to instances that S provides, so nothing here is loaded or freed.
        const S& zh = S::chinese();
        const S& en = S::english();
        QCOMPARE(zh.splashTitle(), QString("青梭 KESTROVA"));
        QCOMPARE(en.splashTitle(), QString("KESTROVA"));
        QCOMPARE(zh.splashTagline(), QString("本地执行 · 数据不出域"));
        QCOMPARE(en.splashTagline(), QString("Local execution · Data stays local"));
        // The Chinese table's splashDismiss is the English phrase.
        QCOMPARE(zh.splashDismiss(), QString("Dismiss splash"));
        QCOMPARE(zh.pageLoadFailed(), QString("页面加载异常"));
        QCOMPARE(zh.retry(), QString("重试"));
        QCOMPARE(zh.launcherSearchHint(), QString("搜索工具 / 输入网址 / 拖入文件"));
        QCOMPARE(zh.toolLoading(), QString("正在加载工具..."));
        QCOMPARE(zh.categoryHasNoTools(), QString("该分类暂无工具"));
        QCOMPARE(zh.entryAllTools(), QString("全部工具"));
        QCOMPARE(zh.msgVoiceRecog(), QString("语音识别"));
        QCOMPARE(zh.clickToolToAddStep(), QString("点击工具添加步骤"));
        QCOMPARE(zh.pipelineNameHint(), QString("输入流水线名称"));
        QCOMPARE(zh.clear(), QString("清空"));
        QCOMPARE(zh.workflowEditor(), QString("工作流编辑"));
        QCOMPARE(zh.launcherFilesLive(), QString("本地文件 · 实时扫描"));
        QCOMPARE(zh.launcherSearching(), QString("正在搜索本地文件…"));
        QCOMPARE(zh.launcherNoMatch(), QString("没有找到匹配项"));
        QCOMPARE(zh.panelPinned(), QString("最近使用工具"));
        QCOMPARE(zh.voiceNothingHeard(), QString("未识别到语音内容"));
    }

    // The views take every text from the catalogue: no Chinese, Japanese or Korean character
    // outside a comment.
    void qmlHasNoLiteralTexts_data() {
        QTest::addColumn<QString>("file");
        const QStringList files = test::scannedQmlFiles();
        // Requiring at least 10 files keeps an empty or broken scan from passing with no rows.
        QVERIFY(files.size() >= 10);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void qmlHasNoLiteralTexts() {
        QFETCH(QString, file);
        const QString source = test::readQml(file);
        QVERIFY(!source.isEmpty());
        // Comments are stripped first, and then each line that still holds a matching character is
        // reported.
        const QStringList found =
            test::matchesByLine(test::withoutComments(source), test::cjkPattern());
        QVERIFY2(found.isEmpty(), qPrintable(file + ":\n" + found.join(u'\n')));
    }

    // The launcher's C++ parts take their texts from the catalogue too. The one exception is
    // what the launcher recognises in typed text: the user's own words, matched as written.
    void launcherCodeHasNoLiteralTexts_data() {
        QTest::addColumn<QString>("file");
        // KS_LAUNCHER_SOURCE_DIR gives the launcher source directory. Files named
        // mini_intent_patterns.* are left out because they hold the typed-text patterns.
        const QDir dir(QStringLiteral(KS_LAUNCHER_SOURCE_DIR));
        const QStringList files = dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                                                QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString& f : files)
            if (!f.startsWith(QLatin1String("mini_intent_patterns.")))
                QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void launcherCodeHasNoLiteralTexts() {
        QFETCH(QString, file);
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QStringList found = test::matchesByLine(
            test::withoutComments(QString::fromUtf8(source.readAll())), test::cjkPattern());
        QVERIFY2(found.isEmpty(), qPrintable(file + ":\n" + found.join(u'\n')));
    }

    // What the views read from the catalogue exists in it.
    void qmlReadsOnlyKnownTexts() {
        // Collects every identifier written after "texts." in the comment-stripped views. The
        // entryAllTools check proves the scan actually found uses.
        static const QRegularExpression use(QStringLiteral("\\btexts\\.(\\w+)"));
        QSet<QString> used;
        for (const QString& file : test::scannedQmlFiles()) {
            const QString code = test::withoutComments(test::readQml(file));
            for (const QRegularExpressionMatch& m : use.globalMatch(code))
                used << m.captured(1);
        }
        QVERIFY(used.contains("entryAllTools"));
        const QMetaObject& meta = S::staticMetaObject;
        for (const QString& name : used) {
            // A name counts as known if it is a property or the name of any method, including
            // inherited ones, since the method loop starts at 0.
            bool known = meta.indexOfProperty(qPrintable(name)) >= 0;
            for (int i = 0; !known && i < meta.methodCount(); ++i)
                known = meta.method(i).name() == name.toLatin1();
            QVERIFY2(known, qPrintable("texts." + name));
        }
    }

    // The check sees literal text wherever it is, and only there.
    void literalTextCheck_data() {
        // lines is the number of lines expected to hold a matched character. The escaped-quote row
        // checks that // inside a string is not taken as a comment, and the block-comment row
        // spans two lines yet expects 0.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("lines");
        QTest::newRow("string") << "Text { text: \"重试\" }" << 1;
        QTest::newRow("single quotes") << "Text { text: '重试' }" << 1;
        QTest::newRow("full-width punctuation") << "Text { text: \"a：b\" }" << 1;
        QTest::newRow("line comment") << "Item {} // 重试" << 0;
        QTest::newRow("block comment") << "/* 重试\n 重试 */ Item {}" << 0;
        QTest::newRow("after a comment") << "/* x */ Text { text: \"重试\" }" << 1;
        QTest::newRow("slashes in a string") << "Text { text: \"a//b\" + \"重试\" }" << 1;
        QTest::newRow("escaped quote") << "Text { text: \"\\\"// \" + \"重试\" }" << 1;
        QTest::newRow("catalogue") << "Text { text: texts.retry }" << 0;
        QTest::newRow("latin") << "Text { text: \"KESTROVA · v6\" }" << 0;
    }
    void literalTextCheck() {
        QFETCH(QString, source);
        QFETCH(int, lines);
        QCOMPARE(test::matchesByLine(test::withoutComments(source), test::cjkPattern()).size(),
                 lines);
    }

    void ofFallsBackToChinese() {
        QObject loose;
        // For a bare QObject with nothing set on it, S::of answers with the Chinese texts.
        QVERIFY(S::of(&loose).isZh());
        QVERIFY(S::chinese().isZh());
        QVERIFY(!S::english().isZh());
    }
};

QTEST_GUILESS_MAIN(TstStrings)
#include "tst_strings.moc"
