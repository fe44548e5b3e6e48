// The file system as file search sees it: listings that report links as links, reuse of one
// listing for folder after folder, clear errors, and paths joined the system's way.
#include "platform/file_search_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace ks::platform;

namespace {

// Copies a listing into a name-to-kind map so that order does not matter when comparing. A
// repeated name would keep only its last kind.
std::map<std::string, EntryKind> entriesOf(const FolderListing& listing) {
    std::map<std::string, EntryKind> entries;
    for (std::size_t i = 0; i < listing.size(); ++i)
        entries[std::string(listing.name(i))] = listing.kind(i);
    return entries;
}

// Creates an empty owner-only file, or leaves an existing one untouched since there is no O_TRUNC.
// A failed QVERIFY here returns only from this helper, so the caller goes on.
void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
}

} // namespace

class TstFileSearchSystem : public QObject {
    Q_OBJECT

private slots:
    void listingReportsKindsWithoutFollowing() {
        QTemporaryDir tmp;
        const std::string root = tmp.path().toStdString();
        QVERIFY(QDir().mkpath(tmp.filePath("sub folder")));
        touch(root + "/报告 2024.pdf");
        touch(root + "/sub folder/below.txt");
        // A name that is no valid UTF-8 stays the same bytes.
        touch(root + "/raw\xff.bin");
        QCOMPARE(::symlink((root + "/sub folder").c_str(), (root + "/folder-link").c_str()), 0);
        QCOMPARE(::symlink((root + "/missing").c_str(), (root + "/dangling").c_str()), 0);
        QCOMPARE(::mkfifo((root + "/fifo").c_str(), 0600), 0);

        FolderListing listing;
        // An entry added before listing must be gone afterwards, which shows that listFolder
        // clears the object first.
        listing.add("left over", EntryKind::File);
        std::string error;
        QVERIFY2(listFolder(root, listing, &error), error.c_str());
        // Links are reported as links and not followed, whether they point to a folder or to
        // nothing; the fifo is neither a file nor a folder.
        const std::map<std::string, EntryKind> expected{
            {"sub folder", EntryKind::Folder}, {"报告 2024.pdf", EntryKind::File},
            {"raw\xff.bin", EntryKind::File},  {"folder-link", EntryKind::Link},
            {"dangling", EntryKind::Link},     {"fifo", EntryKind::Other}};
        QVERIFY(entriesOf(listing) == expected);

        // The same object serves the next folder; a root that is a link is entered.
        QVERIFY(listFolder(root + "/folder-link", listing, &error));
        // Only below.txt remains: the six entries of the first listing are dropped, not merged.
        QVERIFY(entriesOf(listing) ==
                (std::map<std::string, EntryKind>{{"below.txt", EntryKind::File}}));
    }

    void folderThatCannotBeListed() {
        QTemporaryDir tmp;
        const std::string file = tmp.filePath("plain").toStdString();
        touch(file);
        // A missing path and a plain file both fail. Each time the listing is emptied, and the
        // error starts with "cannot list", the path and a colon.
        for (const std::string& path : {tmp.filePath("missing").toStdString(), file}) {
            FolderListing listing;
            listing.add("stale", EntryKind::File);
            std::string error;
            QVERIFY(!listFolder(path, listing, &error));
            QVERIFY(listing.empty());
            QVERIFY2(error.rfind("cannot list " + path + ": ", 0) == 0, error.c_str());
        }
    }

    void pathsJoinedTheSystemsWay() {
        QCOMPARE(joinPath("/home/a", "b.txt"), std::string("/home/a/b.txt"));
        // A trailing slash is not doubled, and "/" joined with "opt" gives "/opt", not "//opt".
        QCOMPARE(joinPath("/home/a/", "b.txt"), std::string("/home/a/b.txt"));
        QCOMPARE(joinPath("/", "opt"), std::string("/opt"));
        // An empty name still gets a separator, so "/home/a" becomes "/home/a/".
        QCOMPARE(joinPath("/home/a", ""), std::string("/home/a/"));
        QCOMPARE(nativePath("/home/a b/文档"), std::string("/home/a b/文档"));
        QCOMPARE(usersFolder(), std::string("/home"));
        QCOMPARE(applicationFolders(),
                 (std::vector<std::string>{"/usr/share/applications", "/opt"}));
        const std::vector<std::string> excluded = systemExcludedNames();
        QCOMPARE(excluded.size(), size_t(3));
        // The second excluded name carries the user id, for example ".Trash-1000" for uid 1000.
        QCOMPARE(excluded[1], ".Trash-" + std::to_string(::getuid()));
        // A profile other than the session's own home gets the plain folder names.
        QCOMPARE(personalFolders("/srv/profile"),
                 (std::vector<std::string>{"/srv/profile/Desktop", "/srv/profile/Documents",
                                           "/srv/profile/Downloads", "/srv/profile/Pictures",
                                           "/srv/profile/Videos", "/srv/profile/Music"}));
    }
};

QTEST_GUILESS_MAIN(TstFileSearchSystem)
#include "tst_file_search_system.moc"
