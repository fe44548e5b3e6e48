#pragma once

#include <QByteArray>
#include <QString>

namespace ks {

// Small file helpers shared by the per-user files.
class TextFile {
public:
    // Replaces the file whole through a temporary file and a rename, so a crash mid-write
    // leaves the old content, never a torn one. Creates missing folders. Empty error = success.
    static QString writeAtomically(const QString& path, const QByteArray& bytes);
    // Appends bytes (creating folders as needed). Empty error = success.
    static QString append(const QString& path, const QByteArray& bytes);
};

} // namespace ks
