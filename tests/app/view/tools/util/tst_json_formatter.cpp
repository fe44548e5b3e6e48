/*
 * Tests the JSON formatter at two levels: the pure jsontext functions (reformat for pretty and
 * compact text with error positions, tokenize and colouredLine for highlighting) and the
 * JsonFormatterTool screen object that runs them. The tool is driven through setInput, then format
 * or compress, and its busy flag must drop before result, error and lines are read, which the run
 * helper waits for. Each tool gets a context with the screen key toolJsonFmt over the shared
 * backend rig, manual clock and fake shell.
 */
#include "json_formatter_tool.h"
#include "json_text.h"
#include "json_tokens.h"
#include "platform/fake/fake_shell.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace ks;

// The JSON formatter: what it writes, where it says a broken input breaks, and that a large
// input is formatted off the UI thread.
class TstJsonFormatter : public QObject {
    Q_OBJECT

    test::BackendRig _rig;
    test::ManualTimerSource _clock;
    platform::fake::FakeShell _shell;

    // Fills the context with the rig's client, the clock, the shell and the screen key, leaving
    // the remaining five fields value-initialised.
    ToolScreenContext context() {
        return ToolScreenContext{_rig.client, _clock, _shell, QStringLiteral("toolJsonFmt"), {}, {},
                                 {},          {},     {}};
    }

    // Starts compress or format, then spins the event loop until busy clears, for at most 20
    // seconds; on timeout it returns a marker string so the QCOMPARE that follows fails with a
    // readable value instead of comparing a half-finished result.
    static QString run(JsonFormatterTool& tool, bool compact) {
        compact ? tool.compress() : tool.format();
        if (!QTest::qWaitFor([&] { return !tool.busy(); }, 20000))
            return QStringLiteral("<still busy>");
        return tool.result();
    }

private slots:
    // Columns are 1-based and count characters: in "{\"a\":1,}" the closing brace is the 8th
    // character, so the error points where the missing member should be rather than at the comma.
    // End-of-input errors point one past the last character, as with "[\"abc" at column 6 and the
    // unclosed object at column 10.
    void brokenInputsSayLineAndColumn_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reason");
        QTest::newRow("trailing comma in object")
            << QByteArray("{\"a\":1,}") << 1 << 8 << QString("此处缺少成员或值（可能多了逗号）");
        QTest::newRow("trailing comma in array")
            << QByteArray("[1,2,]") << 1 << 6 << QString("此处缺少成员或值（可能多了逗号）");
        QTest::newRow("missing colon")
            << QByteArray("{\"a\" 1}") << 1 << 6 << QString("成员名后缺少冒号");
        QTest::newRow("missing comma")
            << QByteArray("[1 2]") << 1 << 4 << QString("缺少分隔的逗号");
        QTest::newRow("bad literal") << QByteArray("{\"a\":tru}") << 1 << 6 << QString("无效的值");
        QTest::newRow("missing value on a later line")
            << QByteArray("{\n  \"a\": 1,\n  \"b\": \n}") << 4 << 1
            << QString("此处缺少成员或值（可能多了逗号）");
        QTest::newRow("unterminated string")
            << QByteArray("[\"abc") << 1 << 6 << QString("字符串没有结束（缺少 \"）");
        QTest::newRow("content after the value")
            << QByteArray("[1,2]]") << 1 << 6 << QString("值之后有多余的内容");
        QTest::newRow("two values") << QByteArray("1 2") << 1 << 3 << QString("值之后有多余的内容");
        // 名 and 字 are one column each although each is three UTF-8 bytes, so x lands at column 8
        // rather than at byte 12.
        QTest::newRow("columns count characters")
            << QByteArray("{\"名字\": x}") << 1 << 8 << QString("无效的数字");
        QTest::newRow("unclosed object") << QByteArray("{\"a\": [1]") << 1 << 10
                                         << QString("对象没有正确结束（缺少 } 或多了逗号）");
    }
    void brokenInputsSayLineAndColumn() {
        QFETCH(QByteArray, input);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reason);
        // Only the pure function is used here, so no tool, thread or wait is involved; false
        // selects pretty output, though only the failure fields are checked.
        const jsontext::Outcome outcome = jsontext::reformat(input, false);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.failure.line, line);
        QCOMPARE(outcome.failure.column, column);
        QCOMPARE(outcome.failure.reasonZh, reason);
    }

    void formatsFromTheParsedValue_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("pretty");
        QTest::addColumn<QByteArray>("compact");
        QTest::newRow("order kept, duplicate keeps first place and last value")
            << QByteArray("{\"z\":1,\"a\":{\"y\":[],\"x\":{}},\"z\":2}")
            << QByteArray("{\n  \"z\": 2,\n  \"a\": {\n    \"y\": [],\n    \"x\": {}\n  }\n}")
            << QByteArray("{\"z\":2,\"a\":{\"y\":[],\"x\":{}}}");
        QTest::newRow("numbers")
            << QByteArray("[10, -0, 1.50, 1e2, 0.1, 123456789012345678901234]")
            << QByteArray("[\n  10,\n  -0,\n  1.5,\n  100,\n  0.1,\n  123456789012345678901234\n]")
            << QByteArray("[10,-0,1.5,100,0.1,123456789012345678901234]");
        QTest::newRow("strings re-escaped")
            << QByteArray("[\"\\u0041\\/\\\"\\\\\", \"\\n\\t\", \"中文\\ud83d\\ude00\"]")
            << QByteArray("[\n  \"A/\\\"\\\\\",\n  \"\\n\\t\",\n  \"中文😀\"\n]")
            << QByteArray("[\"A/\\\"\\\\\",\"\\n\\t\",\"中文😀\"]");
        // Whitespace around a top-level scalar is dropped and the scalar is printed alone.
        QTest::newRow("lone scalar")
            << QByteArray("  true ") << QByteArray("true") << QByteArray("true");
        QTest::newRow("nested arrays")
            << QByteArray("[[1],[]]") << QByteArray("[\n  [\n    1\n  ],\n  []\n]")
            << QByteArray("[[1],[]]");
    }
    void formatsFromTheParsedValue() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, pretty);
        QFETCH(QByteArray, compact);
        const jsontext::Outcome p = jsontext::reformat(input, false);
        QVERIFY(p.ok);
        QCOMPARE(p.text, pretty);
        const jsontext::Outcome c = jsontext::reformat(input, true);
        QVERIFY(c.ok);
        QCOMPARE(c.text, compact);
        // Formatting the compact text and compressing that again changes nothing.
        QCOMPARE(jsontext::reformat(jsontext::reformat(c.text, false).text, true).text, compact);
    }

    // Whitespace-only input counts as empty: compress returns without going busy or setting an
    // error, while format reports the ask-for-JSON message and leaves no result.
    void emptyInputAsksForJsonAndCompressDoesNothing() {
        JsonFormatterTool tool(context());
        tool.setInput(QStringLiteral("   \n"));
        tool.compress();
        QVERIFY(!tool.busy());
        QCOMPARE(tool.error(), QString());
        tool.format();
        QCOMPARE(tool.error(), QStringLiteral("请输入JSON"));
        QVERIFY(!tool.hasResult());
    }

    void errorClearsThePreviousResultAndCopyCopiesIt() {
        JsonFormatterTool tool(context());
        tool.setInput(QStringLiteral("{\"a\":[1,true,null]}"));
        QCOMPARE(run(tool, false),
                 QStringLiteral("{\n  \"a\": [\n    1,\n    true,\n    null\n  ]\n}"));
        // The pretty output has 7 lines and lines() indexes them from 0, so line(1) is the "a"
        // member line.
        QCOMPARE(tool.lines()->count(), 7);
        QCOMPARE(tool.lines()->line(1).toString(), QStringLiteral("  \"a\": ["));
        // Copying writes the result to the system clipboard and raises the copier's copied flag.
        tool.copyResult();
        QCOMPARE(QGuiApplication::clipboard()->text(), tool.result());
        QVERIFY(tool.copier()->copied());
        tool.setInput(QStringLiteral("{\"a\":1,}"));
        QCOMPARE(run(tool, false), QString());
        QCOMPARE(
            tool.error(),
            QStringLiteral("JSON格式错误：第 1 行，第 8 列：此处缺少成员或值（可能多了逗号）"));
        QCOMPARE(tool.lines()->count(), 0);
        // clear resets the error and the input together.
        tool.clear();
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.input(), QString());
    }

    void largeInputFormatsOffTheUiThread() {
        // About 10 MB of records.
        QByteArray big = "[";
        const QByteArray record =
            "{\"id\":123456,\"name\":\"a fairly ordinary record "
            "name\",\"tags\":[\"x\",\"y\",\"z\"],\"score\":0.25,\"ok\":true},";
        // The 97-byte record is repeated until the buffer reaches 10 MiB, about 108 000 records;
        // chop then removes the last trailing comma so the array is valid. Pretty-printed, each
        // record spans 11 lines, roughly 1.19 million in all, hence the check for more than one
        // million.
        while (big.size() < 10 * 1024 * 1024)
            big += record;
        big.chop(1);
        big += ']';
        JsonFormatterTool tool(context());
        tool.setInput(QString::fromUtf8(big));
        // The spy is attached before format so it sees both transitions, busy going true and then
        // false, hence exactly 2 signals.
        QSignalSpy busy(&tool, &JsonFormatterTool::busyChanged);
        tool.format();
        // The call returns while the work runs; the window keeps drawing meanwhile.
        QVERIFY(tool.busy());
        // The long wait allows for real work; what matters is that busy was already true right
        // after format returned.
        QVERIFY(QTest::qWaitFor([&] { return !tool.busy(); }, 120000));
        QCOMPARE(busy.count(), 2);
        QCOMPARE(tool.error(), QString());
        QVERIFY(tool.result().startsWith(QStringLiteral("[\n  {\n    \"id\": 123456,\n")));
        QVERIFY(tool.lines()->count() > 1000000);
    }

    // The second string "a\\" ends in an escaped backslash, so the quote after it does close the
    // string, while the \" pairs in the first string must not end it early; eight tokens result.
    void escapedQuotesStayInsideOneStringToken() {
        const QString line = QStringLiteral("  \"say \\\"hi\\\"\": \"a\\\\\", 12");
        const QList<jsontext::Token> tokens = jsontext::tokenize(line);
        QList<jsontext::TokenType> types;
        for (const jsontext::Token& t : tokens)
            types << t.type;
        using T = jsontext::TokenType;
        QCOMPARE(types, (QList<T>{T::Whitespace, T::String, T::Punctuation, T::Whitespace,
                                  T::String, T::Punctuation, T::Whitespace, T::Number}));
        QCOMPARE(line.mid(tokens[1].start, tokens[1].length), QStringLiteral("\"say \\\"hi\\\"\""));
        // Quotes inside the highlighted text are HTML-escaped as &quot;, and the whole string,
        // escapes included, is wrapped in one colour span.
        QVERIFY(jsontext::colouredLine(line).contains(QStringLiteral(
            "<span style=\"color:#6A9955\">&quot;say \\&quot;hi\\&quot;&quot;</span>")));
    }
};

QTEST_MAIN(TstJsonFormatter)
#include "tst_json_formatter.moc"
