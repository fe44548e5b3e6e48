#pragma once

#include <QByteArray>
#include <QString>

namespace ks {

// Small file helpers shared by the per-user files.
class TextFile {
public:
    // Replaces the file whole through a temporary file and a rename, so a crash mid-write
    // leaves the old content, never a torn one. The file is this user's alone (0600), and so
    // are the folders it creates (0700). Empty error = success.
    static QString writeAtomically(const QString& path, const QByteArray& bytes);
    // Appends bytes to a file of this user's alone, creating folders as above. Empty error =
    // success.
    static QString append(const QString& path, const QByteArray& bytes);
};

} // namespace ks
