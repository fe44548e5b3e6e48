/*
 * Checks the clipboard history end to end: how clipKindOf classifies text, how ClipboardHistory
 * records, trims, writes and reloads its JSON file, how ClipboardWatcher feeds it from the
 * application clipboard, and how clipMatches results become launcher rows. initTestCase points
 * LOCALAPPDATA into a temporary directory before the settings object is built. Each test gets its
 * own history file from freshFile, so no test sees another's entries.
 */
#include "app/core/clipboard/clip_search.h"
#include "app/core/clipboard/clipboard_history.h"
#include "app/core/clipboard/clipboard_watcher.h"
#include "app/core/settings/settings.h"
#include "app/view/mini/launcher_results_model.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

// The clipboard history: what it keeps and writes, what the watcher records from the real
// clipboard with no screen open, and what the launcher lists from it.
class TstClipboardHistory : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Holds the LOCALAPPDATA override that initTestCase sets.
    test::ScopedEnv _env;
    // Built in initTestCase only after the override is in place.
    std::unique_ptr<test::OwnSettings> _settings;
    int _fileNo = 0;

    // The counter gives every call a new subdirectory: the first call yields
    // h1/clipboard_history.json, the next h2/clipboard_history.json.
    QString freshFile() {
        return _dir.filePath(QStringLiteral("h%1/clipboard_history.json").arg(++_fileNo));
    }
    // A file that cannot be opened gives an empty array, and so does a file whose JSON is not a
    // list.
    static QJsonArray readFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }
    // Texts in the order entries() keeps them, newest first.
    static QStringList texts(const ClipboardHistory& h) {
        QStringList out;
        for (const ClipEntry& e : h.entries())
            out << e.text;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        _env.set("LOCALAPPDATA", _dir.filePath(QStringLiteral("local")));
        _settings = std::make_unique<test::OwnSettings>();
    }

    void kinds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::addColumn<bool>("code");
        QTest::newRow("https") << QString("https://example.com/a") << true << false;
        QTest::newRow("http with braces") << QString("http://x/{id}") << true << true;
        QTest::newRow("import") << QString("import os\nprint(1)") << false << true;
        QTest::newRow("braces") << QString("if (a) { b(); }") << false << true;
        QTest::newRow("one brace") << QString("a { b") << false << false;
        QTest::newRow("plain") << QString("买牛奶") << false << false;
        QTest::newRow("address not at the start") << QString("see https://x") << false << false;
    }
    void kinds() {
        QFETCH(QString, text);
        QFETCH(bool, url);
        QFETCH(bool, code);
        const ClipKind kind = clipKindOf(text);
        QCOMPARE(kind.url, url);
        QCOMPARE(kind.code, code);
    }

    // record returns true only when it stores something: the repeated A at 2 and the empty text
    // are refused, but A after B is kept. The file lists the newest entry first, and its "ms"
    // value is the time passed to record.
    void dedupeOnlyTheSameTextInARow() {
        ClipboardHistory h(freshFile());
        QVERIFY(h.record(QStringLiteral("A"), 1));
        QVERIFY(!h.record(QStringLiteral("A"), 2));
        QVERIFY(!h.record(QString(), 3));
        QVERIFY(h.record(QStringLiteral("B"), 4));
        QVERIFY(h.record(QStringLiteral("A"), 5));
        QCOMPARE(texts(h), (QStringList{"A", "B", "A"}));
        QCOMPARE(readFile(h.filePath()).size(), 3);
        QCOMPARE(readFile(h.filePath()).at(0).toObject().value("ms").toDouble(), 5.0);
    }

    // 250 texts go in and 200 stay, so the newest is text 250 and the oldest kept is text 51 (250
    // - 200 + 1).
    void keepsThe200Newest() {
        ClipboardHistory h(freshFile());
        for (int i = 1; i <= 250; ++i)
            h.record(QStringLiteral("text %1").arg(i), i);
        QCOMPARE(h.entries().size(), ClipboardHistory::kMaxEntries);
        const QJsonArray file = readFile(h.filePath());
        QCOMPARE(file.size(), 200);
        QCOMPARE(file.first().toObject().value("t").toString(), QStringLiteral("text 250"));
        QCOMPARE(file.last().toObject().value("t").toString(), QStringLiteral("text 51"));
        // Reloading keeps the order and knows the newest text as already seen.
        ClipboardHistory again(h.filePath());
        again.load();
        QCOMPARE(texts(again), texts(h));
        QVERIFY(!again.record(QStringLiteral("text 250"), 999));
    }

    // The file holds an object, not a list. load moves it aside to the original path plus ".bad-"
    // and a suffix, emits noticeChanged once, and starts empty. The next record writes a fresh
    // one-entry list at the original path.
    void unreadableFileIsSetAsideAndTheUserTold() {
        const QString path = freshFile();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"not\": \"a list\"}");
        f.close();
        ClipboardHistory h(path);
        QSignalSpy notice(&h, &ClipboardHistory::noticeChanged);
        h.load();
        QCOMPARE(notice.count(), 1);
        QVERIFY(h.notice().startsWith(path + QStringLiteral(".bad-")));
        QVERIFY(h.entries().isEmpty());
        QFile aside(h.notice());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"not\": \"a list\"}"));
        h.record(QStringLiteral("fresh"), 1);
        QCOMPARE(readFile(path).size(), 1);
    }

    // Only the hint value "secret" marks data as secret; another value or no data at all does not.
    void secretHintIsNeverRecorded() {
        QVERIFY(!ClipboardWatcher::isSecret(nullptr));
        QMimeData secret;
        secret.setText(QStringLiteral("hunter2"));
        secret.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        QVERIFY(ClipboardWatcher::isSecret(&secret));
        QMimeData other;
        other.setData(QStringLiteral("x-kde-passwordManagerHint"), "other");
        QVERIFY(!ClipboardWatcher::isSecret(&other));
    }

    // Text already on the clipboard is recorded by start() itself, and later copies arrive through
    // the change signal, which QTRY_COMPARE waits for.
    void watcherRecordsWithNoScreenOpen() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("there before start-up"));
        ClipboardHistory h(freshFile());
        ClipboardWatcher::Options options = ClipboardWatcher::defaultOptions();
        QVERIFY(!options.poll); // offscreen announces changes: no polling
        ClipboardWatcher watcher(h, clipboard, options);
        watcher.start();
        QCOMPARE(texts(h), QStringList{QStringLiteral("there before start-up")});
        clipboard->setText(QStringLiteral("copied in another program"));
        QTRY_COMPARE(h.entries().size(), 2);
        QCOMPARE(h.entries().first().text, QStringLiteral("copied in another program"));

        // setMimeData hands ownership to the clipboard, so the object is not deleted here. The 50
        // ms wait lets any change signal arrive before the count is checked.
        auto* secret = new QMimeData;
        secret->setText(QStringLiteral("hunter2"));
        secret->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        clipboard->setMimeData(secret);
        QTest::qWait(50);
        QCOMPARE(h.entries().size(), 2);

        // The launcher setting "记录剪贴板历史" off: nothing more is recorded.
        ClipboardWatcher::setRecordingSetting(false);
        clipboard->setText(QStringLiteral("while switched off"));
        QTest::qWait(50);
        QCOMPARE(h.entries().size(), 2);
        ClipboardWatcher::setRecordingSetting(true);
        clipboard->setText(QStringLiteral("switched on again"));
        QTRY_COMPARE(h.entries().size(), 3);
        // After stop() a further copy must leave the count at three.
        watcher.stop();
        clipboard->setText(QStringLiteral("after stop"));
        QTest::qWait(50);
        QCOMPARE(h.entries().size(), 3);
    }

    // xcb and windows announce clipboard changes; cocoa does not, so the watcher would have to
    // poll there.
    void pollOnlyWhereNoSignalExists() {
        QVERIFY(ClipboardWatcher::platformSignalsChanges(QStringLiteral("xcb")));
        QVERIFY(ClipboardWatcher::platformSignalsChanges(QStringLiteral("windows")));
        QVERIFY(!ClipboardWatcher::platformSignalsChanges(QStringLiteral("cocoa")));
    }

    // Matching is a case-insensitive substring search, so DEPLOY on the second line counts.
    // Results come newest first, and "index" is the position in entries(), where "unrelated" sits
    // at 0. The preview is the first line only, and the six positions are the six letters of
    // "deploy".
    void launcherListsMatchingEntriesUnderTheirHeader() {
        ClipboardHistory h(freshFile());
        h.record(QStringLiteral("ssh deploy@build-07.example.org"), 1000);
        h.record(QStringLiteral("第一行\n  second line mentions DEPLOY too"), 2000);
        h.record(QStringLiteral("unrelated"), 3000);
        const QVariantList found = clipMatches(h, QStringLiteral("deploy"), {});
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).toMap().value("index").toInt(), 1);
        QCOMPARE(found.at(0).toMap().value("preview").toString(), QStringLiteral("第一行"));
        QCOMPARE(found.at(1).toMap().value("preview").toString(),
                 QStringLiteral("ssh deploy@build-07.example.org"));
        QCOMPARE(found.at(1).toMap().value("positions").toList().size(), 6);
        QVERIFY(clipMatches(h, QStringLiteral("dpl"), {}).isEmpty()); // no fuzzy matches

        // The model puts a header row above the clip rows, so the first clip is row 1, and that
        // row is both actionable and current.
        LauncherResultsModel model;
        ResultInputs in;
        in.text = QStringLiteral("deploy");
        in.clips = found;
        model.update(in, {});
        const QVariantList rows = model.rows();
        QCOMPARE(rows.at(0).toMap().value("type").toString(), QStringLiteral("header"));
        QCOMPARE(rows.at(0).toMap().value("text").toString(), QStringLiteral("剪贴板"));
        QCOMPARE(rows.at(1).toMap().value("type").toString(), QStringLiteral("clip"));
        QCOMPARE(rows.at(2).toMap().value("text").toString(),
                 QStringLiteral("ssh deploy@build-07.example.org"));
        QVERIFY(model.isActionable(1));
        // Nothing else found: Enter copies the newest matching entry back.
        QCOMPARE(model.current(), 1);
    }
};

// A GUI application object is needed because the tests use QGuiApplication::clipboard().
QTEST_MAIN(TstClipboardHistory)
#include "tst_clipboard_history.moc"
