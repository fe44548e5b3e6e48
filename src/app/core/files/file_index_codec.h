#pragma once

#include "app/core/files/file_name_table.h"

#include <QByteArray>
#include <QString>

namespace ks {

// The index file: a compact JSON array of {"n": lower-case name, "p": full path} in item order.
class FileIndexCodec {
public:
    static QByteArray encode(const FileNameTable& table);
    // Fills `table` only when the whole text is an array of objects with string members "n"
    // and "p"; anything else is an error and leaves `table` empty, so a damaged file is never
    // half trusted.
    static bool decode(const QByteArray& bytes, FileNameTable* table, QString* error);
};

} // namespace ks
