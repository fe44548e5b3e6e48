/*
 * Reads a small text file holding a port number and turns its trimmed text into an int, giving 0
 * for any failure.
 */
#include "host/backend/port_file.h"

#include <QFile>
#include <charconv>

namespace ks {

int PortFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.read(kMaxBytes);
    return text.isEmpty() ? 0 : parse(text);
}

int PortFile::parse(QByteArray text) {
    if (text.size() > kMaxBytes)
        text.truncate(kMaxBytes);
    // Trailing spaces and line ends go, so "18100\r\n" parses as 18100; leading spaces or tabs and
    // one plus sign are skipped below.
    while (!text.isEmpty() && (text.endsWith('\n') || text.endsWith('\r') || text.endsWith(' ')))
        text.chop(1);
    const char* begin = text.constBegin();
    const char* const end = text.constEnd();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    // The whole text must be the number: "18100x" names no port.
    if (error != std::errc() || stop != end)
        return 0;
    return value;
}

} // namespace ks
