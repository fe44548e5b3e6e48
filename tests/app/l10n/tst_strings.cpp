#include "app/l10n/strings.h"

#include <QTest>
#include <memory>

using namespace ks;

class TstStrings : public QObject {
    Q_OBJECT
private slots:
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
        std::unique_ptr<S> s(SDelegate::load(code));
        QCOMPARE(s ? s->languageCode() : QString(), loaded);
        QCOMPARE(SDelegate::shouldReload(), false);
        QCOMPARE(SDelegate::canonicalLanguage("iw"), QString("he"));
    }

    void parameterisedChinese() {
        SZh s;
        QVERIFY(s.isZh());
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
        QCOMPARE(s.humidityDetail("40", "，东风"), QString("湿度 40%，东风"));
        QCOMPARE(s.addStepClickTool(), QString("添加步骤（点击工具添加到流程末尾）"));
        QCOMPARE(s.save(), QString("保存"));
        QCOMPARE(SEn().timesPerDay("3"), QString("3 times/day"));
    }

    void ofFallsBackToChinese() {
        QObject loose;
        QVERIFY(S::of(&loose).isZh());
    }
};

QTEST_GUILESS_MAIN(TstStrings)
#include "tst_strings.moc"
