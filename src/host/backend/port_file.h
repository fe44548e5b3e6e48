#pragma once

#include <QByteArray>
#include <QString>

namespace ks {

// The port files the agent backend writes into its bridge folder: a decimal TCP port, perhaps
// followed by a line end. Only the first kMaxBytes bytes are read.
class PortFile {
public:
    static constexpr qint64 kMaxBytes = 31;

    // The number in the file; 0 when the file is absent or unreadable, when its text is empty
    // or not a decimal integer, or when the number does not fit an int. May be negative.
    static int read(const QString& path);
    // The same rule for text already read.
    static int parse(QByteArray text);
};

} // namespace ks
