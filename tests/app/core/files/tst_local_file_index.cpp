/*
 * Tests LocalFileIndex together with FileSearchPaths and FileTreeScan inside a fresh temporary
 * folder for each test function. config() places the index file and three roots (Desktop,
 * Documents, Downloads) in that folder. buildAndWait() starts an asynchronous build and blocks
 * until buildFinished fires. indexed() bypasses LocalFileIndex and runs FileTreeScan::indexScan on
 * one root, returning sorted relative paths. The tests cover defaults derived from environment
 * variables, folder watching and rewalking, saving and reloading the JSON index file, rebuilding
 * after an unusable file, expiry by file age, a worker that throws, one build at a time, query
 * matching and capping, and the walk's rules for excluded names, depth, the entry cap, links and
 * unreadable folders.
 */
#include "app/core/files/file_search_paths.h"
#include "app/core/files/file_tree_scan.h"
#include "app/core/files/local_file_index.h"
#include "file_tree_fixture.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

using namespace ks;
using test::touch;

// Every test gets its own QTemporaryDir from init(), and cleanup() deletes it, so files touched by
// one test never reach the next.
class TstLocalFileIndex : public QObject {
    Q_OBJECT

    QTemporaryDir* _dir = nullptr;

    QString root(const QString& name = QStringLiteral("Documents")) const {
        return _dir->filePath(name);
    }
    // The index file path follows the default layout with LOCALAPPDATA set to "local", the layout
    // defaultsFollowTheUsersFolders expects.
    LocalFileIndex::Config config() const {
        LocalFileIndex::Config c;
        c.indexFile = _dir->filePath("local/Kestrova/file_index.json");
        c.roots = {root("Desktop"), root("Documents"), root("Downloads")};
        c.excludedNames = FileSearchPaths::excludedNames();
        return c;
    }
    void writeIndexFile(const QByteArray& bytes) {
        const QString path = config().indexFile;
        // A fresh temporary folder has no local/Kestrova folder, so the parent path is created
        // before the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void buildAndWait(LocalFileIndex& index) {
        // The spy is connected before build() so a quick finish cannot be missed. The isBuilding()
        // check right after build() shows the work runs in the background.
        QSignalSpy finished(&index, &LocalFileIndex::buildFinished);
        index.build();
        QVERIFY(index.isBuilding());
        QVERIFY(finished.wait(10000));
        QVERIFY(index.isReady());
        QVERIFY(!index.isBuilding());
    }
    static QStringList indexed(const QString& root, const QStringList& excluded = {}) {
        FileTreeScan::IndexInput input;
        input.roots = {root};
        // An empty list falls back to the default exclusions, so this helper cannot scan with no
        // exclusions at all.
        input.excludedNames = excluded.isEmpty() ? FileSearchPaths::excludedNames() : excluded;
        const FileNameTable table = FileTreeScan::indexScan(input);
        QStringList paths;
        for (qsizetype i = 0; i < table.size(); ++i)
            paths.append(QDir(root).relativeFilePath(table.pathAt(i)));
        // Sorting makes the comparison independent of the order in which the file system lists
        // entries.
        paths.sort();
        return paths;
    }

private slots:
    void init() { _dir = new QTemporaryDir; }
    // Only unreadableFolderIsSkipped creates the locked folder. In other tests the path does not
    // exist and the call's result is ignored.
    void cleanup() {
        // Folders made unreadable by a test must not stop the temporary folder's removal.
        QFile::setPermissions(root("Documents/locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete _dir;
    }

    void defaultsFollowTheUsersFolders() {
        test::ScopedEnv env;
        env.set("LOCALAPPDATA", _dir->filePath("local"));
        env.set("USERPROFILE", _dir->filePath("me"));
        const LocalFileIndex::Config c = LocalFileIndex::defaultConfig();
        QCOMPARE(c.indexFile, _dir->filePath("local/Kestrova/file_index.json"));
        // The first six roots are the user's own folders in this order. System folders such as
        // /usr/share/applications and /opt come after them.
        QCOMPARE(c.roots.mid(0, 6),
                 (QStringList{_dir->filePath("me/Desktop"), _dir->filePath("me/Documents"),
                              _dir->filePath("me/Downloads"), _dir->filePath("me/Pictures"),
                              _dir->filePath("me/Videos"), _dir->filePath("me/Music")}));
        QVERIFY(c.roots.contains("/usr/share/applications"));
        QVERIFY(c.roots.contains("/opt"));
        QCOMPARE(c.maxDepth, 6);
        QCOMPARE(c.maxEntries, qsizetype(400000));
        QCOMPARE(c.maxResults, 50);
        QCOMPARE(c.expirySeconds, qint64(24 * 3600));

        // Without LOCALAPPDATA the index sits under the profile folder.
        env.unset("LOCALAPPDATA");
        QCOMPARE(LocalFileIndex::defaultConfig().indexFile,
                 _dir->filePath("me/Kestrova/file_index.json"));
        // With USERPROFILE gone, the profile folder is HOMEDRIVE joined with HOMEPATH, here the
        // temporary folder plus "/drive-home".
        env.unset("USERPROFILE");
        env.set("APPDATA", _dir->filePath("roaming"));
        env.set("HOMEDRIVE", _dir->path());
        env.set("HOMEPATH", "/drive-home");
        QCOMPARE(FileSearchPaths::profileFolder(), _dir->path() + "/drive-home");
        // With HOMEPATH and HOME both unset, the expected profile folder is the literal "/home",
        // even though HOMEDRIVE is still set.
        env.unset("HOMEPATH");
        env.unset("HOME");
        QCOMPARE(FileSearchPaths::profileFolder(), QStringLiteral("/home"));
    }

    // Whatever mixture of the Windows-style variables is set, the roots are the user's own
    // folders: USERPROFILE, then HOME, never the folder of all users.
    void rootsComeFromTheRealHome_data() {
        QTest::addColumn<QStringList>("set"); // name=value pairs; "@" is the test folder
        QTest::addColumn<QString>("profile");
        QTest::newRow("nothing Windows-style") << QStringList{"HOME=@/home"} << "@/home";
        QTest::newRow("LOCALAPPDATA only")
            << QStringList{"HOME=@/home", "LOCALAPPDATA=@/local"} << "@/home";
        QTest::newRow("APPDATA only")
            << QStringList{"HOME=@/home", "APPDATA=@/roaming"} << "@/home";
        QTest::newRow("USERPROFILE wins")
            << QStringList{"HOME=@/home", "USERPROFILE=@/profile", "LOCALAPPDATA=@/local"}
            << "@/profile";
        // An empty USERPROFILE counts as unset, so HOME is used.
        QTest::newRow("empty USERPROFILE")
            << QStringList{"HOME=@/home", "USERPROFILE=", "LOCALAPPDATA=@/local"} << "@/home";
    }
    void rootsComeFromTheRealHome() {
        QFETCH(QStringList, set);
        QFETCH(QString, profile);
        test::ScopedEnv env;
        // Every Windows-style variable is cleared first so that only the row's pairs decide the
        // result.
        for (const char* name : {"USERPROFILE", "LOCALAPPDATA", "APPDATA", "HOMEDRIVE", "HOMEPATH"})
            env.unset(name);
        // No translated user folders of the machine's own user.
        env.set("XDG_CONFIG_HOME", _dir->filePath("config"));
        for (const QString& pair : set) {
            // The name is the text before the first '=' and the value everything after it, so
            // "USERPROFILE=" sets an empty value.
            const QString name = pair.section('=', 0, 0);
            env.set(name.toUtf8().constData(), pair.section('=', 1).replace("@", _dir->path()));
        }
        const QString expected = QString(profile).replace("@", _dir->path());
        QCOMPARE(FileSearchPaths::profileFolder(), expected);
        // Index 1 of the default roots is Documents, so this checks that the roots are built from
        // the same profile folder.
        QCOMPARE(LocalFileIndex::defaultConfig().roots.at(1), expected + "/Documents");
    }

    // A file made, renamed or deleted after the index is ready is found (or no longer
    // found) by the next query within a second, through the folder watch.
    void changesReachTheIndexWithinASecond() {
        touch(root("Documents"), "deep/er/old-name.txt");
        touch(root("Documents"), "keep.txt");
        LocalFileIndex::Config c = config();
        // A limit of 100 is above the three folders present, so every folder is watched and no
        // rewalk is needed.
        c.watchFolders = 100;
        LocalFileIndex index(c);
        buildAndWait(index);
        // Every root that exists and the folders below it: Documents, deep, er.
        QTRY_COMPARE(index.watchedFolders(), 3);
        QElapsedTimer clock;
        clock.start();
        touch(root("Documents"), "deep/er/fresh-report.txt");
        QTRY_COMPARE_WITH_TIMEOUT(index.query("fresh-report"),
                                  QStringList{root("Documents") + "/deep/er/fresh-report.txt"},
                                  1000);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(QFile::rename(root("Documents") + "/deep/er/old-name.txt",
                              root("Documents") + "/deep/new-name.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(index.query("new-name"),
                                  QStringList{root("Documents") + "/deep/new-name.txt"}, 1000);
        // Once the new name shows up, the old one must already be gone: a rename must not leave
        // both entries.
        QVERIFY(index.query("old-name").isEmpty());
        // A new folder with files in it, then a whole folder gone.
        touch(root("Documents"), "made/later/inside.txt");
        QTRY_COMPARE_WITH_TIMEOUT(index.query("inside"),
                                  QStringList{root("Documents") + "/made/later/inside.txt"}, 1000);
        QVERIFY(QDir(root("Documents") + "/deep").removeRecursively());
        // "name" matched new-name.txt under the removed deep folder, so this checks that a whole
        // subtree's entries go at once.
        QTRY_VERIFY_WITH_TIMEOUT(index.query("name").isEmpty(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(index.query("fresh-report").isEmpty(), 1000);
        QCOMPARE(index.query("keep"), QStringList{root("Documents") + "/keep.txt"});
    }

    // Past the watch limit the folders are walked again instead.
    void pastTheWatchLimitTheFoldersAreWalkedAgain() {
        touch(root("Documents"), "a/b/c/one.txt");
        LocalFileIndex::Config c = config();
        // With room for only one watch among Documents, a, b and c, a change in c can reach the
        // index only through the 200 ms rewalk, which is why the wait is 10 seconds, not 1.
        c.watchFolders = 1;
        c.rewalkMs = 200;
        LocalFileIndex index(c);
        buildAndWait(index);
        touch(root("Documents"), "a/b/c/two.txt");
        QTRY_COMPARE_WITH_TIMEOUT(index.query("two"),
                                  QStringList{root("Documents") + "/a/b/c/two.txt"}, 10000);
    }

    void buildsSavesAndReloads() {
        touch(root("Desktop"), "Todo.txt");
        touch(root("Documents"), "Project/Plan.MD");
        touch(root("Downloads"), "setup.deb");
        LocalFileIndex index(config());
        QSignalSpy ready(&index, &LocalFileIndex::readyChanged);
        buildAndWait(index);
        // readyChanged fires once, when the index first becomes ready.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(index.size(), 3);
        // Roots are walked in order.
        QCOMPARE(index.query("."),
                 (QStringList{root("Desktop") + "/Todo.txt", root("Documents") + "/Project/Plan.MD",
                              root("Downloads") + "/setup.deb"}));

        QFile file(config().indexFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(saved.size(), 3);
        // Entry 1 is Plan.MD: the saved "n" is lower-cased while "p" keeps the path's exact case.
        QCOMPARE(saved.at(1).toObject().value("n").toString(), QStringLiteral("plan.md"));
        QCOMPARE(saved.at(1).toObject().value("p").toString(),
                 root("Documents") + "/Project/Plan.MD");
        QCOMPARE(QDir(QFileInfo(config().indexFile).path()).entryList(QDir::Files),
                 QStringList{"file_index.json"}); // no temporary file left behind

        // A second index loads the saved file at once instead of walking the folders.
        touch(root("Desktop"), "added-later.txt");
        LocalFileIndex again(config());
        buildAndWait(again);
        QCOMPARE(again.query("PLAN"), QStringList{root("Documents") + "/Project/Plan.MD"});
        QCOMPARE(again.query("added"), QStringList());
    }

    void unusableIndexFileIsRebuilt_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is unusable in a different way: an empty array, no bytes, non-JSON binary, a
        // cut-off array, a non-string path and an object in place of an array.
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("truncated") << QByteArray(R"([{"n":"stale.txt","p":"/stale.txt"},{"n")");
        QTest::newRow("wrong member type")
            << QByteArray(R"([{"n":"stale.txt","p":"/stale.txt"},{"n":"x","p":5}])");
        QTest::newRow("object") << QByteArray(R"({"n":"stale.txt","p":"/stale.txt"})");
    }
    void unusableIndexFileIsRebuilt() {
        QFETCH(QByteArray, bytes);
        touch(root("Documents"), "fresh.txt");
        writeIndexFile(bytes);
        LocalFileIndex index(config());
        buildAndWait(index);
        QCOMPARE(index.query("stale"), QStringList());
        QCOMPARE(index.query("fresh"), QStringList{root("Documents") + "/fresh.txt"});
        QFile file(config().indexFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The rewritten file holds exactly the one file found by the walk, so the bad content was
        // replaced, not merged.
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).array().size(), 1);
    }

    void expiryFollowsTheFileAge() {
        LocalFileIndex index(config());
        // A missing index file counts as expired, while the file written on the next line is
        // fresh.
        QVERIFY(index.isIndexFileExpired()); // missing
        writeIndexFile(R"([{"n":"kept.txt","p":"/x/kept.txt"}])");
        QVERIFY(!index.isIndexFileExpired());
        buildAndWait(index);
        // No /x/kept.txt exists on disk, so this hit can only have come from the loaded file.
        QCOMPARE(index.query("kept"), QStringList{"/x/kept.txt"});

        // Ready and fresh: nothing is read again.
        writeIndexFile(R"([{"n":"other.txt","p":"/x/other.txt"}])");
        index.build();
        // A ready index whose file is fresh does not start a build at all, so isBuilding() is
        // false right away and the old entries stay.
        QVERIFY(!index.isBuilding());
        QCOMPARE(index.query("kept"), QStringList{"/x/kept.txt"});

        // Older than a day: the ready index reloads from the same file.
        QFile file(config().indexFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Setting the modification time a day and a minute back puts the file past the 24-hour
        // expirySeconds default.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-24 * 3600 - 60),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(index.isIndexFileExpired());
        buildAndWait(index);
        QCOMPARE(index.query("other"), QStringList{"/x/other.txt"});
    }

    // A worker that throws (as decoding a huge file does when memory runs out) is logged,
    // leaves the index as it was and does not block the next build.
    void failedWorkerAllowsTheNextBuild_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("walk") << false;
        QTest::newRow("index file") << true;
    }
    void failedWorkerAllowsTheNextBuild() {
        QFETCH(bool, withFile);
        touch(root("Documents"), "one.txt");
        if (withFile)
            writeIndexFile("not an index");
        // fetch_sub returns the value before subtracting, so the first call sees 1 and throws, and
        // every later call sees 0 or less and runs. The shared pointer lets the copied lambda
        // update one counter from the worker thread.
        auto failures = std::make_shared<std::atomic<int>>(1);
        LocalFileIndex::Config c = config();
        c.beforeWork = [failures] {
            if (failures->fetch_sub(1) > 0)
                throw std::bad_alloc();
        };
        LocalFileIndex index(c);
        QSignalSpy building(&index, &LocalFileIndex::buildingChanged);
        QSignalSpy finished(&index, &LocalFileIndex::buildFinished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file index: build failed"));
        index.build();
        QVERIFY(index.isBuilding());
        QTRY_VERIFY(!index.isBuilding());
        // buildingChanged fires twice, on start and on failure, while buildFinished never fires
        // and the index stays not ready.
        QCOMPARE(building.count(), 2);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!index.isReady());
        // In the "index file" row, the second build reads "not an index", warns that it is
        // ignoring it, then walks the folders and finds one.txt.
        if (withFile)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file index: ignoring "));
        buildAndWait(index);
        QCOMPARE(index.size(), 1);
    }

    void oneBuildAtATime() {
        touch(root("Documents"), "one.txt");
        LocalFileIndex index(config());
        QSignalSpy finished(&index, &LocalFileIndex::buildFinished);
        index.build();
        // The second call comes while the first build is still running and must not start another
        // one.
        index.build();
        QVERIFY(finished.wait(10000));
        // The short wait gives a second, unwanted buildFinished time to arrive before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(index.size(), 1);
    }

    void queryIsCaseInsensitiveSubstring_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        // "  report  " is expected to match, so outer spaces are dropped, while "quarterly report"
        // must not match because an inner space stays part of the needle. "Ü" matches "Übersicht"
        // regardless of case.
        for (const char* text :
             {"QuarterlyReport.XLSX", "quarterlyreport.xlsx", "QUARTERLY", "rlyRep", "  report  ",
              ".xlsx", "Y", "ÜBERSICHT", "übersicht", "Ü"})
            QTest::newRow(text) << QString::fromUtf8(text) << true;
        // A needle of spaces alone is expected to find nothing, though every name could trivially
        // "contain" an empty string.
        for (const char* text : {"quarterly report", "xlsx.", "reports", "   "})
            QTest::newRow(text) << QString::fromUtf8(text) << false;
    }
    void queryIsCaseInsensitiveSubstring() {
        QFETCH(QString, text);
        QFETCH(bool, found);
        touch(root("Documents"), "QuarterlyReport.XLSX");
        touch(root("Documents"), QString::fromUtf8("Übersicht-Y.ods"));
        LocalFileIndex index(config());
        buildAndWait(index);
        const QStringList hits = index.query(text);
        QCOMPARE(!hits.isEmpty(), found);
    }

    void queryKeepsOrderAndStopsAtFifty() {
        for (int i = 0; i < 70; ++i)
            touch(root("Documents"),
                  QStringLiteral("Match-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        // The 70 files on disk are named Match-00 and so on, while the index file lists /m/0 to
        // /m/69. Hits under /m therefore prove the results came from the loaded file, in file
        // order.
        writeIndexFile([] {
            QJsonArray items;
            for (int i = 0; i < 70; ++i)
                items.append(QJsonObject{{"n", QStringLiteral("match-%1.txt").arg(i)},
                                         {"p", QStringLiteral("/m/%1").arg(i)}});
            return QJsonDocument(items).toJson(QJsonDocument::Compact);
        }());
        LocalFileIndex index(config());
        buildAndWait(index);
        const QStringList hits = index.query("MATCH");
        // 70 entries match but only the first 50 return, the default maxResults.
        QCOMPARE(hits.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(hits.at(i), QStringLiteral("/m/%1").arg(i));
        QCOMPARE(index.query(""), QStringList());
    }

    void excludedFoldersAreSkippedAnywhere() {
        const QString r = root();
        touch(r, "node_modules/skipped.js");
        touch(r, "app/node_modules/pkg/skipped.js");
        touch(r, "app/Node_Modules/kept.js");
        touch(r, "app/NODE_MODULES/kept.js");
        // The expected list below shows that excluded names match exactly and case-sensitively
        // ("Node_Modules" and "windows" are kept), apply only to folders ("node_modules.txt" and
        // ".gitignore" are kept), and apply at any depth ("app/node_modules", "sub/Windows").
        touch(r, "node_modules.txt");
        touch(r, "repo/.git/HEAD");
        touch(r, "repo/.gitignore");
        touch(r, ".cache/thumb.png");
        touch(r, "AppData/x.dat");
        touch(r, "sub/Windows/x.dll");
        touch(r, "windows/kept.dll");
        QCOMPARE(indexed(r),
                 (QStringList{"app/NODE_MODULES/kept.js", "app/Node_Modules/kept.js",
                              "node_modules.txt", "repo/.gitignore", "windows/kept.dll"}));
    }

    void depthSevenFoldersAreNotListed() {
        const QString r = root();
        // f0 sits at the root, and fN sits inside N nested folders built by test::nestedPath.
        const auto file = [](int depth) {
            const QString name = QStringLiteral("f%1").arg(depth);
            return depth == 0 ? name : test::nestedPath(depth) + QLatin1Char('/') + name;
        };
        for (int depth = 0; depth <= 8; ++depth)
            touch(r, file(depth));
        // Files at depths 0 to 6 are expected and those at 7 and 8 are not, matching maxDepth 6.
        QStringList expected;
        for (int depth = 0; depth <= 6; ++depth)
            expected.append(file(depth));
        expected.sort();
        QCOMPARE(indexed(r), expected);
    }

    void entryCapStopsTheWalk() {
        // The cap is counted across roots and ends a folder mid-listing.
        for (int i = 0; i < 30; ++i)
            touch(root("Desktop"), QStringLiteral("a%1").arg(i));
        for (int i = 0; i < 30; ++i)
            touch(root("Documents"), QStringLiteral("deep/b%1").arg(i));
        touch(root("Downloads"), "never.txt");
        LocalFileIndex::Config c = config();
        // Desktop's 30 files use 30 of the 45 slots, so the walk stops after 15 of the 30 files in
        // Documents/deep and never reaches Downloads.
        c.maxEntries = 45;
        LocalFileIndex index(c);
        buildAndWait(index);
        QCOMPARE(index.size(), 45);
        QCOMPARE(index.query("a").size(), 30);
        QCOMPARE(index.query("b").size(), 15);
        QCOMPARE(index.query("never"), QStringList());
        // A test config's cap leaves the default of 400000 unchanged.
        QCOMPARE(LocalFileIndex::defaultConfig().maxEntries, qsizetype(400000));
    }

    void linksAreNotFollowed() {
        const QString r = root();
        touch(r, "real/inner.txt");
        // Following this link would walk the root again inside itself. None of the links, to
        // folders, files or a missing target, should be listed.
        QVERIFY(QFile::link(r, r + "/real/loop")); // a folder link back to the root
        QVERIFY(QFile::link(r + "/real", r + "/loop2"));
        QVERIFY(QFile::link(r + "/real/inner.txt", r + "/file-link.txt"));
        QVERIFY(QFile::link(r + "/missing", r + "/dangling"));
        QCOMPARE(indexed(r), QStringList{"real/inner.txt"});
    }

    void unreadableFolderIsSkipped() {
        const QString r = root();
        touch(r, "before/one.txt");
        touch(r, "locked/hidden.txt");
        // "zafter" sorts after "locked", so its file shows that the walk carries on past the
        // unreadable folder.
        touch(r, "zafter/two.txt");
        touch(r, "top.txt");
        QVERIFY(QFile::setPermissions(r + "/locked", QFileDevice::Permissions()));
        test::NoReadOverride noOverride;
        // A process that can still read a folder with no permissions cannot exercise this case, so
        // the test is skipped.
        if (QDir(r + "/locked").entryList(QDir::Files).contains("hidden.txt"))
            QSKIP("this process can read a folder with no permissions");
        QCOMPARE(indexed(r), (QStringList{"before/one.txt", "top.txt", "zafter/two.txt"}));
    }
};

QTEST_GUILESS_MAIN(TstLocalFileIndex)
#include "tst_local_file_index.moc"
