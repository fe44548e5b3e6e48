/*
 * Drives the translate, write, sheet, document summary and vision AI tools against a fake backend
 * that is started fresh for each test. Each tool is built from context(), which wires in the rig's
 * client, a manual clock and a fake shell. The test then reads back the ai.chat requests the
 * backend recorded and compares the tool name, system prompt and user content. Replies are
 * controlled per test: respond sets a canned answer, respondWith computes one per call, and hold
 * plus reply lets a test answer a pending request by hand. Streaming is off unless a test turns it
 * on, and stream parts are pushed with notify.
 */
#include "ai_doc_summary_tool.h"
#include "ai_sheet_tool.h"
#include "ai_translate_tool.h"
#include "ai_vision_tool.h"
#include "ai_write_tool.h"
#include "app/core/settings/settings.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "vision_image.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

QVariantMap okReply(const QString& text) {
    return {{"ok", true}, {"result", QVariantMap{{"text", text}, {"model", "fake"}}}};
}

QString systemOf(const FakeBackend::Request& r) {
    return r.params.value("messages").toList().value(0).toMap().value("content").toString();
}

QVariant userOf(const FakeBackend::Request& r) {
    return r.params.value("messages").toList().value(1).toMap().value("content");
}

} // namespace

// Every AI tool's request for a table of inputs, its answers and errors, streaming, the
// long-document summary and the image, against the fake backend with time moved by hand.
class TstAiTools : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    // Timers handed to tools through context() fire only when a test advances this clock, as the
    // streaming test does with advanceTo.
    std::unique_ptr<test::ManualTimerSource> _clock;
    std::unique_ptr<platform::fake::FakeShell> _shell;
    // Created once for the whole test object, so all tests share the directory; visionRequests
    // rewrites tall.png for each data row.
    QTemporaryDir _files;

    // key selects the tool's identity, and input seeds its starting state; the translator reads a
    // "text" member from it.
    ToolScreenContext context(const QString& key, const QVariantMap& input = {}) {
        return ToolScreenContext{
            _rig->client,           *_clock, *_shell, key,  QStringLiteral("工具"),
            QStringLiteral("说明"), {},      {},      input};
    }
    QList<FakeBackend::Request> chats() const { return _rig->backend.requestsFor("ai.chat"); }
    // QTRY_VERIFY spins the event loop until the tool is idle. The count check then proves that
    // one run sent exactly one ai.chat request.
    template <class Tool> void runAndWait(Tool& tool) {
        const auto before = chats().size();
        tool.run();
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(chats().size(), before + 1);
    }

private slots:
    // A new started backend per test keeps recorded requests and canned replies from leaking
    // between tests. Streaming is switched off so requests carry no stream member, and every chat
    // answers "好的" unless a test overrides it.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
        _clock = std::make_unique<test::ManualTimerSource>();
        _shell = std::make_unique<platform::fake::FakeShell>();
        KSSettings::setAiStream(false);
        _rig->backend.respond("ai.chat", okReply("好的"));
    }
    // Tears down in the reverse order of creation in init.
    void cleanup() {
        _shell.reset();
        _clock.reset();
        _rig.reset();
    }

    // ---- the requests --------------------------------------------------------------------

    void translateRequest_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("prompt");
        // Every expected prompt is a fixed opening, then the source and target language names,
        // then this shared tail.
        const QString tail =
            "。只输出翻译结果，不要解释，不要加前缀。如果输入已经是目标语言，原样返回。";
        QTest::newRow("defaults") << "auto"
                                  << "en"
                                  << "你是一个翻译专家。将用户输入的文字从自动检测翻译为English" +
                                         tail;
        QTest::newRow("zh to ja") << "zh"
                                  << "ja"
                                  << "你是一个翻译专家。将用户输入的文字从中文翻译为日本語" + tail;
        // Unknown codes fall back separately: the source becomes 自动检测 and the target becomes 中文,
        // unlike the defaults row, whose target is English.
        QTest::newRow("unknown codes")
            << "xx"
            << "yy"
            << "你是一个翻译专家。将用户输入的文字从自动检测翻译为中文" + tail;
        QTest::newRow("arabic") << "ar"
                                << "de"
                                << "你是一个翻译专家。将用户输入的文字从العربية翻译为Deutsch" +
                                       tail;
    }
    void translateRequest() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, prompt);
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setSource(source);
        tool.setTarget(target);
        // The padded input is expected to arrive trimmed as the user message.
        tool.setInput("  你好，世界  ");
        runAndWait(tool);
        const FakeBackend::Request r = chats().last();
        QCOMPARE(r.params.value("tool").toString(), QString("AI翻译"));
        QCOMPARE(r.params.value("messages").toList().size(), 2);
        QCOMPARE(systemOf(r), prompt);
        QCOMPARE(userOf(r), QVariant(QString("你好，世界")));
        // With streaming off, the request has no stream member at all.
        QCOMPARE(r.params.contains("stream"), false);
        QCOMPARE(tool.result(), QString("好的"));
    }

    void writeRequest_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("names");
        QTest::newRow("defaults") << "professional"
                                  << "general"
                                  << "风格：专业。类型：通用";
        QTest::newRow("casual email") << "casual"
                                      << "email"
                                      << "风格：轻松。类型：邮件";
        QTest::newRow("academic report") << "academic"
                                         << "report"
                                         << "风格：学术。类型：报告";
        // Unknown style and type codes are expected to use the first entry of each list, 专业 and
        // 通用.
        QTest::newRow("unknown codes use the first") << "loud"
                                                     << "poem"
                                                     << "风格：专业。类型：通用";
    }
    void writeRequest() {
        QFETCH(QString, style);
        QFETCH(QString, type);
        QFETCH(QString, names);
        AiWriteTool tool(context("toolAiWrite"));
        tool.setStyle(style);
        tool.setType(type);
        // The trailing newline is expected to be stripped from the user message.
        tool.setInput("写一封项目延期通知邮件给客户\n");
        runAndWait(tool);
        const FakeBackend::Request r = chats().last();
        QCOMPARE(r.params.value("tool").toString(), QString("AI写作"));
        QCOMPARE(systemOf(r),
                 "你是一个专业写作助手。用户会提供写作需求，请根据需求撰写高质量内容。" + names +
                     "。只输出写作结果，不要解释。用中文输出。");
        QCOMPARE(userOf(r), QVariant(QString("写一封项目延期通知邮件给客户")));
    }

    void sheetRequest_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("insight") << "insight"
                                 << "对数据进行洞察分析，提取关键发现和规律。";
        QTest::newRow("trend") << "trend"
                               << "分析数据中的趋势和模式，指出变化方向。";
        QTest::newRow("suggest") << "suggest"
                                 << "基于数据给出具体的行动建议。";
        QTest::newRow("clean") << "clean"
                               << "识别数据中的异常、缺失、重复问题，给出清洗建议。";
        // An unknown mode falls back to the insight sentence.
        QTest::newRow("unknown") << "magic"
                                 << "对数据进行洞察分析，提取关键发现和规律。";
    }
    void sheetRequest() {
        QFETCH(QString, mode);
        QFETCH(QString, sentence);
        AiSheetTool tool(context("toolAiSheet"));
        tool.setMode(mode);
        tool.setInput("月份,销量\n1月,120\n2月,180");
        runAndWait(tool);
        const FakeBackend::Request r = chats().last();
        QCOMPARE(r.params.value("tool").toString(), QString("AI表格分析"));
        QCOMPARE(systemOf(r), "你是一个数据分析专家。用户会提供表格数据或描述分析需求。" +
                                  sentence + " 用中文输出，使用Markdown格式。");
        QCOMPARE(userOf(r), QVariant(QString("月份,销量\n1月,120\n2月,180")));
    }

    void sheetFileIsReadIntoTheInput() {
        QFile f(_files.filePath("sales.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte order mark and has a quoted field that contains a
        // comma. The expected input drops the mark, turns field separators into tabs, removes the
        // quotes while keeping the inner comma, and drops the final newline.
        f.write("\xEF\xBB\xBF月份,备注\n1月,\"涨, 明显\"\n");
        f.close();
        AiSheetTool tool(context("toolAiSheet"));
        tool.loadFile(f.fileName());
        // The file is read asynchronously, so the test polls until the input changes; loading must
        // be false by then.
        QTRY_COMPARE(tool.input(), QString("月份\t备注\n1月\t涨, 明显"));
        QVERIFY(!tool.loading());
    }

    void summaryShortTextIsOneRequest_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("summary") << "summary"
                                 << "对文档内容进行精准摘要，提取关键信息和核心观点。";
        QTest::newRow("keypoints") << "keypoints"
                                   << "提取文档的关键要点，用编号列表输出。";
        QTest::newRow("action") << "action"
                                << "提取文档中的行动项/待办事项，用编号列表输出。";
        QTest::newRow("tldr") << "tldr"
                              << "用一句话概括文档核心内容。";
        QTest::newRow("unknown") << "poem"
                                 << "对文档内容进行精准摘要，提取关键信息和核心观点。";
    }
    void summaryShortTextIsOneRequest() {
        QFETCH(QString, mode);
        QFETCH(QString, sentence);
        AiDocSummaryTool tool(context("toolDocSummary"));
        tool.setMode(mode);
        // Short text goes out as a single request, with its surrounding spaces trimmed.
        tool.setInput(" 会议纪要：下周一发布。 ");
        runAndWait(tool);
        const FakeBackend::Request r = chats().last();
        QCOMPARE(r.params.value("tool").toString(), QString("文档总结"));
        QCOMPARE(systemOf(r),
                 "你是一个文档总结专家。" + sentence + " 用中文输出。只输出总结结果，不要解释。");
        QCOMPARE(userOf(r), QVariant(QString("会议纪要：下周一发布。")));
    }

    void summaryOfAThreeChunkDocument() {
        // Three paragraphs, each nearly a whole chunk: three pieces, then one merge.
        QStringList paragraphs;
        // Each paragraph is a five-character header plus kChunkChars - 100 filler characters, so
        // it fits in one chunk; the document info is expected to announce 3 segments.
        for (int i = 1; i <= 3; ++i)
            paragraphs << QStringLiteral("第%1部分。").arg(i) +
                              QString(AiDocSummaryTool::kChunkChars - 100, QChar(u'文'));
        const QString file = _files.filePath("long.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(paragraphs.join("\n\n").toUtf8());
        f.close();

        int n = 0;
        QStringList progress;
        // Calls 1 to 3 answer 摘要1 to 摘要3 and the fourth answers 全文总结, so a result of 全文总结 shows
        // the merge request was sent last.
        _rig->backend.respondWith("ai.chat", [&](const FakeBackend::Request&) {
            ++n;
            return std::optional<QVariantMap>(
                okReply(n <= 3 ? QStringLiteral("摘要%1").arg(n) : QStringLiteral("全文总结")));
        });
        AiDocSummaryTool tool(context("toolDocSummary"));
        // stateChanged can fire several times for the same stage. Only non-empty progress texts
        // that differ from the last one recorded are kept, giving one entry per stage.
        connect(&tool, &AiToolBase::stateChanged, this, [&] {
            if (!tool.progress().isEmpty() &&
                (progress.isEmpty() || progress.last() != tool.progress()))
                progress << tool.progress();
        });
        tool.loadFile(file);
        QTRY_COMPARE(tool.documentName(), QString("long.txt"));
        QVERIFY(tool.documentInfo().endsWith("将分 3 段总结"));
        tool.run();
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.result(), QString("全文总结"));
        QCOMPARE(progress, (QStringList{"第 1/3 段", "第 2/3 段", "第 3/3 段", "合并各段总结"}));
        const QList<FakeBackend::Request> sent = chats();
        QCOMPARE(sent.size(), 4);
        // Each chunk request repeats the tool's own system prompt and prefixes the chunk with its
        // position, such as 第 2/3 段.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(systemOf(sent.at(i)), tool.systemPrompt());
            QCOMPARE(userOf(sent.at(i)).toString(),
                     QStringLiteral("以下是一份长文档的第 %1/3 段：\n\n").arg(i + 1) +
                         paragraphs.at(i));
        }
        // The merge request lists the chunk answers in order, under 【第 n 段】 headers, separated by
        // blank lines.
        QCOMPARE(userOf(sent.at(3)).toString(),
                 QString("以下是一份长文档各段的总结，请把它们合并为对整篇文档的一份结果：\n\n"
                         "【第 1 段】\n摘要1\n\n【第 2 段】\n摘要2\n\n【第 3 段】\n摘要3"));
    }

    void summaryStopsAtAFailingChunk() {
        int n = 0;
        // Only the second call fails; every other call succeeds with "段".
        _rig->backend.respondWith("ai.chat", [&](const FakeBackend::Request&) {
            ++n;
            return std::optional<QVariantMap>(
                n == 2 ? QVariantMap{{"ok", false}, {"error", "模型服务返回错误 HTTP 500"}}
                       : okReply("段"));
        });
        AiDocSummaryTool tool(context("toolDocSummary"));
        // 2 × kChunkChars + 10 characters make three chunks: two full ones and one of 10
        // characters. The second fails, so the third is never sent, giving two requests in all.
        // The backend's error is shown and progress is cleared.
        tool.setInput(QString(AiDocSummaryTool::kChunkChars * 2 + 10, QChar(u'字')));
        tool.run();
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(chats().size(), 2);
        QCOMPARE(tool.error(), QString("模型服务返回错误 HTTP 500"));
        QCOMPARE(tool.progress(), QString());
    }

    void summaryOfARealMultiPagePdf() {
        const QString file = _files.filePath("minutes.pdf");
        {
            QPdfWriter pdf(file);
            QPainter painter(&pdf);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(14);
            painter.setFont(font);
            painter.drawText(QPointF(400, 800), QStringLiteral("Budget approved for spring"));
            pdf.newPage();
            painter.drawText(QPointF(400, 800), QStringLiteral("Launch moves to May"));
        }
        _rig->backend.respond("ai.chat", okReply("预算通过，五月发布。"));
        AiDocSummaryTool tool(context("toolDocSummary"));
        // The path is passed as a file URL; the tool is expected to show the bare file name.
        tool.loadFile(QUrl::fromLocalFile(file).toString());
        QTRY_COMPARE(tool.documentName(), QString("minutes.pdf"));
        QVERIFY(tool.documentInfo().contains("2 页"));
        runAndWait(tool);
        const QString sent = userOf(chats().last()).toString();
        QVERIFY2(sent.contains("Budget approved for spring") &&
                     sent.contains("Launch moves to May"),
                 qPrintable(sent));
        // Text from page one must come before text from page two.
        QVERIFY(sent.indexOf("Budget") < sent.indexOf("Launch"));
        QCOMPARE(tool.result(), QString("预算通过，五月发布。"));
    }

    void summaryOfAnUnreadableFileNamesIt() {
        AiDocSummaryTool tool(context("toolDocSummary"));
        // A missing file sets an error naming it and leaves no document, and a later run is
        // expected to send nothing.
        tool.loadFile(_files.filePath("missing.docx"));
        QTRY_COMPARE(tool.error(), QString("无法读取“missing.docx”：文件不存在。"));
        QCOMPARE(tool.documentName(), QString());
        tool.run();
        QCOMPARE(chats().size(), 0);
    }

    // ---- vision --------------------------------------------------------------------------

    void imageIsDownscaledAndEncodedAsPng() {
        const QString file = _files.filePath("wide.jpg");
        // 3136×1000 is expected to come back as 1568×500: halved, so the longer side is 1568.
        QImage big(3136, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(big.save(file, "JPG"));
        const ai::EncodedImage e = ai::encodeImageForModel(file);
        QCOMPARE(e.error, QString());
        QCOMPARE(QSize(e.width, e.height), QSize(1568, 500));
        // The output is PNG even though the source was JPEG.
        QVERIFY(e.png.startsWith("\x89PNG"));
        QImage back;
        QVERIFY(back.loadFromData(e.png, "PNG"));
        QCOMPARE(back.size(), QSize(1568, 500));

        const QString small = _files.filePath("small.png");
        // A 200×300 image has both sides under 1568, so it keeps its size and its height stays
        // 300.
        QImage(200, 300, QImage::Format_ARGB32).save(small);
        QCOMPARE(ai::encodeImageForModel(small).height, 300);
    }

    void visionRequests_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QString>("text");
        // A whitespace-only question with an image is replaced by the default request to describe
        // the picture.
        QTest::newRow("image, no question") << "  " << true << "请描述这张图片的内容";
        QTest::newRow("image and question") << " 图里有几只猫？ " << true << "图里有几只猫？";
        // Without an image, the user content is a plain string rather than a list of parts.
        QTest::newRow("question, no image") << "天空是什么颜色？" << false << "天空是什么颜色？";
    }
    void visionRequests() {
        QFETCH(QString, question);
        QFETCH(bool, withImage);
        QFETCH(QString, text);
        const QString file = _files.filePath("tall.png");
        QImage img(800, 2000, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(file));
        AiVisionTool tool(context("toolAiVision"));
        if (withImage) {
            tool.loadImage(QUrl::fromLocalFile(file).toString());
            QVERIFY(tool.hasImage());
            // 800×2000 scales the longer side to 1568, and the width becomes 800 × 1568 / 2000 =
            // 627.2, which is shown as 627.
            QCOMPARE(tool.imageInfo(), QString("tall.png · 627×1568"));
        }
        tool.setInput(question);
        runAndWait(tool);
        const FakeBackend::Request r = chats().last();
        QCOMPARE(r.params.value("tool").toString(), QString("AI看图"));
        QCOMPARE(systemOf(r), QString("你是一个图像理解专家。用户会提供图片并提问，请详细分析图片内"
                                      "容并回答。用中文回答。"));
        const QVariant content = userOf(r);
        if (!withImage) {
            QCOMPARE(content, QVariant(text));
            return;
        }
        const QVariantList parts = content.toList();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).toMap(), (QVariantMap{{"type", "text"}, {"text", text}}));
        QCOMPARE(parts.at(1).toMap().value("type").toString(), QString("image_url"));
        const QString url = parts.at(1).toMap().value("image_url").toMap().value("url").toString();
        QVERIFY(url.startsWith("data:image/png;base64,"));
        QImage sent;
        // mid(22) skips the 22 characters of "data:image/png;base64," before decoding.
        QVERIFY(sent.loadFromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG"));
        QCOMPARE(sent.size(), QSize(627, 1568));
    }

    void visionWithNothingDoesNothingAndABadImageIsNamed() {
        AiVisionTool tool(context("toolAiVision"));
        // With neither an image nor a question, run is expected not to start.
        tool.run();
        QVERIFY(!tool.busy());
        const QString notImage = _files.filePath("notes.png");
        QFile f(notImage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text");
        f.close();
        // A text file with a .png name is rejected with an error that names the file; a later run
        // still sends nothing.
        tool.loadImage(notImage);
        QVERIFY(!tool.hasImage());
        QVERIFY2(tool.error().startsWith("无法读取“notes.png”：不是可读取的图片"),
                 qPrintable(tool.error()));
        tool.run();
        QCOMPARE(chats().size(), 0);
    }

    // ---- answers and errors --------------------------------------------------------------

    void serviceErrorsShowTheBackendsWords() {
        _rig->backend.respond(
            "ai.chat", {{"ok", false}, {"error", "未配置模型服务。请把设置项 ai_base_url 设为…"}});
        AiWriteTool write(context("toolAiWrite"));
        write.setInput("写诗");
        runAndWait(write);
        QCOMPARE(write.error(), QString("未配置模型服务。请把设置项 ai_base_url 设为…"));
        // When the error is a map, its message member is shown.
        _rig->backend.respond(
            "ai.chat",
            {{"ok", false}, {"error", QVariantMap{{"message", "模型服务返回错误 HTTP 401"}}}});
        runAndWait(write);
        QCOMPARE(write.error(), QString("模型服务返回错误 HTTP 401"));
        // With ok false and no error member, write shows 服务未就绪. The same reply is still set for
        // translate below, which instead shows the whole answer.
        _rig->backend.respond("ai.chat", {{"ok", false}});
        runAndWait(write);
        QCOMPARE(write.error(), QString("服务未就绪"));
        AiTranslateTool translate(context("toolAiTranslate"));
        translate.setInput("hi");
        runAndWait(translate);
        // Without an error member the whole answer is shown.
        QVERIFY2(translate.error().contains("\"ok\":false"), qPrintable(translate.error()));
    }

    void anEmptyReplyKeepsTheOldResult() {
        AiSheetTool tool(context("toolAiSheet"));
        tool.setInput("a,b");
        _rig->backend.respond("ai.chat", okReply("第一次分析"));
        runAndWait(tool);
        QCOMPARE(tool.result(), QString("第一次分析"));
        // An empty text counts as an error and keeps the previous result.
        _rig->backend.respond("ai.chat", okReply(""));
        runAndWait(tool);
        QCOMPARE(tool.error(), QString("AI返回为空"));
        QCOMPARE(tool.result(), QString("第一次分析"));
        // The next good answer clears the error.
        _rig->backend.respond("ai.chat", okReply("第二次"));
        runAndWait(tool);
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.result(), QString("第二次"));
    }

    void withoutABackendWriteAndTranslateSayWhatThePartsSay() {
        // With the backend stopped, both tools must fail on their own. The longer timeout allows
        // for that; write and translate report different texts.
        _rig->backend.stop();
        AiWriteTool write(context("toolAiWrite"));
        write.setInput("写诗");
        write.run();
        QTRY_VERIFY_WITH_TIMEOUT(!write.busy(), 15000);
        QCOMPARE(write.error(), QString("服务未就绪"));
        AiTranslateTool translate(context("toolAiTranslate"));
        translate.setInput("hi");
        translate.run();
        QTRY_VERIFY_WITH_TIMEOUT(!translate.busy(), 15000);
        QCOMPARE(translate.error(), QString("未知错误"));
    }

    void runTwiceQuicklySendsOneRequest() {
        // hold records requests without answering them. The second run comes while the tool is
        // busy and must send nothing, and the 100 ms wait confirms no late second request follows.
        _rig->backend.hold("ai.chat");
        AiWriteTool tool(context("toolAiWrite"));
        tool.setInput("写");
        tool.run();
        tool.run();
        QTRY_COMPARE(chats().size(), 1);
        QTest::qWait(100);
        QCOMPARE(chats().size(), 1);
        QVERIFY(tool.busy());
        _rig->backend.reply(chats().first(), okReply("完成"));
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(tool.result(), QString("完成"));
    }

    // ---- translator extras ---------------------------------------------------------------

    void swapExchangesLanguagesAndTexts() {
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setInput("你好");
        _rig->backend.respond("ai.chat", okReply("Hello"));
        runAndWait(tool);
        // Swapping exchanges the languages (auto/en becomes en/auto) and the texts, and the prompt
        // is rebuilt from the new pair.
        tool.swap();
        QCOMPARE(tool.source(), QString("en"));
        QCOMPARE(tool.target(), QString("auto"));
        QCOMPARE(tool.input(), QString("Hello"));
        QCOMPARE(tool.result(), QString("你好"));
        QCOMPARE(tool.systemPrompt(),
                 QString("你是一个翻译专家。将用户输入的文字从English翻译为自动检测。只输出翻译结果"
                         "，不要解释，不要加前缀。如果输入已经是目标语言，原样返回。"));
    }

    void emptyInputClearsTheTranslation() {
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setInput("猫");
        _rig->backend.respond("ai.chat", okReply("cat"));
        runAndWait(tool);
        // Clearing the input clears the result without any request. A whitespace-only run also
        // sends nothing, so the count stays at 1.
        tool.setInput("");
        QCOMPARE(tool.result(), QString());
        tool.setInput("   ");
        tool.run();
        QCOMPARE(chats().size(), 1);
    }

    void translatorStartsWithTheTextHandedOver() {
        AiTranslateTool tool(
            context("toolAiTranslate", {{"text", "青梭本地工作台\nKestrova 2026"}}));
        QCOMPARE(tool.input(), QString("青梭本地工作台\nKestrova 2026"));
        // A non-string text value such as 42 is ignored, and the input stays empty.
        AiTranslateTool plain(context("toolAiTranslate", {{"text", 42}}));
        QCOMPARE(plain.input(), QString());
    }

    void copyPutsTheResultOnTheClipboard() {
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setInput("猫");
        _rig->backend.respond("ai.chat", okReply("cat"));
        runAndWait(tool);
        tool.copyResult();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("cat"));
        // Besides the clipboard text, the copier is expected to record that a copy happened.
        QVERIFY(tool.copier()->copied());
    }

    // ---- streaming -----------------------------------------------------------------------

    void streamedPartsFillTheOutputAndALaterRequestTakesOver() {
        // Streaming is turned on, and hold keeps the reply pending so that stream parts arrive
        // while the tool is still busy.
        KSSettings::setAiStream(true);
        _rig->backend.hold("ai.chat");
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setInput("早上好");
        tool.run();
        QTRY_COMPARE(chats().size(), 1);
        const FakeBackend::Request first = chats().first();
        QCOMPARE(first.params.value("stream"), QVariant(true));
        const QString id = first.params.value("request_id").toString();
        QVERIFY(!id.isEmpty());
        _rig->backend.notify("ai.stream",
                             QVariantMap{{"request_id", id}, {"delta", "Good "}, {"done", false}});
        // The first part for the matching request id shows straight away.
        QTRY_COMPARE(tool.streamText(), QString("Good "));
        // A part for another request id must not reach this tool.
        _rig->backend.notify(
            "ai.stream", QVariantMap{{"request_id", "other"}, {"delta", "XX"}, {"done", false}});
        _rig->backend.notify("ai.stream",
                             QVariantMap{{"request_id", id}, {"delta", "morning"}, {"done", true}});
        // The final part is flushed on a timer from the manual clock; advancing it by kFlushMs
        // makes the full text appear.
        QTRY_VERIFY(_clock->pendingCount() > 0);
        _clock->advanceTo(_clock->now() + AnswerStream::kFlushMs);
        QTRY_COMPARE(tool.streamText(), QString("Good morning"));
        // Once the reply arrives, the result takes the final text and the stream text is cleared.
        _rig->backend.reply(first, okReply("Good morning"));
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(tool.result(), QString("Good morning"));
        QCOMPARE(tool.streamText(), QString());

        // The next request streams under a new id; the old one's late parts show nowhere.
        tool.setInput("晚安");
        tool.run();
        QTRY_COMPARE(chats().size(), 2);
        const FakeBackend::Request second = chats().last();
        const QString id2 = second.params.value("request_id").toString();
        // Each request streams under a new id.
        QVERIFY(id2 != id);
        _rig->backend.notify("ai.stream",
                             QVariantMap{{"request_id", id}, {"delta", "late"}, {"done", false}});
        _rig->backend.notify(
            "ai.stream", QVariantMap{{"request_id", id2}, {"delta", "Good night"}, {"done", true}});
        QTRY_COMPARE(tool.streamText(), QString("Good night"));
        // A backend that streamed but answered without text: the parts are the answer.
        _rig->backend.reply(second, {{"ok", true}, {"result", QVariantMap{}}});
        QTRY_VERIFY(!tool.busy());
        QCOMPARE(tool.result(), QString("Good night"));
    }
};

// Creates an application object with GUI support, which the clipboard and PDF painting tests rely
// on.
QTEST_MAIN(TstAiTools)
#include "tst_ai_tools.moc"
