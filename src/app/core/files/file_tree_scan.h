#pragma once

#include "app/core/files/file_name_table.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ks {

// The two folder walks of file search. Both are plain functions of their inputs so they can
// run in a worker that owns all its data; neither follows links.
class FileTreeScan {
public:
    // Polled between folders; true ends the walk early with what was found so far.
    using Cancelled = std::function<bool()>;

    struct IndexInput {
        QStringList roots;
        QStringList excludedNames; // exact, case-sensitive folder names
        int maxDepth = 6;          // a root is depth 0
        qsizetype maxEntries = 400000;
    };
    // Every file below the roots, in walk order; errors are logged and skip only the folder.
    static FileNameTable indexScan(const IndexInput& input, const Cancelled& cancelled = {});

    struct SearchInput {
        QStringList roots;
        QString needle; // trimmed and lower-case
        int maxDepth = 12;
        int maxResults = 50;
    };
    // Paths of entries other than folders whose lower-case name contains the needle.
    static QStringList searchScan(const SearchInput& input, const Cancelled& cancelled = {});
};

} // namespace ks
