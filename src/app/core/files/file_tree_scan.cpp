/*
 * Implements the two folder walks: IndexWalk, which fills a FileNameTable with every kept file,
 * and SearchWalk, which collects the paths of entries whose names contain the needle. Each walk
 * handles one folder per recursive call and reuses one FolderListing per depth. Before listing a
 * folder it checks the depth, the cap and the cancel callback, and it checks the cap again before
 * each entry. Paths stay as UTF-8 std::string through the recursion and become QString only for
 * what is kept. indexScan and searchScan run a walk over each root that is an existing folder and
 * stop early once the cap is reached.
 */
#include "app/core/files/file_tree_scan.h"

#include "app/core/log/ks_log.h"
#include "platform/file_search_system.h"

#include <QFileInfo>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

namespace {

using platform::EntryKind;
using platform::FolderListing;

bool isFolderRoot(const QString& root) {
    // Empty roots are rejected before QFileInfo is built, and a root that names a file or nothing
    // is not walked.
    return !root.isEmpty() && QFileInfo(root).isDir();
}

// The walks work on the system's UTF-8 paths and only turn what they keep into QString.
std::string nativeRoot(const QString& root) {
    return platform::nativePath(root.toStdString());
}

QString decodePath(const std::string& path) {
    return QString::fromStdString(path);
}

// A name of the listing as bytes, without copying them: it is read before the listing changes.
QByteArray bytesOf(std::string_view name) {
    return QByteArray::fromRawData(name.data(), qsizetype(name.size()));
}

class IndexWalk {
public:
    IndexWalk(const FileTreeScan::IndexInput& input, const FileTreeScan::Cancelled& cancelled)
        : _input(input), _cancelled(cancelled), _listings(size_t(input.maxDepth) + 1) {
        // Excluded names are compared as UTF-8 bytes against the raw listing names, so a match
        // must be exact and case-sensitive.
        for (const QString& name : input.excludedNames)
            _excluded.append(name.toUtf8());
    }

    void walk(const std::string& folder, int depth) {
        // A depth past maxDepth, a full table or a cancel request ends the walk of this folder
        // before it is listed; a root is depth 0.
        if (depth > _input.maxDepth || full() || (_cancelled && _cancelled()))
            return;
        FolderListing& entries = _listings[size_t(depth)];
        std::string error;
        // A folder that cannot be listed is logged and skipped, and its siblings and the rest of
        // the walk go on.
        if (!platform::listFolder(folder, entries, &error)) {
            KSLog::w(QStringLiteral("file index: %1").arg(QString::fromStdString(error)));
            return;
        }
        // The folder id is looked up only when the first kept file appears, so a folder holding
        // only subfolders or links never gets an id.
        quint32 folderId = 0;
        bool haveFolderId = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Checked for each entry, so a large folder stops as soon as maxEntries is reached.
            if (full())
                return;
            const QByteArray name = bytesOf(entries.name(i));
            const EntryKind kind = entries.kind(i);
            // An excluded folder is skipped together with everything under it; links are neither
            // followed nor recorded, while files and Other entries are recorded.
            if (kind == EntryKind::Folder) {
                if (!_excluded.contains(name))
                    walk(platform::joinPath(folder, entries.name(i)), depth + 1);
            } else if (kind != EntryKind::Link) {
                if (!haveFolderId) {
                    folderId = table.folderId(decodePath(platform::joinPath(folder, {})));
                    haveFolderId = true;
                }
                table.appendScanned(folderId, name);
            }
        }
    }

    bool full() const { return table.size() >= _input.maxEntries; }

    FileNameTable table;

private:
    const FileTreeScan::IndexInput& _input;
    const FileTreeScan::Cancelled& _cancelled;
    QList<QByteArray> _excluded;
    std::vector<FolderListing> _listings; // one reused listing per depth
};

class SearchWalk {
public:
    SearchWalk(const FileTreeScan::SearchInput& input, const FileTreeScan::Cancelled& cancelled)
        : _input(input), _cancelled(cancelled), _needle(input.needle.toUtf8()),
          _listings(size_t(input.maxDepth) + 1) {}

    void walk(const std::string& folder, int depth) {
        if (depth > _input.maxDepth || full() || (_cancelled && _cancelled()))
            return;
        FolderListing& entries = _listings[size_t(depth)];
        std::string error;
        if (!platform::listFolder(folder, entries, &error)) {
            KSLog::w(QStringLiteral("file scan: %1").arg(QString::fromStdString(error)));
            return;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            if (full())
                return;
            const std::string_view name = entries.name(i);
            // Unlike IndexWalk, no folder names are excluded here, and links and other entries
            // that are not folders are tested against the needle just like files.
            if (entries.kind(i) == EntryKind::Folder)
                walk(platform::joinPath(folder, name), depth + 1);
            else if (matches(bytesOf(name)))
                results.append(decodePath(platform::joinPath(folder, name)));
        }
    }

    bool full() const { return results.size() >= _input.maxResults; }

    QStringList results;

private:
    // Lower-cases an ASCII name byte by byte into the reused _lower buffer and searches it for the
    // UTF-8 needle. The first byte at 0x80 or above switches to QString::toLower, so case folding
    // outside ASCII is handled. In both cases the needle is compared exactly as given, so it must
    // already be lower-case.
    bool matches(const QByteArray& name) {
        bool ascii = true;
        _lower.resize(name.size());
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char c = name[k];
            if (static_cast<uchar>(c) >= 0x80) {
                ascii = false;
                break;
            }
            _lower[k] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
        }
        if (!ascii)
            return QString::fromUtf8(name).toLower().contains(_input.needle);
        return std::string_view(_lower.constData(), size_t(_lower.size()))
                   .find(std::string_view(_needle.constData(), size_t(_needle.size()))) !=
               std::string_view::npos;
    }

    const FileTreeScan::SearchInput& _input;
    const FileTreeScan::Cancelled& _cancelled;
    const QByteArray _needle;
    QByteArray _lower;
    std::vector<FolderListing> _listings;
};

} // namespace

FileNameTable FileTreeScan::indexScan(const IndexInput& input, const Cancelled& cancelled) {
    IndexWalk walk(input, cancelled);
    // A negative depth or a cap of zero or less yields an empty table without listing anything.
    if (input.maxDepth < 0 || input.maxEntries <= 0)
        return {};
    // Roots are walked in order, and the remaining roots are skipped once the table is full.
    for (const QString& root : input.roots) {
        if (walk.full())
            break;
        if (isFolderRoot(root))
            walk.walk(nativeRoot(root), 0);
    }
    return std::move(walk.table);
}

QStringList FileTreeScan::searchScan(const SearchInput& input, const Cancelled& cancelled) {
    // An empty needle would be found in every name, so it returns nothing instead.
    if (input.needle.isEmpty() || input.maxDepth < 0 || input.maxResults <= 0)
        return {};
    SearchWalk walk(input, cancelled);
    for (const QString& root : input.roots) {
        if (walk.full())
            break;
        if (isFolderRoot(root))
            walk.walk(nativeRoot(root), 0);
    }
    // mid keeps at most maxResults paths, the same count at which full() stops the walk.
    return walk.results.mid(0, input.maxResults);
}

} // namespace ks
