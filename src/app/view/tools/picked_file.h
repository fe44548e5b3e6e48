#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ks {

// A file the user chose for a tool: path, file name and size, and the size as the pick rows
// show it.
struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;

    // Below 1024 KB: whole kilobytes ("1024 KB" for 1,048,575 bytes); else megabytes with
    // one decimal ("1.0 MB").
    static QString sizeText(qint64 bytes);
    // The file as it is on disk now (size 0 when it cannot be read).
    static PickedFile of(const QString& path);
    // {path, name, size, sizeText}, as the shared QML parts draw it.
    QVariantMap toMap() const;
};

// The dialogs' name filters: the images the image tools read, and any file.
QString imageNameFilter();

} // namespace ks
