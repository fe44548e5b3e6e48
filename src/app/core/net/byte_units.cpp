/*
 * Formats byte counts and transfer rates for display in binary units, choosing B, KB or MB by size
 * and showing one decimal above plain bytes.
 */
#include "app/core/net/byte_units.h"

namespace ks::downloads {

namespace {
constexpr double kKb = 1024.0;
constexpr double kMb = 1024.0 * 1024.0;
} // namespace

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // 1536 bytes gives "1.5 KB"; 1,572,864 bytes gives "1.5 MB".
    if (bytes >= qint64(kMb))
        return QString::number(double(bytes) / kMb, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / kKb, 'f', 1) + QStringLiteral(" KB");
}

QString speedText(double bytesPerSecond) {
    // Written as a negated comparison, so NaN also gives an empty text, not only zero and
    // negatives.
    if (!(bytesPerSecond > 0))
        return {};
    if (bytesPerSecond < 1024)
        return QString::number(bytesPerSecond, 'f', 0) + QStringLiteral("B/s");
    if (bytesPerSecond >= kMb)
        return QString::number(bytesPerSecond / kMb, 'f', 1) + QStringLiteral("MB/s");
    return QString::number(bytesPerSecond / kKb, 'f', 1) + QStringLiteral("KB/s");
}

} // namespace ks::downloads
