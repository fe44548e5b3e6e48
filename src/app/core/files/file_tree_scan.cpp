#include "app/core/files/file_tree_scan.h"

#include "app/core/files/file_search_platform.h"
#include "app/core/log/ks_log.h"

#include <QFileInfo>
#include <cstring>
#include <utility>
#include <vector>

namespace ks {

namespace {

using Listing = std::vector<std::pair<QByteArray, file_platform::EntryKind>>;
using file_platform::EntryKind;

bool isFolderRoot(const QString& root) {
    return !root.isEmpty() && QFileInfo(root).isDir();
}

QString withSeparator(const QByteArray& folder) {
    QByteArray probe = file_platform::joinPath(folder, QByteArray());
    return file_platform::decodePath(probe);
}

class IndexWalk {
public:
    IndexWalk(const FileTreeScan::IndexInput& input, const FileTreeScan::Cancelled& cancelled)
        : _input(input), _cancelled(cancelled), _listings(size_t(input.maxDepth) + 1) {
        for (const QString& name : input.excludedNames)
            _excluded.append(name.toUtf8());
    }

    void walk(const QByteArray& folder, int depth) {
        if (depth > _input.maxDepth || full() || (_cancelled && _cancelled()))
            return;
        Listing& entries = _listings[size_t(depth)];
        QString error;
        if (!file_platform::listFolder(folder, entries, &error)) {
            KSLog::w(QStringLiteral("file index: %1").arg(error));
            return;
        }
        quint32 folderId = 0;
        bool haveFolderId = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (full())
                return;
            const auto& [name, kind] = entries[i];
            if (kind == EntryKind::Folder) {
                if (!_excluded.contains(name))
                    walk(file_platform::joinPath(folder, name), depth + 1);
            } else if (kind != EntryKind::Link) {
                if (!haveFolderId) {
                    folderId = table.folderId(withSeparator(folder));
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
    std::vector<Listing> _listings; // one reused listing per depth
};

class SearchWalk {
public:
    SearchWalk(const FileTreeScan::SearchInput& input, const FileTreeScan::Cancelled& cancelled)
        : _input(input), _cancelled(cancelled), _needle(input.needle.toUtf8()),
          _listings(size_t(input.maxDepth) + 1) {}

    void walk(const QByteArray& folder, int depth) {
        if (depth > _input.maxDepth || full() || (_cancelled && _cancelled()))
            return;
        Listing& entries = _listings[size_t(depth)];
        QString error;
        if (!file_platform::listFolder(folder, entries, &error)) {
            KSLog::w(QStringLiteral("file scan: %1").arg(error));
            return;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            if (full())
                return;
            const auto& [name, kind] = entries[i];
            const QByteArray path = file_platform::joinPath(folder, name);
            if (kind == EntryKind::Folder)
                walk(path, depth + 1);
            else if (matches(name))
                results.append(file_platform::decodePath(path));
        }
    }

    bool full() const { return results.size() >= _input.maxResults; }

    QStringList results;

private:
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
        return ::memmem(_lower.constData(), size_t(_lower.size()), _needle.constData(),
                        size_t(_needle.size())) != nullptr;
    }

    const FileTreeScan::SearchInput& _input;
    const FileTreeScan::Cancelled& _cancelled;
    const QByteArray _needle;
    QByteArray _lower;
    std::vector<Listing> _listings;
};

} // namespace

FileNameTable FileTreeScan::indexScan(const IndexInput& input, const Cancelled& cancelled) {
    IndexWalk walk(input, cancelled);
    if (input.maxDepth < 0 || input.maxEntries <= 0)
        return {};
    for (const QString& root : input.roots) {
        if (walk.full())
            break;
        if (isFolderRoot(root))
            walk.walk(file_platform::encodePath(root), 0);
    }
    return std::move(walk.table);
}

QStringList FileTreeScan::searchScan(const SearchInput& input, const Cancelled& cancelled) {
    if (input.needle.isEmpty() || input.maxDepth < 0 || input.maxResults <= 0)
        return {};
    SearchWalk walk(input, cancelled);
    for (const QString& root : input.roots) {
        if (walk.full())
            break;
        if (isFolderRoot(root))
            walk.walk(file_platform::encodePath(root), 0);
    }
    return walk.results.mid(0, input.maxResults);
}

} // namespace ks
